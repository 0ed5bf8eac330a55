// The about box's pictures, authored here as data. PictureIds::kAboutButton
// is the about button's face: a rounded blue badge with the initials "QV"
// in white; PictureIds::kAboutLogo is the logo in the about dialog: a
// printer with a sheet coming out of its top, "QV" on its front and a paper
// tray below. The bitmap after each is its mask: black where the picture
// is, white where the control shows through.
#pragma once

#include <cstddef>

#include "win32/DialogResource.h"

// The about button (40 x 22) and the dialog's logo control (60 x 60).
constexpr int kAboutButtonPictureWidth = 40;
constexpr int kAboutButtonPictureHeight = 22;
constexpr int kAboutLogoPictureSize = 60;

// The button's picture and mask, then the logo and its mask (ascending ids).
const IMAGE_RESOURCE_BITMAP* AboutPictureEntries(size_t* count);
