// The small pictures the page preview sets into a corner of the sheet to
// show the binding edge of two-sided and booklet printing, authored here as
// data: bound on the long side or at the top, the pages read left to right
// or right to left. The colour of each bitmap's top-left pixel is its
// background, which the preview leaves out.
#pragma once

#include <cstddef>

#include "win32/DialogResource.h"

constexpr int kPreviewPictureSize = 16;

// The bitmaps (PictureIds::kBindSide to kBindTopRight) in ascending id order.
const IMAGE_RESOURCE_BITMAP* PreviewPictureEntries(size_t* count);
