/*
 * Turns the font files picked for a new font DIMM into a DIMM descriptor. RunImport lists the
 * directory's files that match the type and keeps those whose upper-cased names were selected.
 * Ready descriptors are copied whole, each to a free device; PFM files, given directly or cut out
 * of a PCM file, go through GPfmImporter into one GFontDimm writer. Each PFM import builds the
 * entry's fixed part in its buffer, which AddImportedFont parses back for the writer, and asks the
 * font tool module for a screen font. Failures fill the invalid, unsupported and uninstalled
 * lists.
 */
#include "ui/pages/GFontDimmInstaller.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "model/GPeripheral.h"
#include "model/GStringConversion.h"
#include "rw/RWCString.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/FontImportFormat.h"
#include "ui/pages/GFontDimm.h"
#include "win32/CRuntime.h"
#include "win32/File.h"
#include "win32/Gdi.h"
#include "win32/Module.h"
#include "win32/User.h"

namespace {

// Used until SetDimmName or a successful PCM import replaces it.
const WCHAR kDefaultInstallerDimmName[] = u"New Font Dimm";
// Used when the UI string table gives no tool name; it is joined to the driver directory.
const WCHAR kFallbackFontTool[] = u"QVBFTM.DLL";
// Passed to MakeUniqueFileName so that each PCM image gets a temp file of its own.
const WCHAR kPcmImageTemplate[] = u"PCM&&&&&.PFM";
const char kFontToolExport[] = "PFMToFont";
// The last byte is forced to zero after the call, so a face of 128 or more characters is cut to
// 127.
constexpr int kFontToolFaceSize = 128;

// The font tool's export: PFM path, face buffer and its size, detail, 1.
typedef int (*PfmToFontProc)(const char* pfmPath, char* face, int faceSize, unsigned long* detail, int flag);

// The message that the font tool is missing is shown once per process.
std::atomic<bool> g_fontToolNoticeShown{false};

RWWString ImportWiden(const std::string& text) {
  RWWString out;
  ToWideString(RWCString(text.c_str()), out);
  return out;
}

RWCString ImportNarrow(const RWWString& text) {
  RWCString out;
  ToNarrowString(text, out);
  return out;
}

// Upper-cases code unit by code unit, so "arial.pfm" and "ARIAL.PFM" give the same string for
// IsSelected.
RWWString ImportUpper(const RWWString& text) {
  std::u16string chars(text.Data(), text.Length());
  for (char16_t& c : chars) c = crt::towupper(c);
  return RWWString(chars.c_str());
}

// Compares only the last n characters of text with the pattern; a text shorter than the pattern
// never matches.
bool ImportEndsWith(const RWWString& text, const WCHAR* pattern) {
  const size_t n = RWWStringTraits::TextLength(pattern);
  if (text.Length() < n) return false;
  return RWWString(text.Data() + text.Length() - n).CompareText(pattern, 1) == 0;
}

RWWString ImportJoin(const RWWString& directory, const RWWString& name) {
  RWWString path = directory;
  // Adds the backslash only when it is missing, so "C:\Fonts" and "C:\Fonts\" both give
  // "C:\Fonts\name"; an empty directory gives "\name".
  if (path.IsEmpty() || path[path.Length() - 1] != u'\\') path.AppendText(u"\\");
  path.AppendText(name.Data());
  return path;
}

// Returning 0 stops the enumeration at the first family found.
int ScreenFamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<int*>(found) = 1;
  return 0;
}

// 1 when the screen knows a font family of that name.
int ScreenHasFamily(const RWWString& name) {
  if (name.IsEmpty()) return 0;
  // A context compatible with the screen knows the screen's fonts.
  HDC screen = CreateCompatibleDC(nullptr);
  // Without a context the family counts as not found.
  if (screen == nullptr) return 0;
  int found = 0;
  // found stays 0 when no family of that name exists.
  EnumFontFamiliesW(screen, name.Data(), &ScreenFamilyFound, reinterpret_cast<LPARAM>(&found));
  DeleteDC(screen);
  return found;
}

