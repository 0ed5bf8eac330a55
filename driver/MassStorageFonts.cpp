/*
 * Keeps, in printer data reached through the process-wide platform factory, the font files of ten
 * mass-storage devices. Each device has a string value naming its file, stored as a bare name when
 * the file sits in the driver directory, and a two-bit state at bit 2*i of one shared DWORD mask.
 * A separate flag records whether any device holds usable fonts. Every call answers 0, empty or
 * nothing when no factory is installed or the index is outside 0-9. UpdateMassStorageFontsPresent
 * recomputes the flag from the paths and the mask, so it belongs after any change to them.
 */
#include "driver/MassStorageFonts.h"

#include "driver/osfactry.h"
#include "model/GFeatureIds.h"
#include "win32/CRuntime.h"
#include "win32/File.h"

namespace {

// Value names by device index, in the same order as kDeviceIds; indices 6-9 are the DIMMs that
// kFirstDimmDevice marks.
const WCHAR* const kDeviceNames[kFontDeviceCount] = {
    u"ROMAddOnFonts1", u"ROMAddOnFonts2", u"DiskFonts1", u"DiskFonts2", u"FlashFonts1",
    u"FlashFonts2",    u"DIMMFonts1",     u"DIMMFonts2", u"DIMMFonts3", u"DIMMFonts4",
};

const int32_t kDeviceIds[kFontDeviceCount] = {
    GFeatureIds::kROMAddOnFonts1List, GFeatureIds::kROMAddOnFonts2List, GFeatureIds::kDiskFonts1List,
    GFeatureIds::kDiskFonts2List,     GFeatureIds::kFlashFonts1List,    GFeatureIds::kFlashFonts2List,
    GFeatureIds::kDIMMFonts1List,     GFeatureIds::kDIMMFonts2List,     GFeatureIds::kDIMMFonts3List,
    GFeatureIds::kDIMMFonts4List};

const WCHAR kDisabledDevices[] = u"DisabledMSDs";
const WCHAR kFontsPresent[] = u"MassStorageFonts";

// Each device owns bits 2*i and 2*i+1 of the mask; for example, DIMM 7 in state 2 sets bits 14-15
// to binary 10, mask 0x8000.
constexpr int kFirstDimmDevice = 6;
constexpr int kDisabledState = 2;

bool ValidIndex(int deviceIndex) { return deviceIndex >= 0 && deviceIndex < kFontDeviceCount; }

DWORD DisabledDeviceMask(GOSFactory* factory, GDriverInstance* printer) {
  const DWORD mask = factory->GetPrinterDataDword(printer, kDisabledDevices, 0xFFFFFFFFu);
  // A missing value reads as -1, which means no state for any device.
  return mask == 0xFFFFFFFFu ? 0 : mask;
}

// True when path starts with directory followed by a backslash; paths
// compare without regard to case.
bool IsInDirectory(const RWWString& path, const RWWString& directory) {
  // Example: with directory "C:\D" (n = 4), "c:\d\f.ttf" passes because path[4] is a backslash;
  // "C:\D" itself and "C:\DX\f.ttf" fail.
  const size_t n = directory.Length();
  if (n == 0 || path.Length() <= n || path[n] != u'\\') return false;
  for (size_t i = 0; i < n; ++i) {
    if (crt::towupper(path[i]) != crt::towupper(directory[i])) return false;
  }
  return true;
}

// True when path names a file directly inside directory: the directory, a
// backslash, then a plain file name. A name with further separators or one
// that is "." or ".." could lead out of the directory.
bool IsFileInDirectory(const RWWString& path, const RWWString& directory) {
  if (!IsInDirectory(path, directory)) return false;
  // IsInDirectory has made path longer than the directory, so this subtraction cannot wrap; an
  // empty name (a trailing separator) is still rejected below.
  const size_t start = directory.Length() + 1;
  const size_t length = path.Length() - start;
  if (length == 0) return false;
  for (size_t i = start; i < path.Length(); ++i) {
    if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':') return false;
  }
  if (length == 1 && path[start] == u'.') return false;
  return !(length == 2 && path[start] == u'.' && path[start + 1] == u'.');
}

bool SamePath(const RWWString& a, const RWWString& b) {
  if (a.Length() != b.Length()) return false;
  for (size_t i = 0; i < a.Length(); ++i) {
    if (crt::towupper(a[i]) != crt::towupper(b[i])) return false;
  }
  return true;
}

// A bare file name stands for that file of the driver directory.
RWWString InDriverDirectory(const RWWString& path, const RWWString& directory) {
  // A value holding a backslash is taken as a full path and an empty one stays empty; only a bare
  // name gains the directory.
  if (path.IsEmpty() || path.FindChar(u'\\') != RW_NPOS) return path;
  RWWString full = directory;
  full.AppendText(u"\\");
  full.AppendText(path.Data());
  return full;
}

}  // namespace

const WCHAR* FontDeviceValueName(int deviceIndex) {
  return ValidIndex(deviceIndex) ? kDeviceNames[deviceIndex] : nullptr;
}

int32_t FontDeviceId(int deviceIndex) { return ValidIndex(deviceIndex) ? kDeviceIds[deviceIndex] : 0; }

// out is emptied first, so every early return leaves it empty; a stored bare name comes back
// joined to the driver directory.
void GetFontDeviceFilePath(RWWString* out, GDriverInstance* printer, int deviceIndex) {
  if (out == nullptr) return;
  *out = RWWString();
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || !ValidIndex(deviceIndex)) return;
  RWWString value = factory->GetPrinterDataString(printer, kDeviceNames[deviceIndex], RWWString());
  if (value.IsEmpty()) return;
  if (value.FindChar(u'\\') != RW_NPOS) {
    *out = value;
    return;
  }
  *out = InDriverDirectory(value, factory->GetDriverDirectory());
}

