// What both accessory accessors share: the model's installable devices of
// one kind, listed with their names and model names.
#pragma once

#include <cstdint>
#include <vector>

#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GPaperHandlingDevice;

class GAccessoryListAccessor : public GFeatureAccessor {
 public:
  GAccessoryListAccessor(GUISession* session, int32_t kind);
  ~GAccessoryListAccessor() override;

  // "(None)" with key "", then each installable device of the kind.
  void ListAccessories(std::vector<RWWString>* names, std::vector<RWCString>* keys);
  // The device of the model with that model name, or null.
  GPaperHandlingDevice* FindDevice(const RWCString& name) const;

 protected:
  virtual uint16_t NameId(const RWCString& name) const = 0;
  virtual bool Listed(const RWCString&) const { return true; }
  RWCString Text(int32_t id) const;
  void Write(int32_t id, int16_t value);

  int32_t kind_;
};
