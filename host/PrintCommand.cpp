#include "host/PrintCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <strings.h>

#include "driver/GUpwardServices.h"
#include "driver/osfactry.h"
#include "graphics/GBitmapImp.h"
#include "graphics/GFontDatabase.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GPaperIds.h"
#include "printpath/GWatermarkText.h"
#include "host/HostFaces.h"
#include "host/JobLeftovers.h"
#include "host/PageDescription.h"
#include "host/PngRows.h"
#include "host/Text.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GOutputChannel.h"
#include "model/GPersistInStream.h"
#include "model/GResourceMappingList.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "pdl/GPrintSide.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPrintJob.h"
#include "printpath/GPrinter.h"
#include "printpath/GFrontEndInstance.h"
#include "rw/RWBinaryFile.h"
#include "win32/CodePage.h"
#include "win32/File.h"
#include "win32/Kernel.h"
#include "w32host/Administration.h"
#include "winnt40/GNT40DriverSettings.h"
#include "winnt40/GNT40OSFactory.h"

namespace qvhost {

const char* const kPrintSummary = "print pages through the print path into a file";

namespace {

// The part of the help before the page files' calls.
const char kPrintUsage[] =
    "Usage: qvhost print [--printer NAME] [--in FILE] [--set FIELD=VALUE]...\n"
    "                    (--page FILE | --sample) [--language pcl5e|pclxl|postscript]\n"
    "                    [--document NAME] [--reverse] [--manual-duplex]\n"
    "                    [--driver-copies] [--nup N[,ORDER[,BORDERS]]]\n"
    "                    [--media-type NAME] [--watermark TEXT[,first][,STYLE]]\n"
    "                    --out FILE\n"
    "\n"
    "Plays the spooler's render side: a print-side driver instance of the host\n"
    "takes the printer's DEVMODE and the sample device model, and sends the\n"
    "document start, each page's graphics and the document end through the\n"
    "printer peripheral (its PJL wrapper and printer-language generator) into\n"
    "FILE. The job is written to a temporary file and renamed to FILE once it\n"
    "is complete; a job that fails leaves nothing at FILE.\n"
    "\n"
    "  --printer NAME     the printer (default \"Quarrin 4700\")\n"
    "  --in FILE          the job's DEVMODE, as written by qvhost devmode --out\n"
    "                     (default: the printer's)\n"
    "  --set FIELD=VALUE  changes a public field of the DEVMODE as devmode --set\n"
    "                     does; a number for FIELD sets the document setting of\n"
    "                     that feature id instead, to a number or a text, e.g.\n"
    "                     248=30 (repeatable); a field the driver takes otherwise\n"
    "                     (a value beyond the printer's, a field it does not\n"
    "                     use) is named in what the command reports\n"
    "  --page FILE        the pages, one drawing call a line (see below)\n"
    "  --sample           the built-in reference page: text, vectors and a\n"
    "                     600-dpi photo-like image\n"
    "  --language NAME    the printer language: pcl5e, pclxl or postscript (ps)\n"
    "                     (default: the printer's own)\n"
    "  --document NAME    the document's name, which names the job\n"
    "                     (default \"qvhost print\")\n"
    "  --out FILE         where the job goes\n"
    "  --reverse          prints the pages last page first\n"
    "  --manual-duplex    turns the printer's manual duplex on: a duplex job\n"
    "                     (--set duplex=...) the duplex unit cannot turn prints\n"
    "                     one side of every sheet, then the other side for the\n"
    "                     sheets fed again; the sample printer's unit takes\n"
    "                     its papers and turns them itself unless the job asks\n"
    "                     for the straight paper path (--set 905=1)\n"
    "  --driver-copies    the driver makes uncollated copies (--set copies=N\n"
    "                     --set collate=0) page by page itself\n"
    "  --nup N[,ORDER[,BORDERS]]\n"
    "                     N pages a sheet; ORDER 0 right then down, 1 down\n"
    "                     then right, 2 left then down, 3 down then left;\n"
    "                     BORDERS 1 draws a frame around each page\n"
    "  --media-type NAME  the paper's media type for every page, e.g.\n"
    "                     Letterhead (a duplex letterhead job is printed\n"
    "                     back to front with the pages turned)\n"
    "  --watermark TEXT[,first][,STYLE]\n"
    "                     the job's watermark: the printer's watermark of that\n"
    "                     name, else TEXT in bold grey at 45 degrees; on every\n"
    "                     page, or with \",first\" on the first page only, drawn\n"
    "                     across the page's centre with the system's font for\n"
    "                     the watermark's face in its weight and slant; STYLE\n"
    "                     (regular, bold, italic or bold-italic) sets them\n"
    "\n"
    "Page files: UTF-8 text, one call a line; a line whose first word starts\n"
    "with '#' is a comment; names of calls are read without regard to case.\n"
    "Units are points (1/72 inch) from the sheet's top left corner, x to the\n"
    "right and y downwards:\n";

}  // namespace

const char* PrintHelp() {
  static const std::string help = [] {
    std::string text = kPrintUsage;
    for (const PageCallSyntax& call : PageCalls()) {
      std::string line = std::string("  ") + call.name + " " + call.arguments;
      if (line.size() < 40) line.resize(40, ' ');
      else line += "\n" + std::string(40, ' ');
      text += line + call.summary;
      if (*call.alias != '\0') text += std::string(" (or ") + call.alias + ")";
      text += "\n";
    }
    text +=
        "A page's paper is a paper of the printer; a paper the printer lacks is\n"
        "printed on the paper that takes its place, and the command says so.\n"
        "In a job turned half a turn (--set 265=180 or 270), a portrait or\n"
        "landscape page is turned with it.\n"
        "A tab in a text advances to the next tab stop (every half inch from the\n"
        "text's start). A character no system font has a glyph for prints as its\n"
        "font's missing-glyph shape; the command names each such text and\n"
        "character on standard error and ends with exit status 6 once the job\n"
        "is printed.\n"
        "A malformed line stops the command with exit status 2 and names the line.\n";
    return text;
  }();
  return help.c_str();
}

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kFileError = 4;
constexpr int kPrintedWithSubstitutes = 6;
constexpr size_t kMaxModelFile = 64u << 20;

// The command line's texts are UTF-8: a name goes to the platform's wide
// strings and a path comes back from them unchanged.
RWWString Wide(const std::string& utf8) {
  const std::u16string wide = FromUtf8(utf8);
  return RWWString(wide.data(), wide.size());
}

std::string Narrow(const RWWString& text) { return ToUtf8(std::u16string(text.Data(), text.Length())); }

// A text of the command line as the settings model keeps its texts, in the
// ANSI code page; false when a character has no form there.
bool ModelText(const std::string& utf8, std::string& out) {
  out.clear();
  if (utf8.empty()) return true;
  const std::u16string wide = FromUtf8(utf8);
  const int units = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, &lost);
  if (bytes <= 0 || lost) return false;
  out.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, 0, wide.data(), units, out.data(), bytes, nullptr, &lost);
  return lost == FALSE;
}

