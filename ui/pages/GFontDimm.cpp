/*
 * Keeps the fonts of one DIMM device in memory and writes them back as a descriptor file. The
 * fonts are loaded once from the file through the catalogue walk, whose callback adds each entry
 * in file order. Adding, removing or enabling fonts and renaming the DIMM set modified_. Flush
 * then builds a complete file image: header, offset table, DIMM name, vendor, entries and trailer.
 * It writes the image to path_ and records that path for the device. Edits call EnsureLoaded
 * first, so the file's own entries are never dropped by a rewrite.
 */
#include "ui/pages/GFontDimm.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "ui/pages/FontDescriptorFormat.h"
#include "ui/pages/GFontDescriptorHeader.h"
#include "win32/CodePage.h"
#include "win32/File.h"

using namespace fontdescriptor;

namespace {

const WCHAR kNewVendor[] = u"QV Tensbury Lab";
const WCHAR kNewDimmName[] = u"New Font DIMM";

// The file templates of the devices, by index; each '&' becomes a letter or
// a digit.
const WCHAR* const kFileTemplates[kFontDeviceCount] = {
    u"qvrom&&1.qvd", u"qvrom&&2.qvd", u"qvdsk&&1.qvd", u"qvdsk&&2.qvd", u"qvfls&&1.qvd",
    u"qvfls&&2.qvd", u"qvdim&&1.qvd", u"qvdim&&2.qvd", u"qvdim&&3.qvd", u"qvdim&&4.qvd",
};
const WCHAR kFallbackFileName[] = u"\\qvmsdXXX.dat";

// This is the device state for which the device's existing file is read rather than a new name
// being drawn.
constexpr int kEnabledState = 1;
// A stored text length is an int16 that counts the zero byte.
constexpr size_t kMaxTextBytes = INT16_MAX - 1;

RWWString Widen(const std::string& text) {
  if (text.empty()) return RWWString();
  // A first call with no buffer gets the needed length, and a second fills it. A failed conversion
  // gives an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return RWWString();
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return RWWString(wide.data(), wide.size());
}

// The text in the ANSI code page, cut at a zero and to what a stored
// length can count, with its zero byte.
std::string NarrowWithZero(const RWWString& text) {
  std::string out;
  size_t length = 0;
  while (length < text.Length() && text[length] != 0) ++length;
  if (length > 0) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.Data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      WideCharToMultiByte(CP_ACP, 0, text.Data(), static_cast<int>(length), out.data(), n, nullptr, nullptr);
    }
  }
  // For example, 40000 converted bytes are cut to 32766 before the zero is added.
  if (out.size() > kMaxTextBytes) out.resize(kMaxTextBytes);
  out.push_back('\0');
  return out;
}

// A text of an entry as written: up to its first zero, with the zero.
std::string WithZero(const RWCString& text) { return std::string(text.Data(), std::strlen(text.Data())) + '\0'; }

}  // namespace

GFontDimm::GFontDimm(int deviceIndex, GDriverInstance* printer) : GFontCatalogReader(deviceIndex, printer) {}

GFontDimm::~GFontDimm() = default;

const GFontDescriptorHeader* GFontDimm::ReadHeader(int32_t* deviceId) {
  // A device that is not enabled gets a file of its own; the name is drawn
  // once, so that what this object writes is what it reads again.
  if (!newFileNamed_ && GetFontDeviceState(printer_, deviceIndex_) != kEnabledState) MakeFileName();
  Open(deviceId);
  // Open may leave no path, for example for a device without a file; a fresh name is drawn then.
  if (path_.IsEmpty()) MakeFileName();
  if (GMassStorageFontDevice::ReadHeader(deviceId) != nullptr) {
    std::string text;
    // A field that does not lie inside the header falls back to the default text.
    vendor_ = header_->Vendor(&text) ? Widen(text) : RWWString(kNewVendor);
    dimmName_ = header_->DimmName(&text) ? Widen(text) : RWWString(kNewDimmName);
    return header_;
  }
  // With no readable header, a zeroed minimal header is built: entries start right after it, and
  // the version is that of a new file.
  std::vector<uint8_t> bytes(kMinHeaderSize, 0);
  WriteInt32(&bytes[kFirstEntryAt], static_cast<int32_t>(kMinHeaderSize));
  WriteInt32(&bytes[kVersionAt], kNewFileVersion);
  SetHeader(new (std::nothrow) GFontDescriptorHeader(std::move(bytes)));
  vendor_ = RWWString(kNewVendor);
  dimmName_ = RWWString(kNewDimmName);
  // The device id is reported only when the new header was allocated.
  if (header_ != nullptr && deviceId != nullptr) *deviceId = FontDeviceId(deviceIndex_);
  return header_;
}

