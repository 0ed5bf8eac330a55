/*
 * Keeps the in-memory state of one font device: name, descriptor path, device index and an ordered
 * list of font names, each with an enabled flag. A modified flag is set by any addition or flag
 * change. Lookups are linear and compare whole names.
 */
#include "ui/pages/GFontDeviceEntry.h"

#include "driver/GDriverInstance.h"
#include "win32/Dialog.h"

GFontDeviceEntry::GFontDeviceEntry(const RWWString& name, const RWWString& path, int deviceIndex)
    : name_(name), path_(path), deviceIndex_(deviceIndex) {}

GFontDeviceEntry::~GFontDeviceEntry() = default;

void GFontDeviceEntry::AddFont(const RWWString& name, int enabled) {
  // Each name appears at most once, so later lookups can stop at the first match.
  if (HasFont(name) != 0) return;
  // Inserting at the front makes the newest font index 0 for GetFontAt.
  fonts_.insert(fonts_.begin(), Font{name, enabled});
  modified_ = 1;
}

int GFontDeviceEntry::SetFontEnabled(const RWWString& name, int enabled) {
  for (Font& font : fonts_) {
    if (font.name == name) {
      font.enabled = enabled;
      // The entry is marked modified even when the flag already had this value.
      modified_ = 1;
      return 1;
    }
  }
  return 0;
}

int GFontDeviceEntry::IsFontEnabled(const RWWString& name) const {
  for (const Font& font : fonts_)
    if (font.name == name) return font.enabled;
  // An unknown name counts as enabled.
  return 1;
}

int GFontDeviceEntry::HasFont(const RWWString& name) const {
  for (const Font& font : fonts_)
    if (font.name == name) return 1;
  return 0;
}

int GFontDeviceEntry::GetFontAt(int index, RWWString* name) const {
  if (index < 0 || index >= GetFontCount()) return 0;
  const Font& font = fonts_[static_cast<size_t>(index)];
  // A null name pointer returns the flag alone.
  if (name != nullptr) *name = font.name;
  return font.enabled;
}
