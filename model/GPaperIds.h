// GPaperIds: the driver's paper ids, by name. A paper id names a paper size
// in the DEVMODE's paper-size number space: standard sizes below the custom
// range, the user's custom size and forms in it, and above it the media the
// printer's media pool keeps as the limits of a custom size. This is the one
// table of them: code names a paper id only through this header.
#pragma once

#include <cstdint>

namespace GPaperIds {

// Standard sizes the rules and the print path compare.
inline constexpr int16_t kLetter = 1;
inline constexpr int16_t kLegal = 6;
inline constexpr int16_t kEnvelope10 = 8;
inline constexpr int16_t kEnvelopeMonarch = 16;
inline constexpr int16_t kExecutive = 17;
inline constexpr int16_t k11x17 = 21;
inline constexpr int16_t kA3 = 22;
inline constexpr int16_t kA4 = 23;
inline constexpr int16_t kA5 = 27;
inline constexpr int16_t kB4Jis = 39;
inline constexpr int16_t kB5Jis = 40;
inline constexpr int16_t kDoublePostcard = 41;
inline constexpr int16_t kExecutiveJis = 42;
inline constexpr int16_t k16K = 43;
inline constexpr int16_t k8K = 44;

// The largest standard paper id; a spooler form's paper id is this plus its
// spooler number.
inline constexpr int16_t kLastStandardPaper = 0x3FFF;
// The custom range: first the user's own custom size (the spooler's
// DMPAPER_USER), then the user's forms (0x4000 + the form's index; a form
// added by the driver takes the first free id from kFirstCustomForm).
inline constexpr int16_t kCustomSize = 0x4000;
inline constexpr int16_t kFirstCustomPaper = kCustomSize;
inline constexpr int16_t kFirstCustomForm = kCustomSize + 1;
inline constexpr int16_t kLastCustomPaper = 17383;
// The media pool's limits of a custom size: the largest and smallest
// printable paper, and the same while the tray that kCustomSizeLimitTray
// names is not installed.
inline constexpr int16_t kLargestPrintablePaper = 17384;
inline constexpr int16_t kSmallestPrintablePaper = 17385;
inline constexpr int16_t kLargestPrintableWithoutTray = 17386;
inline constexpr int16_t kSmallestPrintableWithoutTray = 17387;
// The limits of a custom size printed on both sides.
inline constexpr int16_t kLargestTwoSidedPaper = 17388;
inline constexpr int16_t kSmallestTwoSidedPaper = 17389;

}  // namespace GPaperIds