// Why a file could not be written, from the C library's error number.
std::string WriteCause(int error) {
  switch (error) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file would be larger than the system allows";
    case EROFS: return "the file system is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT: return "its directory does not exist";
    case EIO: return "an input/output error";
    default: return error != 0 ? std::strerror(error) : "the write failed";
  }
}

// The spool file (or other file of the platform) whose write failed the
// job, with its place on the host and the cause; empty when no write
// failed.
std::string SpoolWriteFailure() {
  std::string name;
  int error = 0;
  if (!RWBinaryFile::LastWriteFailure(&name, &error)) return std::string();
  RWWString wide;
  ToWideString(RWCString(name.c_str()), wide);
  const std::u16string platformPath(wide.Data(), wide.Length());
  const std::string host = w32host::HostPath(platformPath.c_str());
  return "cannot write " + (host.empty() ? name : host) + ": " + WriteCause(error);
}

std::string NotInCodePage(const std::string& option, const std::string& text) {
  return option + " " + text + ": the text holds characters the printer's code page lacks";
}

// ---- The file the job is written to ----

// A channel writing into a file of the host's file system (the platform
// stand-in keeps its files in memory; the job is for the user).
class HostFileChannel : public GOutputChannel {
 public:
  explicit HostFileChannel(const RWWString& path) : GOutputChannel(path), path_(Narrow(path)) {}
  ~HostFileChannel() override {
    // A channel let go unclosed has no one to tell how its end went.
    if (GetState() == kInDocument) static_cast<void>(GOutputChannel::EndDocument());
    if (GetState() == kOpen) static_cast<void>(GOutputChannel::Close());
    CloseFile();
  }

  int16_t Open(const RWWString& documentName) override {
    if (GetState() != kClosed) return kNotAllowed;
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) return Failed();
    return GOutputChannel::Open(documentName);
  }
  int16_t Write(const uint8_t* bytes, uint32_t count, uint32_t* written) override {
    if (written != nullptr) *written = 0;
    if (GetState() != kInDocument || file_ == nullptr) return kNotAllowed;
    const size_t taken = count == 0 ? 0 : std::fwrite(bytes, 1, count, file_);
    AddBytesWritten(static_cast<uint32_t>(taken));
    if (written != nullptr) *written = static_cast<uint32_t>(taken);
    return taken == count ? kDone : Failed();
  }
  int16_t Close() override {
    const int16_t status = GOutputChannel::Close();
    if (GetState() != kClosed) return status;
    return CloseFile() ? status : kFileFailed;
  }
  int16_t Abort() override {
    const int16_t status = GOutputChannel::Abort();
    CloseFile();
    return status;
  }
  int IsReady() override { return path_.empty() ? 0 : 1; }

  // The file cannot be made, written or closed: a status of the host's own,
  // which no stage of the print path answers.
  static constexpr int16_t kFileFailed = 7401;
  // The C library's error number of the last failure of a job's file
  // (0: none since the job began).
  static int& LastError() {
    static int error = 0;
    return error;
  }

 private:
  int16_t Failed() {
    LastError() = errno;
    return kFileFailed;
  }
  bool CloseFile() {
    if (file_ == nullptr) return true;
    bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (!ok) LastError() = errno;
    if (std::fclose(file_) != 0 && ok) {
      LastError() = errno;
      ok = false;
    }
    file_ = nullptr;
    return ok;
  }

  std::string path_;
  std::FILE* file_ = nullptr;
};

// The channel source the host installs: the job's destination is a file.
GOutputChannel* OpenHostFileChannel(GDriverInstance*, const RWWString& portName, int) {
  return new HostFileChannel(portName);
}

// ---- The front end ----

// The host's print-side instance: a front end's (a pending document starts
// before the first command, whole graphics, no printer key) whose job's
// settings come from the DEVMODE and the printer's data as the driver
// object makes them.
class HostRenderInstance : public GFrontEndInstance, public GNT40DriverSettings {
 public:
  HostRenderInstance(const std::u16string& printer, const std::u16string& driver, HANDLE handle) : handle_(handle) {
    SetNames(RWWString(printer.c_str()), RWWString(driver.c_str()), RWWString(u"FILE:"));
    RefreshAppFlags();
  }
  // The job's settings, joined once from the DEVMODE and the printer's data
  // and kept for the job (the driver object's join makes a new set each
  // time it is asked).
  GAttributeComposite* GetDocumentSettings() override {
    if (StoredDocumentSettings() == nullptr) SetStoredDocumentSettings(GNT40DriverSettings::GetDocumentSettings());
    return StoredDocumentSettings();
  }
  // A new DEVMODE: the settings are joined again.
  int LoadJobDevMode(const DEVMODEW* devMode) {
    SetStoredDocumentSettings(nullptr);
    return LoadDevMode(devMode);
  }
  HANDLE GetPrinterHandle() override { return handle_; }
  // The settings' other questions are the driver object's.
  void RefreshAppFlags() override { GNT40DriverSettings::RefreshAppFlags(); }
  GAttributeComposite* CreateDefaultSettings() override { return GNT40DriverSettings::CreateDefaultSettings(); }
  RWWString GetJobStorageKeyPath() override { return GNT40DriverSettings::GetJobStorageKeyPath(); }
  GAttributeComposite* GetDevModeSettings() override { return GNT40DriverSettings::GetDevModeSettings(); }
  void Rebind(GPrinterKey* key) override { GRenderInstance::Rebind(key); }
  void Release() override { GRenderInstance::Release(); }
  void* GetRenderObject() override { return GRenderInstance::GetRenderObject(); }
  void* GetDriverObject() override { return GRenderInstance::GetDriverObject(); }

