// The Configure page's input accessory: which one the printer has, by name.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/pages/GAccessoryListAccessor.h"
#include "ui/pages/ValueNameIds.h"

// Input-device accessory list. The two hooks decide which accessory names appear and what id
// labels each one.
class GInputAccessoryAccessor : public GAccessoryListAccessor {
 public:
  explicit GInputAccessoryAccessor(GUISession* session);
  ~GInputAccessoryAccessor() override;

  RWCString GetAccessory() const;
  void SetAccessory(const RWCString& name);
  int HasChanged() const;

 protected:
  // Labels come from InputAccessoryNameId for the name.
  uint16_t NameId(const RWCString& name) const override { return InputAccessoryNameId(name); }
  bool Listed(const RWCString& name) const override;
};
