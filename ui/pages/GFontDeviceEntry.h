// One installed DIMM: its name, its descriptor and its fonts (names with
// their style suffixes) with the enabled flag of each.
#pragma once

#include <vector>

#include "rw/RWWString.h"

class GFontDeviceEntry {
 public:
  GFontDeviceEntry(const RWWString& name, const RWWString& path, int deviceIndex);
  virtual ~GFontDeviceEntry();
  // Ignored when the name is listed; else the font goes in front and the
  // entry is modified.
  virtual void AddFont(const RWWString& name, int enabled);
  // 1 when found (the entry is then modified).
  virtual int SetFontEnabled(const RWWString& name, int enabled);
  // The flag; 1 for a name not listed.
  virtual int IsFontEnabled(const RWWString& name) const;
  virtual void SetModified(int modified) { modified_ = modified; }

  int HasFont(const RWWString& name) const;
  int GetModified() const { return modified_; }
  int GetDeviceKind() const { return deviceIndex_; }
  // The enabled flag of font i (its name into *name); 0 outside the list.
  int GetFontAt(int index, RWWString* name) const;
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }
  const RWWString& GetName() const { return name_; }
  const RWWString& GetFileName() const { return path_; }

 private:
  struct Font {
    RWWString name;
    int enabled;
  };
  RWWString name_;
  RWWString path_;
  int modified_ = 0;
  int deviceIndex_;
  std::vector<Font> fonts_;  // the front first
};
