// The Configure page's output accessory: which one the printer has, its
// operation mode and the options it brings.
#pragma once

#include <cstdint>
#include <vector>

#include "model/GFeatureIds.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/pages/GAccessoryListAccessor.h"
#include "ui/pages/ValueNameIds.h"

class GPaperHandlingDevice;

// Accessory names are turned into devices through the base class's FindDevice, and NameId maps a
// name to its string id.
class GOutputAccessoryAccessor : public GAccessoryListAccessor {
 public:
  static constexpr int16_t kMailboxMode = 2;

  explicit GOutputAccessoryAccessor(GUISession* session);
  ~GOutputAccessoryAccessor() override;

  // The stored accessory name, read from kAccessoryOutputBins.
  RWCString GetAccessory() const { return Text(kAccessory); }
  int16_t GetMode() const;
  int HasOption(int16_t key) const;
  void GetOptionKeys(std::vector<int16_t>* keys) const;
  int GetOptionCount() const;
  void SetAccessory(const RWCString& name);
  void SetMode(int16_t mode);
  int NeedsRefresh() const;

 protected:
  uint16_t NameId(const RWCString& name) const override { return OutputAccessoryNameId(name); }

 private:
  static constexpr int32_t kAccessory = GFeatureIds::kAccessoryOutputBins;
  // Looked up again on each call from the stored name; it is null when no device matches, and the
  // callers check for that.
  GPaperHandlingDevice* Current() const { return FindDevice(GetAccessory()); }
  void ClearMailboxNames();
};