  // The watermark's drawing: a face over the system font that stands for
  // the watermark's face name in its weight (semibold and heavier print
  // bold) and slant, at its size in points at the job's resolution, its
  // glyphs turned by the watermark's angle; the text is centred on the page
  // by CreateWatermarkText.
  uint32_t CreateWatermarkFace(const GWatermarkDescription& description, GShortPoint) override {
    MPersistentObject* job = GSettingQuery::Find(GetDocumentSettings(), GFeatureIds::kDocumentSettings);
    const int32_t x = GSettingQuery::NumberOr(job, GFeatureIds::kXResolution, 600);
    const int32_t y = GSettingQuery::NumberOr(job, GFeatureIds::kYResolution, x);
    // The job keeps each face it makes until it ends: a spooled page names
    // its watermark's face in the job's font database, which lets go of
    // the faces nothing else holds each time it saves them beside a page,
    // so a face held only by spooled pages would be gone when they are
    // replayed. One face serves every page with the same watermark.
    const bool bold = description.weight >= 600, italic = description.italic != 0;
    char key[96];
    std::snprintf(key, sizeof key, "%g %d %d %g %d %d ", static_cast<double>(description.size), x, y,
                  static_cast<double>(description.angle), bold ? 1 : 0, italic ? 1 : 0);
    std::unique_ptr<HostFaceHandle>& kept = jobWatermarkFaces_[key + std::string(description.faceName.NarrowAscii().Data())];
    if (kept == nullptr)
      kept.reset(MakeHostFace(description.faceName.NarrowAscii().Data(), description.size, x, y, 0, description.angle,
                              bold, italic));
    if (kept == nullptr) {
      // No font file draws it: the job is not printed without its watermark.
      unservedWatermarkFont_ = description.faceName.NarrowAscii().Data();
      return 0;
    }
    watermarkFaces_[++lastWatermarkFace_].reset(kept->Clone());
    return lastWatermarkFace_;
  }
  void ReleaseWatermarkFace(uint32_t* face) override {
    if (face == nullptr) return;
    watermarkFaces_.erase(*face);
    *face = 0;
  }
  GCommand* CreateWatermarkCommand(RWWString text, uint32_t face, GShortPoint, const GWatermarkColour& colour,
                                   GMedia* medium, int32_t) override {
    const auto found = watermarkFaces_.find(face);
    if (found == watermarkFaces_.end() || medium == nullptr) return nullptr;
    GFontFaceHandle* drawn = found->second->Clone();
    return CreateWatermarkText(drawn, text, *medium, static_cast<int32_t>(drawn->GetAngle2().GetDegrees()), colour);
  }
  // The watermark's font when no font file could draw it; empty when none
  // was missed.
  const std::string& UnservedWatermarkFont() const { return unservedWatermarkFont_; }

 private:
  HANDLE handle_;
  // Declared first, so that it goes after the faces lent out of it.
  std::map<std::string, std::unique_ptr<HostFaceHandle>> jobWatermarkFaces_;
  std::map<uint32_t, std::unique_ptr<HostFaceHandle>> watermarkFaces_;
  uint32_t lastWatermarkFace_ = 0;
  std::string unservedWatermarkFont_;
};

// The host's own face classes, beside the print side, for the length of a
// job.
class HostFaceClassesScope {
 public:
  HostFaceClassesScope() { RegisterHostFaceClasses(); }
  ~HostFaceClassesScope() { UnregisterHostFaceClasses(); }
  HostFaceClassesScope(const HostFaceClassesScope&) = delete;
  HostFaceClassesScope& operator=(const HostFaceClassesScope&) = delete;
};

// The record the host installs for a job: its platform factory and its
// output channel (the job file); the print side adds its own services.
GUpwardServices HostPrintServices(GOSFactory* factory) {
  GUpwardServices services;
  services.factory = factory;
  services.outputChannel = &OpenHostFileChannel;
  return services;
}

// The device model and the mapping lists of the model file; false with a
// message.
bool LoadModel(const std::string& path, GDriverInstance& instance, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read the device model " + path;
    return false;
  }
  std::vector<char> bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > kMaxModelFile) {
      why = "the device model " + path + " is too large";
      return false;
    }
  }
  GPersistInStream stream(bytes.data(), bytes.size(), kBinaryStreamFormat);
  MPersistentObject* root = nullptr;
  if (RWVirtualInStream* virtualStream = stream.GetStream(); virtualStream != nullptr && virtualStream->Good())
    MPersistentObject::ReadPersistentObject(*virtualStream, root);
  if (root == nullptr) {
    why = "the device model " + path + " cannot be read";
    return false;
  }
  std::unique_ptr<MPersistentObject> owned(root);
  instance.SetDeviceModel(root->RemoveChildById(GFeatureIds::kDeviceModelRoot));
  instance.SetPaperMappings(root->RemoveChildById(GFeatureIds::kPaperMappingList));
  instance.SetSourceMappings(root->RemoveChildById(GFeatureIds::kSourceMappingList));
  MPersistentObject* capabilities = root->RemoveChildById(GFeatureIds::kDeviceCapabilityMappings);
  instance.SetCapabilityMappings(capabilities != nullptr ? capabilities
                                                         : new GResourceMappingList(GFeatureIds::kDeviceCapabilityMappings));
  if (instance.FindPrinter() == nullptr) {
    why = "the device model " + path + " has no printer";
    return false;
  }
  return true;
}