RWWString GFontDimm::MakeFileName() {
  GOSFactory* factory = GOSFactory::GetInstance();
  // Without a factory the path stays as it was and newFileNamed_ is not set.
  if (factory == nullptr) return path_;
  const RWWString directory = factory->GetDriverDirectory();
  RWWString name;
  if (deviceIndex_ >= 0 && deviceIndex_ < kFontDeviceCount)
    name = factory->MakeUniqueFileName(directory, RWWString(kFileTemplates[deviceIndex_]), 0);
  // An index outside the template table, or no unique name, leads to the fixed fallback name in
  // the driver directory.
  if (name.IsEmpty()) {
    name = directory;
    name.AppendText(kFallbackFileName);
  }
  path_ = name;
  newFileNamed_ = true;
  return path_;
}

void GFontDimm::SetDimmName(const RWWString& name) {
  // The header is read first, so that reading it later does not put the
  // file's name back.
  EnsureHeader();
  // An unchanged name does not mark the DIMM modified.
  if (name == dimmName_) return;
  dimmName_ = name;
  modified_ = true;
}

int GFontDimm::LoadEntry(const RWCString& name, const RWCString& selection, const GFontEntryFixedPart& fixed,
                         void* data) {
  // The value returned is added to the walk's total, so that total counts the fonts actually
  // added.
  return static_cast<GFontDimm*>(data)->AddFont(name, selection, fixed);
}

void GFontDimm::EnsureLoaded() {
  // loading_ stops re-entry, because AddFont runs during the walk. loaded_ is set even when the
  // walk found no header, so loading is never retried.
  if (loaded_ || loading_) return;
  loading_ = true;
  ForEachFont(&LoadEntry, this);
  loading_ = false;
  loaded_ = true;
  // The file is closed once loaded. The header stays, and later reads reopen the file.
  Close();
}

// Names are compared whole, so the style suffix the walk appends is part of each key.
std::list<GFontDimm::Entry>::iterator GFontDimm::Find(const RWCString& name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->name == name) return it;
  }
  return entries_.end();
}

int GFontDimm::ContainsFont(const RWCString& name) {
  EnsureLoaded();
  return Find(name) != entries_.end() ? 1 : 0;
}

int GFontDimm::SetFontEnabled(const RWCString& name, int enable) {
  EnsureLoaded();
  auto it = Find(name);
  if (it == entries_.end()) return 0;
  // Only a real switch makes the file worth writing again.
  if (it->fixed.IsDisabled() == (enable != 1)) return 1;
  it->fixed.SetDisabled(enable != 1);
  modified_ = true;
  return 1;
}

int GFontDimm::AddFont(const RWCString& name, const RWCString& selection, const GFontEntryFixedPart& fixed) {
  // During the load, the duplicate check and EnsureLoaded are skipped: the file's entries are
  // taken as they are, and loading again would re-enter the walk.
  if (!loading_) {
    EnsureLoaded();
    if (Find(name) != entries_.end()) return 0;
  }
  GFontEntryFixedPart copy;
  // The fixed part is copied and checked; bytes that FromBytes rejects add nothing.
  if (!GFontEntryFixedPart::FromBytes(fixed.Bytes().data(), fixed.Size(), &copy)) return 0;
  // Checks the texts as they will be written, the name without its style suffix, against what an
  // int16 length can count.
  if (WithZero(StripStyleSuffix(name)).size() > kMaxTextBytes + 1 || WithZero(selection).size() > kMaxTextBytes + 1)
    return 0;
  // The fixed-size field is made to match the bytes actually held.
  copy.SetInt32(kFixedSizeAt, static_cast<int32_t>(copy.Size()));
  // The file's own entries keep their order; a font added afterwards goes
  // in front.
  if (loading_)
    entries_.push_back(Entry{name, selection, copy});
  else
    entries_.push_front(Entry{name, selection, copy});
  ++count_;
  // Loaded entries are not edits; only a later addition calls for a rewrite.
  if (!loading_) modified_ = true;
  return 1;
}

int GFontDimm::RemoveFont(const RWCString& name) {
  EnsureLoaded();
  auto it = Find(name);
  if (it == entries_.end()) return 0;
  entries_.erase(it);
  --count_;
  modified_ = true;
  return 1;
}

void GFontDimm::Flush() {
  // An unmodified DIMM is not written. After a write attempt, successful or not, the file is
  // closed.
  if (!modified_) return;
  WriteFile();
  Close();
}

