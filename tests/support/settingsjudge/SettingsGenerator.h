// Makes the settings judge's sequences from a seed (support/shared/JudgeRandom.h,
// so that a seed makes the same sequences everywhere): a printer with its
// DEVMODE codec and, now and then, a configuration library offering a few
// features (locked or not), then steps of applications (public fields in
// and out of range, every dmFields combination, earlier sizes and
// versions, the driver's own settings), users on both sheets (every control
// set to a value it offers, OK or Cancel), damaged DEVMODEs stored for the
// printer, jobs printed and the sheets looked at.
#pragma once

#include <cstdint>

#include "support/settingsjudge/SettingsSequence.h"

namespace qvtest {

SettingsSequence GenerateSettingsSequence(uint64_t seed);

}  // namespace qvtest