// The job's temporary directory, where the page filters spool pages, made
// in the platform's file tree when it is not there yet (a fresh state has
// no spool directory); its path on the platform, empty when there is none.
std::u16string MakeTempDirectory(GDriverInstance& instance) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return std::u16string();
  const RWWString directory = factory->GetTempDirectory(&instance);
  std::u16string path;
  for (size_t i = 0; i < directory.Length(); ++i) {
    const char16_t c = directory.Data()[i];
    if ((c == u'\\' || c == u'/') && !path.empty() && path.back() != u':') CreateDirectoryW(path.c_str(), nullptr);
    path.push_back(c);
  }
  if (!path.empty()) CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

// "ID=VALUE": a positive feature id, and a 16-bit number or else a text.
struct SettingAssignment {
  int32_t id = 0;
  bool isNumber = false;
  int16_t number = 0;
  std::string text;
};

bool ParseSettingAssignment(const std::string& assignment, SettingAssignment& out) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0 || eq > 9) return false;
  long id = 0;
  for (size_t i = 0; i < eq; ++i) {
    if (assignment[i] < '0' || assignment[i] > '9') return false;
    id = id * 10 + (assignment[i] - '0');
  }
  if (id <= 0 || id > 0x7FFFFFFF) return false;
  out.id = static_cast<int32_t>(id);
  out.text = assignment.substr(eq + 1);
  char* end = nullptr;
  const long number = std::strtol(out.text.c_str(), &end, 10);
  out.isNumber = !out.text.empty() && end != nullptr && *end == 0 && number >= -32768 && number <= 32767;
  out.number = static_cast<int16_t>(out.isNumber ? number : 0);
  return true;
}

// A setting of the document settings by id: one held anywhere in them is
// set in place (a number into a number, a text into a text); a missing one
// joins the job settings.
bool ApplySetting(GAttributeComposite* settings, const SettingAssignment& setting) {
  if (settings == nullptr) return false;
  MPersistentObject* held = GSettingQuery::Find(settings, setting.id);
  if (auto* number = dynamic_cast<GValueAttribute*>(held); number != nullptr && setting.isNumber) {
    number->SetValue(setting.number);
    return true;
  }
  if (auto* text = dynamic_cast<GStringAttribute*>(held)) {
    text->SetString(RWCString(setting.text.c_str()));
    return true;
  }
  if (held != nullptr) return false;  // of another kind
  MPersistentObject* job = GSettingQuery::Find(settings, GFeatureIds::kDocumentSettings);
  if (job == nullptr) return false;
  if (setting.isNumber) job->AddChild(new GValueAttribute(setting.number, &setting.id));
  else job->AddChild(new GStringAttribute(RWCString(setting.text.c_str()), &setting.id));
  return true;
}

// Switches the printer to the personality of the language.
bool UseLanguage(GDriverInstance& instance, const std::string& language, std::string& why) {
  RWClassID wanted = 0;
  if (language == "pcl5e") wanted = GRenderInstance::kPcl5eGenerator;
  else if (language == "pclxl") wanted = GRenderInstance::kPclXlGenerator;
  else if (language == "postscript" || language == "ps") wanted = GRenderInstance::kPostScriptGenerator;
  else {
    why = "--language is pcl5e, pclxl or postscript, not \"" + language + "\"";
    return false;
  }
  auto* printer = dynamic_cast<GPrinter*>(instance.FindPrinter());
  MPersistentObject* personalities = GSettingQuery::Find(instance.GetPrinterConfiguration(), GFeatureIds::kPdlPersonalities);
  GPeripheral* generator = nullptr;
  GSettingQuery::ForEachChild(personalities, [&](MPersistentObject* child) {
    if (child != nullptr && child->ClassId() == wanted) generator = dynamic_cast<GPeripheral*>(child);
    return generator == nullptr;
  });
  if (printer == nullptr || generator == nullptr) {
    why = "the printer does not speak " + language;
    return false;
  }
  // A copy goes in; the personality stays in the configuration.
  GCountedPtr held(generator);
  const int16_t used = wanted == GRenderInstance::kPcl5eGenerator  ? printer->UsePcl5eGenerator(generator)
                       : wanted == GRenderInstance::kPclXlGenerator ? printer->UsePclXlGenerator(generator)
                                                                    : printer->UsePostScriptGenerator(generator);
  if (used != 0) why = "the printer cannot take the " + language + " generator";
  return used == 0;
}

// Papers a page file may name that are not the printer's own: a page on
// one of them is printed on the paper that takes its place.
constexpr const char* kKnownPapers[] = {"Letter", "Legal",   "Executive", "Statement", "Tabloid", "Ledger",
                                        "Folio",  "A3",      "A4",        "A5",        "A6",      "B4",
                                        "B5",     "Com10",   "Monarch",   "DL",        "C5"};

// The job's own paper and orientation, which a page that names neither
// takes.
struct JobSheet {
  int16_t paperId = 0;
  int32_t orientation = 0;
};

