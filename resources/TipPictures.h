// The feature tip buttons' pictures, authored here as data.
// PictureIds::kTip, the tip beside a greyed control, is a yellow light bulb
// on a grey screw base; PictureIds::kSecondKindTip, the note beside the
// quick sets, a blue disc with a white "i". Each is followed by its pressed
// form, the same picture one pixel lower and to the right. The colour of a
// picture's top-left pixel is its background, which the button paints in
// its face colour.
#pragma once

#include <cstddef>

#include "win32/DialogResource.h"

constexpr int kTipPictureSize = 16;

// The four pictures, in ascending id order.
const IMAGE_RESOURCE_BITMAP* TipPictureEntries(size_t* count);