int GFontDimm::WriteFile() {
  // The file's entries are read before it is replaced, so that none is lost.
  EnsureLoaded();
  if (EnsureHeader() == nullptr) return 0;
  if (path_.IsEmpty()) MakeFileName();
  // Any open handle is released before the file is replaced.
  Close();

  const size_t n = entries_.size();
  // Zero or one entry still uses the minimum header. For example, three entries need
  // kOffsetTableAt plus 12 bytes.
  const size_t headerSize = n > 1 ? kOffsetTableAt + 4 * n : kMinHeaderSize;
  const std::string name = NarrowWithZero(dimmName_);
  const std::string vendor = NarrowWithZero(vendor_);
  // The DIMM name and vendor follow the header directly, and the first entry comes after them.
  const uint64_t firstEntry = headerSize + name.size() + vendor.size();

  // The entries' fields and offsets first, then the whole file in memory:
  // the file is replaced only by a complete image.
  std::vector<std::string> names;
  std::vector<std::string> selections;
  names.reserve(n);
  selections.reserve(n);
  std::vector<uint32_t> offsets;
  offsets.reserve(n);
  uint64_t running = firstEntry;
  for (Entry& entry : entries_) {
    names.push_back(WithZero(StripStyleSuffix(entry.name)));
    selections.push_back(WithZero(entry.selection));
    const auto fixedSize = static_cast<int32_t>(entry.fixed.Size());
    const auto nameLength = static_cast<int16_t>(names.back().size());
    entry.fixed.SetInt16(kNameLengthAt, nameLength);
    // Text offsets count from the start of the entry: the name follows the fixed part, and the
    // selection follows the name.
    entry.fixed.SetInt32(kNameOffsetAt, fixedSize);
    entry.fixed.SetInt16(kSelectionLengthAt, static_cast<int16_t>(selections.back().size()));
    entry.fixed.SetInt32(kSelectionOffsetAt, fixedSize + nameLength);
    offsets.push_back(static_cast<uint32_t>(running));
    // For example, a 60-byte fixed part, an 8-byte name and a 5-byte selection place the next
    // entry 73 bytes later.
    running += static_cast<uint64_t>(fixedSize) + names.back().size() + selections.back().size();
    // An image past INT32_MAX returns 0 before the file is touched. The entries' fixed parts have
    // already been updated by then.
    if (running > INT32_MAX) return 0;
  }

  std::vector<uint8_t> image(headerSize, 0);
  // The old header's fixed bytes are kept, such as version and reserved, and the fields that
  // change are overwritten next.
  std::memcpy(image.data(), header_->Bytes().data(), kMinHeaderSize);
  // The revision goes up by one on each write and wraps as unsigned.
  const uint32_t revision = static_cast<uint32_t>(header_->Revision()) + 1u;
  WriteInt32(&image[kFirstEntryAt], static_cast<int32_t>(firstEntry));
  WriteInt32(&image[kRevisionAt], static_cast<int32_t>(revision));
  WriteInt16(&image[kDimmNameLengthAt], static_cast<int16_t>(name.size()));
  WriteInt32(&image[kDimmNameOffsetAt], static_cast<int32_t>(headerSize));
  WriteInt16(&image[kVendorLengthAt], static_cast<int16_t>(vendor.size()));
  WriteInt32(&image[kVendorOffsetAt], static_cast<int32_t>(headerSize + name.size()));
  WriteInt32(&image[kCountAt], static_cast<int32_t>(n));
  // With no entries, the single table slot stays 0.
  WriteInt32(&image[kOffsetTableAt], 0);
  for (size_t i = 0; i < n; ++i) WriteInt32(&image[kOffsetTableAt + 4 * i], static_cast<int32_t>(offsets[i]));
  image.insert(image.end(), name.begin(), name.end());
  image.insert(image.end(), vendor.begin(), vendor.end());
  size_t i = 0;
  for (const Entry& entry : entries_) {
    image.insert(image.end(), entry.fixed.Bytes().begin(), entry.fixed.Bytes().end());
    image.insert(image.end(), names[i].begin(), names[i].end());
    image.insert(image.end(), selections[i].begin(), selections[i].end());
    ++i;
  }
  image.insert(image.end(), std::begin(kTrailer), std::end(kTrailer));

  std::FILE* file = crt::_wfopen(path_.Data(), u"w+b");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  const bool closed = std::fclose(file) == 0;
  // On failure, modified_ stays set and the old header is kept.
  if (!written || !closed) return 0;

  // The new header is taken from the image itself, so later reads match the written file without
  // reading it again.
  SetHeader(new (std::nothrow) GFontDescriptorHeader(
      std::vector<uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(firstEntry))));
  modified_ = false;
  // Success is 1 only when the device's file path could also be stored.
  return SetFontDeviceFilePath(printer_, deviceIndex_, path_) == 1 ? 1 : 0;
}