// Returns the factory's SetPrinterDataString result. Example: directory "C:\D" and path
// "C:\D\f.ttf" store "f.ttf", which GetFontDeviceFilePath rebuilds into the full path.
int SetFontDeviceFilePath(GDriverInstance* printer, int deviceIndex, RWWString path) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || !ValidIndex(deviceIndex)) return 0;
  const RWWString directory = factory->GetDriverDirectory();
  RWWString stored = path;
  // Only a leading directory part is dropped, with its separator: a path
  // that merely holds the directory's text further on is stored whole.
  if (IsInDirectory(path, directory)) stored = RWWString(path.Data() + directory.Length() + 1);
  return factory->SetPrinterDataString(printer, kDeviceNames[deviceIndex], stored);
}

void RemoveFontDeviceFile(GDriverInstance* printer, int deviceIndex, RWWString path) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || path.IsEmpty()) return;
  const RWWString directory = factory->GetDriverDirectory();
  const RWWString file = InDriverDirectory(path, directory);
  // The device's value is cleared only when it names the same file after bare names are resolved.
  // The deletion below does not depend on the index.
  if (ValidIndex(deviceIndex)) {
    RWWString stored;
    GetFontDeviceFilePath(&stored, printer, deviceIndex);
    if (!stored.IsEmpty() && SamePath(stored, file))
      factory->SetPrinterDataString(printer, kDeviceNames[deviceIndex], RWWString());
  }
  // Only this driver's own files are deleted: a stored path that climbs out
  // of the driver directory through ".." names someone else's file.
  if (IsFileInDirectory(file, directory)) DeleteFileW(file.Data());
}

// The first pass takes a device with no file. Only when every device in range has one does the
// second pass take a device in state 0 or 2. Example: with mask 0x9 (device 0 in state 1, device 1
// in state 2), device 1 is chosen. A range where first exceeds last yields kNoFontDevice.
int FindFreeFontDevice(GDriverInstance* printer, int first, int last) {
  if (first < 0) first = 0;
  if (last >= kFontDeviceCount) last = kFontDeviceCount - 1;
  for (int i = first; i <= last; ++i) {
    RWWString path;
    GetFontDeviceFilePath(&path, printer, i);
    if (path.IsEmpty()) return i;
  }
  const DWORD mask = GetDisabledDeviceMask(printer);
  for (int i = first; i <= last; ++i) {
    const DWORD bits = mask & (3u << (2 * i));
    if (bits == (static_cast<DWORD>(kDisabledState) << (2 * i)) || bits == 0) return i;
  }
  return kNoFontDevice;
}

DWORD GetDisabledDeviceMask(GDriverInstance* printer) {
  GOSFactory* factory = GOSFactory::GetInstance();
  return factory != nullptr ? DisabledDeviceMask(factory, printer) : 0;
}

void SetDisabledDeviceMask(GDriverInstance* printer, DWORD mask) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory != nullptr) factory->SetPrinterDataDword(printer, kDisabledDevices, mask);
}

int IsMassStorageFontsPresent(GDriverInstance* printer) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return 0;
  // Only a stored 1 counts as present; a missing value reads as 0.
  return factory->GetPrinterDataDword(printer, kFontsPresent, 0) == 1 ? 1 : 0;
}

void SetMassStorageFontsPresent(int flag, GDriverInstance* printer) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return;
  factory->SetPrinterDataDword(printer, kFontsPresent, flag == 1 ? 1 : 0);
}

// Returns 1 only when the stored flag changed, so a caller can tell whether anything was written.
int UpdateMassStorageFontsPresent(GDriverInstance* printer) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return 0;
  const DWORD mask = DisabledDeviceMask(factory, printer);
  int present = 0;
  for (int i = 0; i < kFontDeviceCount && !present; ++i) {
    RWWString path;
    GetFontDeviceFilePath(&path, printer, i);
    if (path.IsEmpty()) continue;
    // A DIMM counts only while it is not disabled; the other devices always.
    const bool disabled = (mask & (static_cast<DWORD>(kDisabledState) << (2 * i))) != 0;
    if (i < kFirstDimmDevice || !disabled) present = 1;
  }
  if (present == IsMassStorageFontsPresent(printer)) return 0;
  SetMassStorageFontsPresent(present, printer);
  return 1;
}

// The device's two bits, 0-3; with no mask stored every device reads 0.
int GetFontDeviceState(GDriverInstance* printer, int deviceIndex) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || !ValidIndex(deviceIndex)) return 0;
  return static_cast<int>((DisabledDeviceMask(factory, printer) >> (2 * deviceIndex)) & 3u);
}

int SetFontDeviceState(GDriverInstance* printer, int deviceIndex, int state) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || !ValidIndex(deviceIndex)) return 0;
  const int shift = 2 * deviceIndex;
  DWORD mask = DisabledDeviceMask(factory, printer);
  // Only this device's two bits change, and the state is cut to two bits. When no mask was stored,
  // the others are written as 0.
  mask = (mask & ~(3u << shift)) | ((static_cast<DWORD>(state) & 3u) << shift);
  factory->SetPrinterDataDword(printer, kDisabledDevices, mask);
  // The result is 1 whatever SetPrinterDataDword answered.
  return 1;
}
