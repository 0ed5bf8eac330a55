// The font DIMMs registered for the printer as the "Configure Font DIMMs"
// dialog edits them: added and removed DIMMs and the fonts switched on or
// off, made final on OK and taken back on Cancel.
#pragma once

#include <list>
#include <vector>

#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GDriverInstance;
class GFontDeviceEntry;
class GUISession;

class GFontDimmListAccessor : public GFeatureAccessor {
 public:
  explicit GFontDimmListAccessor(GUISession* session);
  ~GFontDimmListAccessor() override;

  // Lists the entry, or removes its descriptor when a listed DIMM has the
  // same name (the entry is deleted then).
  virtual void AddDimm(GFontDeviceEntry* entry);
  // Disables the listed DIMM of that name and moves it to the removed ones.
  virtual void RemoveDimm(const RWWString& name);
  // Makes removals final, writes the fonts switched on modified DIMMs and
  // remembers the names listed.
  virtual void ApplyDimms();
  // Disables the DIMMs listed since the last apply and enables the removed
  // ones again.
  virtual void RevertDimms();

  // Lists the enabled DIMM devices with their fonts. Font switches not yet
  // applied on a DIMM that is listed again are kept.
  void LoadDimms();
  int GetDimmCount() const { return static_cast<int>(dimms_.size()); }
  GFontDeviceEntry* GetDimm(int index) const;
  GFontDeviceEntry* FindDimm(const RWWString& name) const;
  int GetFreeDevice();
  // Sets (1) or clears the hidden attribute of the enabled DIMMs' files.
  void HideDimmFiles(int flag);

 private:
  GDriverInstance* Instance() const;
  RWWString ProtectedPart() const;

  std::list<GFontDeviceEntry*> dimms_;
  std::list<GFontDeviceEntry*> removed_;
  std::vector<RWWString> applied_;
};