bool WriteWholeFile(const RWWString& path, const uint8_t* bytes, size_t size) {
  std::FILE* file = crt::_wfopen(path.Data(), u"wb");
  if (file == nullptr) return false;
  // A zero size counts as written without calling fwrite, leaving an empty file. The fclose result
  // is checked because buffered data is written out on close.
  const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

// ---- GFontFileList ----

GFontFileList::GFontFileList(const RWWString& directory, const RWWString& pattern)
    : directory_(directory), pattern_(pattern) {
  // Keeps the invariant that directory_ ends with a backslash, so GetPath only has to append the
  // name.
  if (directory_.IsEmpty() || directory_[directory_.Length() - 1] != u'\\') directory_.AppendText(u"\\");
  RWWString search = directory_;
  search.AppendText(pattern_.Data());
  WIN32_FIND_DATAW found{};
  HANDLE handle = FindFirstFileW(search.Data(), &found);
  // A directory that does not exist or has no match gives an empty list.
  if (handle == INVALID_HANDLE_VALUE) return;
  do {
    // Directories that match the pattern are skipped.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names_.emplace_back(found.cFileName);
  } while (FindNextFileW(handle, &found));
  FindClose(handle);
}

RWWString GFontFileList::GetName(int index) const {
  // Outside the list, e.g. -1 or GetCount(), the name is empty.
  return index >= 0 && index < GetCount() ? names_[static_cast<size_t>(index)] : RWWString();
}

RWWString GFontFileList::GetPath(int index) const {
  if (index < 0 || index >= GetCount()) return RWWString();
  RWWString path = directory_;
  path.AppendText(names_[static_cast<size_t>(index)].Data());
  return path;
}

// ---- GFontFileImporter ----

GFontFileImporter::GFontFileImporter(const RWWString& source) : source_(source) {}
GFontFileImporter::~GFontFileImporter() = default;
const std::vector<uint8_t>& GFontFileImporter::GetFixedBuffer() const { return fixed_; }
const RWWString& GFontFileImporter::GetSourcePath() const { return source_; }
const RWWString& GFontFileImporter::GetFontName() const { return fontName_; }
const RWWString& GFontFileImporter::GetSelection() const { return selection_; }
// Swapping with an empty vector releases the capacity, which clear would keep.
void GFontFileImporter::FreeBuffer() { std::vector<uint8_t>().swap(fixed_); }

// The old buffer is freed first, so on bad_alloc the buffer is left empty and 0 is returned.
int GFontFileImporter::AllocateBuffer(size_t n) {
  FreeBuffer();
  try {
    fixed_.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

bool GFontFileImporter::ReadImportFile(const RWWString& path, std::vector<uint8_t>* bytes) {
  // Emptied first so that the caller sees no bytes on any failure.
  bytes->clear();
  std::FILE* file = crt::_wfopen(path.Data(), u"rb");
  if (file == nullptr) return false;
  // One byte more than the limit allows tells a file that is too large.
  std::vector<uint8_t> buffer(fontimport::kMaxFileSize);
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // A read error also rejects the file, which is closed before the check.
  if (failed || got >= fontimport::kMaxFileSize) return false;
  // Shrinks the buffer to the bytes actually read.
  buffer.resize(got);
  bytes->swap(buffer);
  return true;
}

// ---- GPfmImporter ----

GPfmImporter::GPfmImporter(const RWWString& source, GDriverInstance* instance)
    : GFontFileImporter(source), instance_(instance), display_(source) {}

GPfmImporter::~GPfmImporter() = default;

// Tries the escapes in order and skips those the printer rejects. The first accepted one decides:
// if no selection can be derived from it, 0 is returned without trying later ones. Without a
// printer, nothing is accepted.
int GPfmImporter::ParseSelectionEscape(const std::vector<std::string>& escapes, std::string* accepted) {
  GPeripheral* printer = instance_ != nullptr ? instance_->FindPrinter() : nullptr;
  if (printer == nullptr) return 0;
  for (const std::string& text : escapes) {
    if (printer->CheckEscapeText(RWCString(text.c_str())) == 0) continue;
    std::string selection;
    int form = 0;
    if (!fontimport::SelectionOfEscape(text, &selection, &form)) return 0;
    *accepted = text;
    escapeText_ = ImportWiden(text);
    escapeForm_ = form;
    selection_ = ImportWiden(selection);
    return 1;
  }
  return 0;
}

int GPfmImporter::Run() {
  std::vector<uint8_t> bytes;
  // Resets the display text, so failures before the face is known show the path.
  display_ = source_;
  if (!ReadImportFile(source_, &bytes)) return 0;
  fontimport::PfmFace face;
  const fontimport::PfmRead read = fontimport::ReadPfm(bytes.data(), bytes.size(), &face);
  // An invalid read returns with unsupported_ still 0, so AddImportedFont files the path under
  // invalid files; any other result that is not kOk counts as unsupported.
  if (read == fontimport::PfmRead::kInvalid) return 0;
  fontName_ = ImportWiden(face.face);
  display_ = fontName_;

  std::string accepted;
  if (read != fontimport::PfmRead::kOk || ParseSelectionEscape(face.escapes, &accepted) == 0) {
    // The display becomes face, two spaces and the path in parentheses, e.g. "Courier
    // (C:\F\COUR.PFM)".
    unsupported_ = 1;
    display_ = fontName_;
    display_.AppendText(u"  (");
    display_.AppendText(source_.Data());
    display_.AppendText(u")");
    return 0;
  }

  const std::vector<int16_t> codes = fontimport::SymbolSetCodes(
      fontimport::SymbolSetCodeOfEscape(accepted, escapeForm_), fontimport::SymbolSetCodeOfCharSet(face.charSet),
      escapeForm_);
  uint8_t flags = face.pitchAndFamily;
  // The DIMM kind flag is added only when typeHigh is 0x80.
  if (face.typeHigh == 0x80) flags |= fontdescriptor::kDimmKindSeven;
  const GFontEntryFixedPart fixed(face.weight, face.italic, flags, 2, face.pixelHeight, codes);
  // The fixed part goes into the importer's buffer, which AddImportedFont parses back with
  // FromBytes.
  if (AllocateBuffer(fixed.Size()) == 0) return 0;
  std::memcpy(fixed_.data(), fixed.Bytes().data(), fixed.Size());

  // Runs before the style suffix is added, so the tool and the screen family check see the face
  // without it; the tool may also replace fontName_.
  InstallScreenFont();
  // Weights of 700 and above count as bold: 700 gives 700, 699 gives 0.
  RWCString styled = fontdescriptor::AppendStyleSuffix(ImportNarrow(fontName_), face.weight > 699 ? 700 : 0, face.italic);
  ToWideString(styled, fontName_);
  return 1;
}

void GPfmImporter::InstallScreenFont() {
  GOSFactory* factory = GOSFactory::GetInstance();
  RWWString toolName;
  // Falls back when the string is missing or empty.
  if (LoadUIString(kFontToolName, &toolName) == 0 || toolName.IsEmpty()) toolName = RWWString(kFallbackFontTool);
  HMODULE tool = nullptr;
  // Without a factory no module is loaded, and the missing-tool path is taken.
  if (factory != nullptr) tool = LoadLibraryW(ImportJoin(factory->GetDriverDirectory(), toolName).Data());
  auto convert = tool != nullptr ? reinterpret_cast<PfmToFontProc>(GetProcAddress(tool, kFontToolExport)) : nullptr;
  if (convert == nullptr) {
    // A module that lacks the export is freed again.
    if (tool != nullptr) FreeLibrary(tool);
    // exchange returns the old value, so the message box appears only for the first caller in the
    // process, even across threads.
    if (!g_fontToolNoticeShown.exchange(true)) {
      RWWString text;
      RWWString title;
      LoadUIString(kFontToolMissing, &text);
      LoadUIString(kFontToolMissingTitle, &title);
      UIMessageBox(nullptr, text, title, MB_OK | MB_ICONSTOP);
    }
  } else {
    // The wait cursor covers only the conversion and is restored before the result is looked at.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    char face[kFontToolFaceSize] = {};
    unsigned long detail = 0;
    const RWCString path = ImportNarrow(source_);
    const int result = convert(path.Data(), face, kFontToolFaceSize, &detail, 1);
    SetCursor(previous);
    face[kFontToolFaceSize - 1] = 0;
    // Result 0 with a face replaces the font name; result 0 with an empty face keeps the PFM face.
    // A nonzero result appends, e.g., " ( 3 , 17 ) " and the path to the display text.
    if (result == 0 && face[0] != 0) {
      fontName_ = ImportWiden(face);
      display_ = fontName_;
    } else if (result != 0) {
      char numbers[64];
      std::snprintf(numbers, sizeof numbers, " ( %d , %lu ) ", result, detail);
      display_.AppendText(ImportWiden(numbers).Data());
      display_.AppendText(source_.Data());
    }
    FreeLibrary(tool);
  }
  // Checked in every case, so a family already known to the screen counts as installed even when
  // the tool is missing.
  installed_ = ScreenHasFamily(fontName_);
}

// ---- GPcmImporter ----

GPcmImporter::GPcmImporter(const RWWString& source, GFontDimm* writer, GFontDimmInstaller* installer,
                           GDriverInstance* instance)
    : GFontFileImporter(source), writer_(writer), installer_(installer), instance_(instance) {}

GPcmImporter::~GPcmImporter() = default;

int GPcmImporter::Run() {
  std::vector<uint8_t> bytes;
  std::string title;
  std::vector<fontimport::PcmImage> images;
  // An unreadable or unparsable cartridge is listed here by its path, because no PFM importer sees
  // it.
  if (!ReadImportFile(source_, &bytes) || !fontimport::ReadPcm(bytes.data(), bytes.size(), &title, &images)) {
    if (installer_ != nullptr) installer_->AddInvalidFile(source_);
    return 0;
  }
  title_ = ImportWiden(title);
  GOSFactory* factory = GOSFactory::GetInstance();
  // Returns 0 without listing the file when the factory, writer or installer is missing.
  if (factory == nullptr || writer_ == nullptr || installer_ == nullptr) return 0;
  const RWWString temp = factory->GetTempDirectory(instance_);
  int imported = 0;
  for (const fontimport::PcmImage& image : images) {
    // Each image is written to its own temp file and imported like a separate PFM through the
    // installer, so its failures land in the installer's lists.
    const RWWString path = factory->MakeUniqueFileName(temp, RWWString(kPcmImageTemplate), 0);
    // Stops at the first image that cannot be written or added; images added before stay in the
    // writer.
    if (path.IsEmpty() || !WriteWholeFile(path, bytes.data() + image.offset, image.size)) break;
    GPfmImporter pfm(path, instance_);
    if (installer_->AddImportedFont(pfm, *writer_) == 0) break;
    imported = 1;
  }
  // The cartridge title names the DIMM only when at least one image was imported.
  if (imported == 0) return 0;
  writer_->SetDimmName(title_);
  return 1;
}

// ---- GFontDimmInstaller ----

GFontDimmInstaller::GFontDimmInstaller(GUISession* session)
    : GFeatureAccessor(session), dimmName_(kDefaultInstallerDimmName) {
  // When no device is free now, GetFreeDevice looks again later.
  freeDevice_ = FindFreeFontDevice(GetInstance(), kFirstDimmDevice, kLastDimmDevice);
}

GFontDimmInstaller::~GFontDimmInstaller() = default;

GDriverInstance* GFontDimmInstaller::GetInstance() const {
  return session_ != nullptr ? session_->GetHost() : nullptr;
}

void GFontDimmInstaller::AddSelectedFile(const RWWString& name) { selected_.push_back(ImportUpper(name)); }

void GFontDimmInstaller::ClearSelection() {
  selected_.clear();
  invalid_.clear();
  unsupported_.clear();
  uninstalled_.clear();
}

// Linear search over upper-cased names; duplicate selections are harmless.
bool GFontDimmInstaller::IsSelected(const RWWString& name) const {
  const RWWString upper = ImportUpper(name);
  for (const RWWString& selected : selected_)
    if (selected == upper) return true;
  return false;
}

int GFontDimmInstaller::GetFreeDevice() {
  // A cached free device is kept until an import refreshes it; only the no-device value is looked
  // up again on each call.
  if (freeDevice_ == kNoFontDevice) freeDevice_ = FindFreeFontDevice(GetInstance(), kFirstDimmDevice, kLastDimmDevice);
  return freeDevice_;
}

int GFontDimmInstaller::AddImportedFont(GPfmImporter& importer, GFontDimm& writer) {
  // Unsupported imports and invalid ones go to different lists, both under the importer's display
  // text.
  if (importer.Run() == 0) {
    if (importer.IsUnsupported() != 0)
      unsupported_.push_back(importer.GetDisplayText());
    else
      invalid_.push_back(importer.GetDisplayText());
    return 0;
  }
  const std::vector<uint8_t>& buffer = importer.GetFixedBuffer();
  GFontEntryFixedPart fixed;
  int added = 0;
  // If the buffer does not parse, no font is added, but the screen font check below still runs.
  if (GFontEntryFixedPart::FromBytes(buffer.data(), buffer.size(), &fixed))
    added = writer.AddFont(ImportNarrow(importer.GetFontName()), ImportNarrow(importer.GetSelection()), fixed);
  // Listed whether or not the font was added.
  if (importer.IsInstalled() == 0) uninstalled_.push_back(importer.GetDisplayText());
  return added;
}

int GFontDimmInstaller::ImportDescriptor(const RWWString& source, const RWWString& name) {
  std::vector<uint8_t> bytes;
  // The file's last three bytes must equal the descriptor trailer; files shorter than three bytes
  // are rejected.
  if (!GFontFileImporter::ReadImportFile(source, &bytes) || bytes.size() < 3 ||
      std::memcmp(bytes.data() + bytes.size() - 3, fontdescriptor::kTrailer, 3) != 0) {
    invalid_.push_back(source);
    return 0;
  }
  const int device = GetFreeDevice();
  // No free device: 0, without listing the file.
  if (device == kNoFontDevice) return 0;
  // The copy is named from the device's template, not after the file: two
  // DIMMs' descriptors of the same name each keep a file of their own.
  GFontDimm namer(device, GetInstance());
  const RWWString target = namer.MakeFileName();
  (void)name;
  if (target.IsEmpty() || !WriteWholeFile(target, bytes.data(), bytes.size())) return 0;
  // If registration fails, the copy stays written but the device is not enabled.
  if (SetFontDeviceFilePath(GetInstance(), device, target) != 1) return 0;
  SetFontDeviceState(GetInstance(), device, 1);
  // This device is now used, so the next descriptor is given another one.
  freeDevice_ = FindFreeFontDevice(GetInstance(), kFirstDimmDevice, kLastDimmDevice);
  return 1;
}

int GFontDimmInstaller::RunImport(const RWWString& location, const RWWString& type) {
  GFontFileList files(location, type);
  int result = 0;
  // Each selected descriptor takes a device of its own; the loop stops once no device is free.
  if (type.Contains(u"*.qvd", 1)) {
    for (int i = 0; i < files.GetCount(); ++i) {
      if (!IsSelected(files.GetName(i))) continue;
      if (GetFreeDevice() == kNoFontDevice) break;
      if (ImportDescriptor(files.GetPath(i), files.GetName(i)) != 0) result = 1;
    }
    return result;
  }
  // PFM and PCM imports all go into one writer on one device.
  const int device = GetFreeDevice();
  if (device == kNoFontDevice) return 0;
  GFontDimm writer(device, GetInstance());
  writer.SetDimmName(dimmName_);
  const bool cartridges = ImportEndsWith(type, u"*.pcm");
  for (int i = 0; i < files.GetCount(); ++i) {
    if (!IsSelected(files.GetName(i))) continue;
    if (cartridges) {
      GPcmImporter pcm(files.GetPath(i), &writer, this, GetInstance());
      if (pcm.Run() != 0) {
        // The installer takes the title of the last cartridge that imported; the importer has
        // already set it on the writer.
        dimmName_ = pcm.GetTitle();
        result = 1;
      }
    } else {
      GPfmImporter pfm(files.GetPath(i), GetInstance());
      if (AddImportedFont(pfm, writer) != 0) result = 1;
    }
  }
  // Only when something was imported is the device enabled, the writer flushed and the next free
  // device found; otherwise the device stays free.
  if (result == 1) {
    SetFontDeviceState(GetInstance(), device, 1);
    writer.Flush();
    freeDevice_ = FindFreeFontDevice(GetInstance(), kFirstDimmDevice, kLastDimmDevice);
  }
  return result;
}
