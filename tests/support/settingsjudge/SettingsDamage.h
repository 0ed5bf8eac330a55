// The damage the settings judge does to a DEVMODE stored for the printer,
// by kind, each made from the printer's own DEVMODE and a number that
// chooses where and how (the same number, the same damage):
//
//   length        a size or length word that lies (dmSize, dmDriverExtra,
//                 the private size, the settings' length)
//   version       a version that is not the driver's (dmSpecVersion,
//                 dmDriverVersion, the private area's version or format)
//   stream        the settings stream changed: a bit of the packed bytes,
//                 or a bit of the settings themselves packed again
//   unterminated  the device or form name filling its field to the end
//   junk-name     bytes after a name's terminator
//   junk-settings bytes after the settings stream
//   clear-field   a public field holding a value while its dmFields bit is clear
//   field         a public field out of its range with its bit set
//   fields        dmFields with bits the driver does not define
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/settingsjudge/SettingsWorld.h"

namespace qvtest {

const std::vector<std::string>& SettingsDamageKinds();
// The damaged DEVMODE; what was done in *what. Empty when the kind is
// unknown or the DEVMODE is too short for it.
SettingsBytes DamageDevMode(const SettingsBytes& dm, const std::string& kind, uint32_t number, std::string* what);

}  // namespace qvtest
