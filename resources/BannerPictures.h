// The banner across the top of the Effects page, authored here as data:
// PictureIds::kBanner is a rounded band shading from deep to light blue,
// with a wave across it and three sheets of growing size (scaling) at its
// left, the largest marked with a diagonal stroke (a watermark).
// PictureIds::kBannerMask is its mask: black where the band is, white where
// the page shows through.
#pragma once

#include <cstddef>

#include "win32/DialogResource.h"

constexpr int kBannerPictureWidth = 344;
constexpr int kBannerPictureHeight = 20;

// The banner and its mask, in ascending id order.
const IMAGE_RESOURCE_BITMAP* BannerPictureEntries(size_t* count);
