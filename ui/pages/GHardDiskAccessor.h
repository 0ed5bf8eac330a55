// The Configure page's printer hard disk with job retention; the work space
// and (when the disk collates) collation follow the disk.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GHardDiskAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GHardDiskAccessor(GUISession* session);
  // The work space and (when the disk collates) collation follow the disk.
  int SetValue(int16_t disk) override;
  int HasChanged() override;
  int16_t GetJobRetention();
  void SetJobRetention(int16_t value);
  int16_t GetNeedsDisk();
  int16_t GetRetentionAvailable();
  int16_t GetMemory();
  int16_t GetAutoJobRetention();
};
