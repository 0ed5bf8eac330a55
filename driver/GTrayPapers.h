// Which papers a tray takes: the one rule the Paper page's source checks,
// the source lists it offers and the driver's tray list (DC_BINS, the
// sources a DEVMODE may name) all answer from, so that no tray is offered
// that no paper the printer offers can be printed from.
#pragma once

#include <cstdint>
#include <vector>

#include "rw/RWCString.h"

class MPersistentObject;

namespace GTrayPapers {

// The tray numbers the rule knows by name.
inline constexpr int16_t kTray1 = 6;          // the multipurpose tray: every paper
inline constexpr int16_t kUpperTray = 1;
inline constexpr int16_t kLowerTray = 3;
inline constexpr int16_t kEnvelopeFeeder = 5;
inline constexpr int16_t kOptionalTray = 13;
inline constexpr int16_t kSecondOptionalTray = 20;
inline constexpr int16_t kManualFeed = 18;
inline constexpr int16_t kPrinterSelect = 19;  // the printer chooses

// True when the tray takes the paper (a driver paper id). `accessory` names
// the optional paper source installed; `unlisted` says the paper is one the
// printer's paper list does not hold (a custom size, a form), which the
// large trays take.
bool Takes(int16_t tray, int16_t paperId, const RWCString& accessory, bool unlisted);

// True when the tray takes some paper the printer offers: one of its paper
// list (`listed`, driver paper ids) or a size outside it (the custom size).
// Without a paper list every tray does.
bool TakesSomePaper(int16_t tray, const std::vector<int16_t>& listed, const RWCString& accessory);

// The driver paper ids of the printer's paper list in the configuration
// (its entries' keys); empty without a list.
std::vector<int16_t> ListedPapers(MPersistentObject* configuration);

}  // namespace GTrayPapers
