// PictureIds: the ids of the bitmaps of the module's resources, by name.
// The pictures authored here (resources/*Pictures.cpp) are made under these
// ids and the pages and dialogs (ui/) load them by the same names; nowhere
// else is a picture id written as a number. A picture followed by its mask,
// or by its pressed form, is read by offset: the pair is kept whole. The
// header holds constants only.
#pragma once

namespace PictureIds {

// The printer (resources/PrinterPictures.cpp) and the accessories drawn
// over it, each the printer's size.
inline constexpr int kPrinter = 2100;
inline constexpr int kEnvelopeFeeder = 2101;
inline constexpr int kTwoTrayUnit = 2102;
inline constexpr int kLargeTrayUnit = 2103;
inline constexpr int kEightBinMailbox = 2104;
inline constexpr int kFiveBinMailbox = 2106;
inline constexpr int kSevenBinMailbox = 2107;
inline constexpr int kSevenBinMailboxRaised = 2108;
inline constexpr int kRaisedStand = 2109;
inline constexpr int kFourBinTower = 2110;
inline constexpr int kSixBinTower = 2111;
inline constexpr int kSixBinTowerOutput = 2112;
inline constexpr int kBookletMaker = 2113;
inline constexpr int kLargeOutputTray = 2114;
inline constexpr int kLargeOutputTrayRaised = 2115;
inline constexpr int kStacker = 2116;
inline constexpr int kLargeStacker = 2117;
inline constexpr int kStapler = 2119;
inline constexpr int kLoweredPrinter = 2120;

// The about button's face and the about box's logo, each followed by its
// mask (resources/AboutPictures.cpp).
inline constexpr int kAboutButton = 11251;
inline constexpr int kAboutButtonMask = 11252;
inline constexpr int kAboutLogo = 11255;
inline constexpr int kAboutLogoMask = 11256;

// The Effects page's banner and its mask (resources/BannerPictures.cpp).
inline constexpr int kBanner = 11253;
inline constexpr int kBannerMask = 11254;

// The binding edges the page preview shows (resources/PreviewPictures.cpp):
// bound on the long side or at the top, read left to right or right to
// left.
inline constexpr int kBindSide = 11260;
inline constexpr int kBindTop = 11261;
inline constexpr int kBindSideRight = 11262;
inline constexpr int kBindTopRight = 11263;

// The feature tip's button: the plain tip and the second kind, each
// followed by its pressed form (resources/TipPictures.cpp). The resource
// library carries them.
inline constexpr int kTip = 11280;
inline constexpr int kTipPressed = 11281;
inline constexpr int kSecondKindTip = 11282;
inline constexpr int kSecondKindTipPressed = 11283;

}  // namespace PictureIds