// The sheet of a page: the printer's medium of that paper name at the
// job's resolution in the page's orientation (the job's paper and
// orientation where the page names none). A paper the printer lacks is
// replaced by the printer's default paper and says so; a name that is no
// paper is an error.
bool FindSheet(GRenderInstance& instance, const JobSheet& own, const std::string& paper, int orientation,
               PageSheet& sheet, std::string& why) {
  MPersistentObject* job = GSettingQuery::Find(instance.GetDocumentSettings(), GFeatureIds::kDocumentSettings);
  const int32_t x = GSettingQuery::NumberOr(job, GFeatureIds::kXResolution, 600);
  const int32_t y = GSettingQuery::NumberOr(job, GFeatureIds::kYResolution, x);
  // A page that names portrait or landscape in a job turned half a turn
  // (the Basics page's "Rotate by 180 degrees") stays turned, as the
  // driver keeps a rotated orientation when an application's DEVMODE asks
  // for portrait or landscape.
  const int32_t halfTurn = own.orientation == 180 || own.orientation == 270 ? 180 : 0;
  sheet.orientation = orientation == 1 ? halfTurn : orientation == 2 ? 90 + halfTurn : own.orientation;
  sheet.paperId = own.paperId;
  GMediaPool* pool = instance.GetMediaPool();
  if (!paper.empty()) {
    int16_t found = 0;
    std::string own;
    GSettingQuery::ForEachChild(pool, [&](MPersistentObject* child) {
      auto* medium = dynamic_cast<GMedia*>(child);
      const RWCString& name = medium != nullptr ? medium->GetPaperName() : RWCString();
      if (medium != nullptr && medium->GetPaperId() < GPaperIds::kFirstCustomPaper &&
          strcasecmp(paper.c_str(), name.Data()) == 0) {
        found = medium->GetPaperId();
        own = name.Data();
      }
      return found == 0;
    });
    if (found != 0) {
      sheet.paperId = found;
    } else if (std::any_of(std::begin(kKnownPapers), std::end(kKnownPapers),
                           [&](const char* name) { return strcasecmp(paper.c_str(), name) == 0; })) {
      sheet.paperId = instance.GetDefaultPaperId();
      GMedia* substitute = pool != nullptr ? pool->FindMedia(sheet.paperId, sheet.orientation, x, y) : nullptr;
      sheet.notice = "the printer has no " + paper + " paper; the page is printed on " +
                     (substitute != nullptr ? std::string(substitute->GetPaperName().Data()) : std::string("its default paper"));
    } else {
      why = "\"" + paper + "\" is no paper";
      return false;
    }
  }
  GMedia* medium = pool != nullptr ? pool->FindMedia(sheet.paperId, sheet.orientation, x, y) : nullptr;
  if (medium != nullptr) {
    sheet.originX = medium->GetImageableOrigin()->x;
    sheet.originY = medium->GetImageableOrigin()->y;
  }
  return true;
}

// The page file's reading at the job's resolution, on the job's sheets.
PageDescriptionOptions PageOptions(GRenderInstance& instance) {
  PageDescriptionOptions options;
  MPersistentObject* job = GSettingQuery::Find(instance.GetDocumentSettings(), GFeatureIds::kDocumentSettings);
  options.xResolution = GSettingQuery::NumberOr(job, GFeatureIds::kXResolution, 600);
  options.yResolution = GSettingQuery::NumberOr(job, GFeatureIds::kYResolution, options.xResolution);
  // The job's own paper and orientation, read once: a page that names
  // neither takes these, not those of a page before it.
  JobSheet own;
  own.paperId = static_cast<int16_t>(GSettingQuery::NumberOr(job, GFeatureIds::kPaperSize, instance.GetDefaultPaperId()));
  own.orientation = GSettingQuery::NumberOr(job, GFeatureIds::kOrientation, 0);
  options.sheet = [&instance, own](const std::string& paper, int orientation, PageSheet& sheet, std::string& reason) {
    return FindSheet(instance, own, paper, orientation, sheet, reason);
  };
  return options;
}

bool Readable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// The pages of a job through the print job, one at a time, each on its own
// paper and orientation.
class JobRun {
 public:
  explicit JobRun(GPrintJob& job) : job_(job) {}

  // Sends a page; false once the print path has failed (the job's status).
  bool Page(const DescribedPage& page) {
    if (job_.Status() != 0) return false;
    const int16_t status = SendPage(page);
    notices_.push_back(page.sheet.notice);
    return status == 0;
  }

  // What the printer put in place of each page's paper ("" for none).
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  int16_t SendPage(const DescribedPage& page) {
    GPageRequest request;
    request.paperId = page.sheet.paperId;
    request.orientation = page.sheet.orientation;
    int16_t status = job_.BeginPage(request);
    for (const GCountedPtr& graphic : page.graphics) {
      auto* command = dynamic_cast<GCommand*>(graphic.Pointee());
      if (command != nullptr && (status = job_.Draw(command)) != 0) return status;
    }
    return status != 0 ? status : job_.EndPage();
  }

  GPrintJob& job_;
  std::vector<std::string> notices_;
};

// The layout of several pages a sheet ("N[,ORDER[,BORDERS]]") as the
// document settings' NUpLayout; false when the text is not three numbers
// at most.
bool ApplyNupLayout(GAttributeComposite* settings, const std::string& text) {
  int values[3] = {1, 0, 0};
  std::istringstream in(text);
  std::string field;
  int count = 0;
  while (std::getline(in, field, ',')) {
    if (count == 3 || field.empty() || field.size() > 5 || field.find_first_not_of("0123456789") != std::string::npos)
      return false;
    values[count++] = std::stoi(field);
  }
  MPersistentObject* job = GSettingQuery::Find(settings, GFeatureIds::kDocumentSettings);
  if (count == 0 || job == nullptr) return false;
  const int32_t layoutId = GFeatureIds::kNUpLayout;
  auto* layout = new GAttributeComposite(&layoutId);
  const int32_t ids[3] = {GFeatureIds::kNUpChoice, GFeatureIds::kNUpPageOrderChoice, GFeatureIds::kNUpBordersChoice};
  for (int i = 0; i < 3; ++i) layout->AddChild(new GValueAttribute(static_cast<int16_t>(values[i]), &ids[i]));
  delete job->RemoveChildById(layoutId);
  job->AddChild(layout);
  return true;
}

// The media type name of every page: the job's options (where the pages'
// media take their type from), for the first page and the rest.
bool ApplyMediaType(GAttributeComposite* settings, const std::string& name) {
  MPersistentObject* options = GSettingQuery::Find(settings, GFeatureIds::kDocumentSettings2);
  if (options == nullptr || name.empty()) return false;
  for (int32_t id : {GFeatureIds::kMediaType, GFeatureIds::kMediaTypeRest}) {
    delete options->RemoveChildById(id);
    options->AddChild(new GStringAttribute(RWCString(name.c_str()), &id));
  }
  return true;
}

