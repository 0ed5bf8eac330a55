// The Configure page's driver work space, a range whose default depends on
// the printer hard disk.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GDriverWorkSpaceAccessor : public GRangeFeatureAccessor {
 public:
  static constexpr int16_t kDefaultWorkSpace = 414;
  static constexpr int16_t kDefaultWithDisk = 1157;
  explicit GDriverWorkSpaceAccessor(GUISession* session);
  int16_t GetDefaultWorkSpace();
  int HardDiskChanged();
};