// The parts of "TEXT[,first][,STYLE]": the name, whether the watermark is on
// the first page only, and the style bits (1 bold, 2 italic; -1 for the
// record's own). False when the parts after the name are not so.
bool ParseWatermark(const std::vector<std::string>& parts, bool& first, int16_t& style) {
  first = false;
  style = -1;
  bool wellFormed = parts.size() <= 3;
  const std::pair<const char*, int16_t> styles[] = {{"regular", 0}, {"bold", 1}, {"italic", 2}, {"bold-italic", 3}};
  for (size_t i = 1; i < parts.size() && wellFormed; ++i) {
    if (parts[i] == "first" && !first && style < 0) {
      first = true;
      continue;
    }
    wellFormed = false;
    for (const auto& [word, bits] : styles)
      if (parts[i] == word && style < 0) style = bits, wellFormed = true;
  }
  return wellFormed;
}

// The child of the given id of a group of the settings, added empty where
// it is missing.
MPersistentObject* GroupOf(MPersistentObject* parent, const int32_t& id) {
  MPersistentObject* group = GSettingQuery::Find(parent, id);
  if (group == nullptr) {
    group = new GAttributeComposite(&id);
    parent->AddChild(group);
  }
  return group;
}

// The record of the watermark pool of that name; one added that prints the
// name in bold 72-point Arial at 45 degrees in grey where there is none.
MPersistentObject* WatermarkRecord(GAttributeComposite* settings, const std::string& name) {
  using namespace GFeatureIds;
  MPersistentObject* pool = GroupOf(GroupOf(settings, kDriverPreferences), kWatermarkPool);
  MPersistentObject* known = nullptr;
  GSettingQuery::ForEachChild(pool, [&](MPersistentObject* record) {
    RWCString recordName;
    if (GSettingQuery::TextAt(record, kWatermarkName, &recordName) &&
        std::string(recordName.Data(), recordName.Length()) == name)
      known = record;
    return known == nullptr;
  });
  if (known != nullptr) return known;
  auto* record = new GAttributeComposite(&kWatermarkEntry);
  record->AddChild(new GStringAttribute(RWCString(name.c_str()), &kWatermarkName));
  record->AddChild(new GStringAttribute(RWCString(name.c_str()), &kWatermarkText));
  record->AddChild(new GStringAttribute(RWCString("Arial"), &kWMFont));
  const std::pair<int32_t, int16_t> values[] = {
      {kWMFontCharSet, 0}, {kWMFontStyle, 1}, {kWMIgnoredValue, 0}, {kWMFontSize, 72}, {kWMFontWidth, 0},
      {kWMFontEscapement, 0}, {kWMCustomAngle, 45}, {kWMExtraValueFirst, 0}, {kWMExtraValueSecond, 0},
      {kWMShadeLevel, 160}, {kWMRed, 255}, {kWMGreen, 255}, {kWMBlue, 255}};
  for (const auto& [id, value] : values) record->AddChild(new GValueAttribute(value, &id));
  pool->AddChild(record);
  return record;
}

// The job's watermark: "TEXT[,first][,STYLE]" selects the record of that
// name from the printer's watermark pool, or adds one that prints the text
// in bold 72-point Arial at 45 degrees in grey; on every page, or on the
// first only; STYLE (regular, bold, italic or bold-italic) sets the style
// the job prints it in. False with a message when the text is malformed.
bool ApplyWatermark(GAttributeComposite* settings, const std::string& text, std::string& why) {
  using namespace GFeatureIds;
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  std::string name;
  if (!ModelText(parts[0], name)) {
    why = NotInCodePage("--watermark", text);
    return false;
  }
  bool first = false;
  int16_t style = -1;
  const bool wellFormed = ParseWatermark(parts, first, style);
  MPersistentObject* options = GSettingQuery::Find(settings, kDocumentSettings2);
  if (name.empty() || name.size() > 63 || !wellFormed || options == nullptr) {
    why = "--watermark " + text +
          ": the watermark is TEXT[,first][,STYLE] (up to 63 characters; STYLE regular, bold, italic or "
          "bold-italic)";
    return false;
  }
  MPersistentObject* known = WatermarkRecord(settings, name);
  if (auto* composite = dynamic_cast<GAttributeComposite*>(known); composite != nullptr && style >= 0) {
    delete composite->RemoveChildById(kWMFontStyle);
    composite->AddChild(new GValueAttribute(style, &kWMFontStyle));
  }
  auto* group = new GAttributeComposite(&kWatermarks);
  group->AddChild(new GValueAttribute(static_cast<int16_t>(first ? 1 : 0), &kWMFirstPageOnly));
  group->AddChild(new GValueAttribute(0, &kWatermarkSource));
  group->AddChild(new GStringAttribute(RWCString(name.c_str()), &kSelectedWatermark));
  delete options->RemoveChildById(kWatermarks);
  options->AddChild(group);
  return true;
}

// Sets a failed command's status and message: false, for the step to
// return.
bool Refuse(PrintStatus& result, int status, const std::string& message) {
  result.status = status;
  result.message = message;
  return false;
}

// What the request's texts ask for, read before anything is set up: its
// --set assignments and its media type in the model's code page. False
// with the refusal in result when the request cannot be printed.
bool ReadRequest(const PrintRequest& request, std::vector<SettingAssignment>& assignments, std::string& mediaType,
                 PrintStatus& result) {
  if (request.out.empty()) return Refuse(result, kUsage, "print needs --out FILE");
  if (request.sample && !request.pageFile.empty())
    return Refuse(result, kUsage, "--page and --sample exclude each other");
  if (!request.sample && request.pageFile.empty()) return Refuse(result, kUsage, "print needs --page FILE or --sample");
  for (const std::string& assignment : request.settings) {
    SettingAssignment setting;
    if (!ParseSettingAssignment(assignment, setting))
      return Refuse(result, kUsage, "--set " + assignment + ": a setting is FEATURE=VALUE with a feature id");
    std::string text;
    if (!setting.isNumber && !ModelText(setting.text, text))
      return Refuse(result, kUsage, NotInCodePage("--set", assignment));
    if (!setting.isNumber) setting.text = text;
    assignments.push_back(setting);
  }
  if (!ModelText(request.mediaType, mediaType))
    return Refuse(result, kUsage, NotInCodePage("--media-type", request.mediaType));
  return true;
}

// The job's settings from the request's DEVMODE, its --set assignments and
// its page filters' options.
bool SetUpDocumentSettings(const PrintRequest& request, const std::vector<SettingAssignment>& assignments,
                           HostRenderInstance& instance, PrintStatus& result) {
  if (instance.LoadJobDevMode(request.devMode.empty() ? nullptr
                                                   : reinterpret_cast<const DEVMODEW*>(request.devMode.data())) == 0)
    return Refuse(result, kFailed, "the printer's settings cannot be made from the DEVMODE");
  GAttributeComposite* settings = instance.GetDocumentSettings();
  for (size_t i = 0; i < assignments.size(); ++i) {
    if (!ApplySetting(settings, assignments[i]))
      return Refuse(result, kUsage, "--set " + request.settings[i] + ": the setting " +
                                        std::to_string(assignments[i].id) + " is of another kind");
  }
  // The page filters' settings.
  std::vector<SettingAssignment> filters;
  if (request.reverse) filters.push_back({GFeatureIds::kPageOrder, true, 1, "1"});
  if (request.driverCopies) filters.push_back({GFeatureIds::kCopyQualifierIndex, true, 1, "1"});
  // A paper's media type may ask for another page order (letterhead in
  // duplex is printed back to front): the job says its own, front to back.
  if (!request.mediaType.empty() && !request.reverse) filters.push_back({GFeatureIds::kPageOrder, true, 0, "0"});
  for (const SettingAssignment& setting : filters) ApplySetting(settings, setting);
  if (!request.nup.empty() && !ApplyNupLayout(settings, request.nup))
    return Refuse(result, kUsage, "--nup " + request.nup + ": the layout is N[,ORDER[,BORDERS]]");
  return true;
}

// The request's options that the driver's settings do not carry as they
// are: the watermark, the media type, manual duplex and the language.
bool ApplyJobOptions(const PrintRequest& request, const std::string& mediaType, HostRenderInstance& instance,
                     PrintStatus& result) {
  GAttributeComposite* settings = instance.GetDocumentSettings();
  std::string why;
  if (!request.watermark.empty() && !ApplyWatermark(settings, request.watermark, why))
    return Refuse(result, kUsage, why);
  if (!mediaType.empty() && !ApplyMediaType(settings, mediaType))
    return Refuse(result, kUsage, "--media-type " + request.mediaType + ": the printer's settings take no media type");
  if (request.manualDuplex) {
    // Manual duplex decided by the output bin (mode 3), as the user sets it
    // among the installed options.
    auto* mode = dynamic_cast<GValueAttribute*>(GSettingQuery::Find(instance.GetPrinterConfiguration(), GFeatureIds::kManualDuplex));
    if (mode == nullptr) return Refuse(result, kUsage, "the printer has no manual duplex");
    mode->SetValue(3);
  }
  if (!request.language.empty() && !UseLanguage(instance, request.language, why)) return Refuse(result, kUsage, why);
  return true;
}

// The pages before anything goes out: the sample's, or the page file read
// once to check every line (a page file that does not parse stops the job
// with a message that names the line, and no page of it printed), noting
// the characters it finds no glyph for in substitutions.
bool CheckPages(const PrintRequest& request, const PageDescriptionOptions& options, std::vector<DescribedPage>& sample,
                const std::shared_ptr<std::vector<std::string>>& substitutions, PrintStatus& result) {
  if (request.sample) {
    sample = SamplePages(options);
    return true;
  }
  if (!Readable(request.pageFile)) return Refuse(result, kFileError, "cannot read " + request.pageFile);
  PageDescriptionOptions checking = options;
  checking.checkOnly = true;
  checking.substitutions = substitutions;
  std::string why;
  if (!StreamPageDescriptionFile(request.pageFile, checking, PageSink(), why)) return Refuse(result, kUsage, why);
  return true;
}

// Sends the pages through the job: the sample's, or the page file's read
// again page by page, each page let go of once it is sent, so that a long
// document holds one page at a time. False with why when the page file
// changed since it was checked or an image's pixels are damaged where its
// header is whole.
bool SendPages(const PrintRequest& request, const PageDescriptionOptions& options,
               const std::vector<DescribedPage>& sample, GPrintJob& job, JobRun& run, std::string& why) {
  if (request.sample) {
    for (const DescribedPage& page : sample)
      if (!run.Page(page)) break;
    return true;
  }
  // The rows of a page's streamed images are decoded as the page goes out:
  // damage found in them (or in what the page left unread) drops the job,
  // as damage found while the page was read would.
  std::string damage;
  const auto print = [&](DescribedPage& page) {
    if (!run.Page(page)) return false;
    for (const StreamedImage& image : page.streamed) {
      std::string reason;
      if (!image.rows->Verify(&reason)) {
        damage = request.pageFile + ": line " + std::to_string(image.line) + ": image: " + reason;
        return false;
      }
    }
    return true;
  };
  const bool read = StreamPageDescriptionFile(request.pageFile, options, print, why) || job.Status() != 0;
  if (!damage.empty()) {
    why = damage;
    return false;
  }
  return read;
}

// Why the print path failed a job that ended with the status: a file error
// where the job's file or a spool file could not be written, with its
// cause.
bool RefuseFailedJob(const PrintRequest& request, int16_t status, HostRenderInstance& instance, PrintStatus& result) {
  if (status == HostFileChannel::kFileFailed)
    return Refuse(result, kFileError, "cannot write " + request.out + ": " + WriteCause(HostFileChannel::LastError()));
  std::string what = "the print path failed the job with status " + std::to_string(status);
  if (status == GStatusNoOutputChannel) what += ": no output channel could be had for it";
  if (status == GStatusSpooledPageLost || status == GStatusSpooledFontsLost) {
    const uint32_t page = instance.GetLostPage();
    const std::string named = page != 0 ? "page " + std::to_string(page) : std::string("a page");
    what += ": " + (status == GStatusSpooledPageLost
                        ? named + " did not come back from the file it was spooled to"
                        : "the fonts of " + named + " did not come back from the file they were spooled to");
  }
  // A spool file that could not be written (a full disk, say) is what
  // failed the job, whatever stage met it: a file error, which says which
  // file and why.
  if (const std::string failure = SpoolWriteFailure(); !failure.empty())
    return Refuse(result, kFileError, what + ": " + failure);
  return Refuse(result, kFailed, what);
}

// Ends the job and puts its file at --out; a job that failed leaves
// nothing there.
bool FinishJob(const PrintRequest& request, const std::string& temporary, GPrintJob& job,
               HostRenderInstance& instance, PrintStatus& result) {
  const int16_t status = job.End();
  if (status != 0 || instance.GetJobStatus() != 0) {
    std::remove(temporary.c_str());
    return RefuseFailedJob(request, status, instance, result);
  }
  if (!instance.UnservedWatermarkFont().empty()) {
    std::remove(temporary.c_str());
    return Refuse(result, kFailed, "the watermark cannot be printed: no system font file draws \"" +
                                       instance.UnservedWatermarkFont() + "\"");
  }
  if (std::rename(temporary.c_str(), request.out.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return Refuse(result, kFileError, "cannot write " + request.out + ": " + WriteCause(error));
  }
  return true;
}

// What a printed job reports: each page's substituted paper, the count of
// pages, and the characters printed as the missing glyph.
void ReportJob(const PrintRequest& request, const std::vector<std::string>& notices,
               const std::vector<std::string>& substitutions, PrintStatus& result) {
  std::ostringstream report;
  for (size_t i = 0; i < notices.size(); ++i)
    if (!notices[i].empty()) report << "Page " << i + 1 << ": " << notices[i] << "\n";
  report << "Printed " << notices.size() << (notices.size() == 1 ? " page" : " pages") << " to " << request.out << "\n";
  if (std::getenv("QVHOST_IMAGE_ROWS") != nullptr) {
    // For the tests and the measurements: how many decoded rows the
    // streamed images held at most, how many were decoded whole, how often
    // their rows were decoded from the top, and the most bytes of rows kept
    // for images drawn again.
    const GBitmapImp::StreamCounts counts = GBitmapImp::GetStreamCounts();
    report << "Streamed image rows held at most: " << counts.mostBandRows << "; images decoded whole: "
           << counts.wholeDecodes << "; streamed decodings: " << PngRowSource::Decodings()
           << "; bytes of kept rows at most: " << counts.mostKeptBytes << "\n";
  }
  result.report = report.str();
  if (!substitutions.empty()) {
    result.status = kPrintedWithSubstitutes;
    for (const std::string& note : substitutions)
      result.message += (result.message.empty() ? "" : "\n") + request.pageFile + ": " + note;
  }
}

}  // namespace

bool IsSettingAssignment(const std::string& assignment) {
  SettingAssignment setting;
  return ParseSettingAssignment(assignment, setting);
}

PrintStatus Print(const PrintRequest& request) {
  PrintStatus result;
  std::vector<SettingAssignment> assignments;
  std::string mediaType;
  if (!ReadRequest(request, assignments, mediaType, result)) return result;

  // The host links its own copy of the print-side libraries, which are
  // not the module's: it composes the print side as the module does.
  GNT40OSFactory factory;
  GPrintSide::Scope printSide(HostPrintServices(&factory));
  HostFaceClassesScope faces;
  HostRenderInstance instance(request.printerName, request.driverName, request.printer);
  std::string why;
  if (!LoadModel(request.modelFile, instance, why)) {
    Refuse(result, kFileError, why);
    return result;
  }
  const std::u16string spoolDirectory = MakeTempDirectory(instance);
  if (!SetUpDocumentSettings(request, assignments, instance, result)) return result;
  // The installed options of the settings are the device's.
  instance.ApplyDocumentSettings(nullptr);
  if (!ApplyJobOptions(request, mediaType, instance, result)) return result;

  // The page file is read twice: once to check it, then page by page as
  // the job goes out.
  PageDescriptionOptions options = PageOptions(instance);
  // The check counts how often each image is drawn: the printing pass keeps
  // the rows of an image drawn again instead of decoding them for each.
  options.imageDraws = std::make_shared<std::map<std::string, size_t>>();
  std::vector<DescribedPage> sample;
  // The characters the check finds no glyph for, printed as the missing-
  // glyph shape and named when the job is done.
  const auto substitutions = std::make_shared<std::vector<std::string>>();
  if (!CheckPages(request, options, sample, substitutions, result)) return result;

  // The job goes to a temporary file beside the output, renamed at the end.
  const std::string temporary = request.out + ".part";
  // The page filters name their files after the process.
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%x-", static_cast<unsigned>(GetCurrentProcessId()));
  const JobLeftovers::Job leftovers(temporary,
                                    spoolDirectory.empty() ? std::string() : w32host::HostPath(spoolDirectory.c_str()),
                                    prefix);
  RWBinaryFile::ForgetWriteFailure();
  HostFileChannel::LastError() = 0;
  GPrintJob job(instance);
  static_cast<void>(job.Begin(Wide(request.document), Wide(temporary)));
  JobRun run(job);
  if (!SendPages(request, options, sample, job, run, why)) {
    // The job is dropped.
    static_cast<void>(job.Abort());
    std::remove(temporary.c_str());
    Refuse(result, kUsage, why);
    return result;
  }
  if (!FinishJob(request, temporary, job, instance, result)) return result;
  ReportJob(request, run.notices(), *substitutions, result);
  return result;
}

}  // namespace qvhost
