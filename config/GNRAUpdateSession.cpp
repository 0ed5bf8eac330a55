/*
 * Runs one auto-configuration in two passes over a fixed handler table. Run finds the
 * AutoConfiguration composite, and pass 0 sends it and its children to handlers that write
 * placeholder values into the printer's data. WakeAgent then raises the update request and sends
 * the agent its requests. Pass 1 sends the same attributes through again, so that each handler
 * reads its values back and updates the configuration. All handlers share the printer handle
 * opened in the constructor and the configuration pointer, which is set only while Run executes.
 * Index ranges and counts taken from the configuration or the agent are capped before any loop
 * uses them.
 */
#include "config/GNRAUpdateSession.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "config/GNRAAgentLink.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GRangeAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "rw/RWShortList.h"
#include "win32/Registry.h"
#include "win32/Spooler.h"

using namespace GFeatureIds;

namespace {

// Written to the AutoConfigurationState flag at the end of the model handler's pass 1: done for a
// kDone result, failed for any other result.
constexpr int16_t kStateDone = 2;
constexpr int16_t kStateFailed = 1;
// The mailbox option of an output accessory, whose bins of types 4-19 are
// named by the printer.
constexpr int16_t kMailboxOption = 2;
// The agent's code for a hard disk among the storage media.
constexpr DWORD kHardDisk = 3;

// Access asked for the printer: the session writes printer data.
constexpr DWORD kSessionAccess = PRINTER_ALL_ACCESS;

// Widens each ASCII character of std::to_string into UTF-16, so -12 gives u"-12".
std::u16string Number(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// "<prefix><i><suffix>", the name of one value of an indexed family.
std::u16string Indexed(const char16_t* prefix, int32_t index, const char16_t* suffix) {
  // For example, Indexed(u"MEDIA", 3, u"-NAME") gives u"MEDIA3-NAME".
  return prefix + Number(index) + suffix;
}

// "PHD<i>-OPTION<j><suffix>".
std::u16string OptionValue(int32_t device, DWORD option, const char16_t* suffix) {
  // For example, device 2, option 5 and suffix u"-DESCRIPTION" give u"PHD2-OPTION5-DESCRIPTION".
  return u"PHD" + Number(device) + u"-OPTION" + Number(option) + suffix;
}

// An answer that still equals the text placeholder was not replaced by the agent.
bool IsPlaceholder(const std::u16string& text) { return text == GNRAUpdateSession::kTextPlaceholder; }

RWCString Narrow(const std::u16string& text) {
  RWCString narrow;
  ToNarrowString(RWWString(text.data(), text.size()), narrow);
  return narrow;
}

// A name the printer reports for the user to read: the characters the code
// page lacks are marked '?', the rest kept.
RWCString ShownName(const std::u16string& text) {
  RWCString narrow;
  ToNarrowStringReplacing(RWWString(text.data(), text.size()), narrow);
  return narrow;
}

// Saturates instead of wrapping: 40000 gives 32767 and -40000 gives -32768.
int16_t Clamp16(int64_t value) {
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

void SetFlag(MPersistentObject* attribute, int16_t value) {
  // An attribute of any other class is left unchanged, so a handler bound to an unexpected type
  // writes nothing.
  if (auto* flag = dynamic_cast<GValueAttribute*>(attribute)) flag->SetValue(value);
}

// The children of a composite, taken before any handler runs.
std::vector<MPersistentObject*> ChildrenOf(MPersistentObject* composite) {
  std::vector<MPersistentObject*> children;
  if (composite == nullptr) return children;
  std::unique_ptr<MPersistentIterator> it(composite->CreateIterator());
  // Null entries are skipped; the unique_ptr deletes the iterator on return.
  while (it && it->Advance())
    if (it->Current() != nullptr) children.push_back(it->Current());
  return children;
}

bool EqualIgnoringCase(const RWCString& a, const RWCString& b) { return a.Compare(b, 1) == 0; }

bool ContainsIgnoringCase(const RWCString& text, const RWCString& part) {
  return text.FindPattern(part.Data(), part.Length(), 0, 1) != RW_NPOS;
}

}  // namespace

// HandleObject scans these rows from top to bottom, and a row matches only when both the feature
// id and the class id agree. Only HandleModelName recurses through HandleChildren, so the other
// rows are reached only as children of the AutoConfiguration composite.
const GNRAUpdateSession::Row GNRAUpdateSession::kHandlers[] = {
    {kAutoConfiguration, GAttributeCompositeClassId, &GNRAUpdateSession::HandleModelName},
    {kDriverWorkSpaceSetting, GRangeAttributeClassId, &GNRAUpdateSession::HandleAvailableMemory},
    {kDiscoveredDuplexUnit, GValueAttributeClassId, &GNRAUpdateSession::HandleDuplexPath},
    {kDiscoveredMemory, GValueAttributeClassId, &GNRAUpdateSession::HandleMemorySize},
    {kDiscoveredPlurexMode, GValueAttributeClassId, &GNRAUpdateSession::HandlePluxMode},
    {kTray1Capacity, GValueAttributeClassId, &GNRAUpdateSession::HandleTray1Capacity},
    {kPaperHandlingDevices, GAttributeCompositeClassId, &GNRAUpdateSession::HandlePaperHandlingDevices},
    {kDiscoveredMediaNames, GAttributeCompositeClassId, &GNRAUpdateSession::HandleMediaNames},
    {kDiscoveredHardDisk, GValueAttributeClassId, &GNRAUpdateSession::HandleDiskStorage},
    {kJobRetentionAvailable, GValueAttributeClassId, &GNRAUpdateSession::HandleHeldJobs},
    {kDiscoveredScanner, GValueAttributeClassId, &GNRAUpdateSession::HandleScannerSource},
    {kDeviceOptions, GAttributeCompositeClassId, &GNRAUpdateSession::HandleDeviceOptions},
};

// ---- Construction ----

GNRAUpdateSession::GNRAUpdateSession(GProvider* provider, GNRAAgentLink* agent, const RWCString& registeredName,
                                     GDriverInstance* instance, const RWWString& portName)
    : GProviderSession(provider, instance, portName), agent_(agent), registeredName_(registeredName) {
  // Without an instance or a printer name, printer_ stays null and every printer-data helper
  // returns 0.
  if (instance != nullptr) printerName_ = instance->GetPrinterName();
  if (!printerName_.IsEmpty()) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, kSessionAccess};
    HANDLE printer = nullptr;
    // When the open fails, printer_ stays null, and the destructor closes only a handle that was
    // actually opened.
    if (OpenPrinterW(printerName_.Data(), &printer, &defaults)) printer_ = printer;
  }
  // Called even when no handle was opened; the writes then fail and the result is dropped here.
  AnnounceToAgent();
}

GNRAUpdateSession::~GNRAUpdateSession() {
  if (printer_ != nullptr) ClosePrinter(printer_);
}

// The reported model comes from MODEL_NAME in AnnounceToAgent; an empty narrow name counts as no
// model.
int GNRAUpdateSession::HasModelName() { return GetReportedModel().IsEmpty() ? 0 : 1; }

int GNRAUpdateSession::AnnounceToAgent() {
  const int named = WriteString(u"RegistryAgentName", u"QVNRA");
  // Both writes run before their results are combined, so the request is still cleared when the
  // name write fails.
  const int cleared = SetUpdateRequest(0);
  std::u16string model;
  // When MODEL_NAME cannot be read, the reported model is left as it was.
  if (ReadString(u"MODEL_NAME", &model)) SetReportedModel(Narrow(model));
  return named && cleared ? 1 : 0;
}

// ---- Printer data ----

int GNRAUpdateSession::ReadDword(const std::u16string& name, DWORD* value) {
  if (printer_ == nullptr) return 0;
  // Only four bytes fit, so a longer value makes GetPrinterDataW fail and the read returns 0.
  BYTE bytes[4] = {0, 0, 0, 0};
  DWORD type = REG_NONE;
  DWORD needed = 0;
  if (GetPrinterDataW(printer_, name.c_str(), &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS) return 0;
  if (type != REG_DWORD) return 0;
  *value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
           static_cast<DWORD>(bytes[3]) << 24;
  return 1;
}

int GNRAUpdateSession::ReadBinary(const std::u16string& name, std::vector<BYTE>* bytes) {
  if (printer_ == nullptr) return 0;
  DWORD type = REG_NONE;
  DWORD needed = 0;
  // This first call passes no buffer and only asks for the size; ERROR_MORE_DATA is the usual
  // status when the value holds data.
  const DWORD status = GetPrinterDataW(printer_, name.c_str(), &type, nullptr, 0, &needed);
  if ((status != ERROR_SUCCESS && status != ERROR_MORE_DATA) || type != REG_BINARY) return 0;
  // An answer larger than any the agent gives is damage, not an answer.
  if (needed > kMaxAnswerBytes) return 0;
  std::vector<BYTE> data(needed);
  DWORD read = 0;
  // A zero-length value skips the second read and yields an empty vector; this is how the empty
  // device-memory request reads back.
  if (needed != 0 && GetPrinterDataW(printer_, name.c_str(), &type, data.data(), needed, &read) != ERROR_SUCCESS)
    return 0;
  // The type is checked again because the value may change between the two calls; only the bytes
  // actually delivered are kept.
  if (type != REG_BINARY || read > needed) return 0;
  data.resize(read);
  *bytes = std::move(data);
  return 1;
}

int GNRAUpdateSession::ReadString(const std::u16string& name, std::u16string* text) {
  if (printer_ == nullptr) return 0;
  DWORD type = REG_NONE;
  DWORD needed = 0;
  const DWORD status = GetPrinterDataW(printer_, name.c_str(), &type, nullptr, 0, &needed);
  // A value of zero bytes is treated as unreadable, not as an empty text.
  if (needed == 0 || (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) || type != REG_SZ) return 0;
  if (needed > kMaxAnswerBytes) return 0;
  // Room for every whole character and a terminator, whether or not the
  // answer carries one.
  const DWORD size = (needed & ~DWORD{1}) + 2;
  std::vector<BYTE> data(size, 0);
  DWORD read = 0;
  if (GetPrinterDataW(printer_, name.c_str(), &type, data.data(), size, &read) != ERROR_SUCCESS) return 0;
  if (type != REG_SZ) return 0;
  if (read > size) read = size;
  std::u16string out;
  // Decodes little-endian pairs and stops at the first zero unit; a trailing odd byte is dropped.
  for (DWORD i = 0; i + 1 < read; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    out.push_back(c);
  }
  *text = std::move(out);
  return 1;
}

int GNRAUpdateSession::WriteDword(const std::u16string& name, DWORD value) {
  if (printer_ == nullptr) return 0;
  // Little-endian, the same byte order ReadDword decodes.
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return SetPrinterDataW(printer_, name.c_str(), REG_DWORD, bytes, 4) == ERROR_SUCCESS ? 1 : 0;
}

int GNRAUpdateSession::WriteString(const std::u16string& name, const std::u16string& text) {
  if (printer_ == nullptr) return 0;
  // The characters only, without a terminator.
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  // The text placeholder u" " is therefore stored as two bytes, and ReadString reads it back as u"
  // " because it adds its own terminator room.
  return SetPrinterDataW(printer_, name.c_str(), REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) ==
                 ERROR_SUCCESS
             ? 1
             : 0;
}

int GNRAUpdateSession::WriteBinary(const std::u16string& name, const std::vector<BYTE>& bytes) {
  if (printer_ == nullptr) return 0;
  return SetPrinterDataW(printer_, name.c_str(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
                 ERROR_SUCCESS
             ? 1
             : 0;
}

// 1 asks the agent for an update; 0 clears the request.
int GNRAUpdateSession::SetUpdateRequest(DWORD value) { return WriteDword(u"QvrdbUpdateRequest", value); }

// ---- The run ----

int GNRAUpdateSession::WakeAgent() {
  int woken = 0;
  // The agent requests are sent only after the update request is stored, and request 1 is skipped
  // when request 6 fails.
  if (SetUpdateRequest(1) && agent_ != nullptr)
    woken = agent_->SendAgentRequest(6) && agent_->SendAgentRequest(1) ? 1 : 0;
  // Clearing on failure keeps a raised request from being left in the printer data.
  if (!woken) SetUpdateRequest(0);
  // Runs after success and failure alike.
  if (agent_ != nullptr) agent_->ForgetAgent();
  return woken;
}

int16_t GNRAUpdateSession::Run(MPersistentObject* configuration, int checkModel) {
  // configuration_ is valid only inside Run; outside it, FindInConfiguration returns null.
  configuration_ = configuration;
  checkModel_ = checkModel;
  // With no configuration or no AutoConfiguration attribute, Run returns kMissing and the agent is
  // never woken.
  int16_t result = kMissing;
  MPersistentObject* autoConfiguration =
      configuration != nullptr ? configuration->FindById(kAutoConfiguration) : nullptr;
  if (autoConfiguration != nullptr) {
    // In pass 0, kDone and kNoHandler let the run go on; any other code, such as kMissing from a
    // failed write, ends it before the agent is woken.
    const int16_t requested = HandleObject(autoConfiguration, 0);
    if (requested != kDone && requested != kNoHandler) {
      result = requested;
    } else if (!WakeAgent()) {
      result = kAgentDidNotAnswer;
    } else {
      // Pass 1 reads the answers, and its result becomes Run's result.
      result = HandleObject(autoConfiguration, 1);
    }
  }
  configuration_ = nullptr;
  return result;
}

int16_t GNRAUpdateSession::HandleObject(MPersistentObject* attribute, int pass) {
  if (attribute == nullptr) return kNoHandler;
  for (const Row& row : kHandlers) {
    // The matching row's handler is called through its member pointer on this session.
    if (attribute->FeatureId() == row.featureId && attribute->ClassId() == row.classId)
      return (this->*row.handler)(attribute, pass);
  }
  return kNoHandler;
}

int16_t GNRAUpdateSession::HandleChildren(MPersistentObject* composite, int pass) {
  // For example, children giving 0, 1, 6 and 8 yield 8, the last code other than 0 and 6. Children
  // giving 0 and 6 yield 6, and all zeros or no children yield 0.
  int16_t last = kDone;
  bool sawNoHandler = false;
  bool sawResult = false;
  for (MPersistentObject* child : ChildrenOf(composite)) {
    const int16_t r = HandleObject(child, pass);
    if (r == kNoHandler) {
      sawNoHandler = true;
    } else if (r != kDone) {
      last = r;
      sawResult = true;
    }
  }
  if (sawResult) return last;
  return sawNoHandler ? kNoHandler : kDone;
}

MPersistentObject* GNRAUpdateSession::FindInConfiguration(int32_t id) const {
  return configuration_ != nullptr ? configuration_->FindById(id) : nullptr;
}

bool GNRAUpdateSession::IndexRange(int32_t rangeId, int32_t* first, int32_t* last) const {
  // A found attribute of another class fails the cast and is treated as absent.
  auto* range = dynamic_cast<GRangeAttribute*>(FindInConfiguration(rangeId));
  if (range == nullptr) return false;
  *first = range->GetMin();
  *last = range->GetMax();
  // A damaged range must not make the session flood the printer's data.
  if (*last - *first >= kMaxIndexCount) *last = *first + kMaxIndexCount - 1;
  // A range whose max lies below its min gives false, so callers skip their loops.
  return *first <= *last;
}

int16_t GNRAUpdateSession::WriteNumberRequests(int32_t rangeId, const char16_t* prefix, const char16_t* suffix) {
  int16_t result = kDone;
  int32_t first = 0, last = -1;
  // A missing range is not a failure: nothing is requested and the result is kDone.
  if (!IndexRange(rangeId, &first, &last)) return result;
  for (int32_t i = first; i <= last; ++i)
    if (!WriteDword(Indexed(prefix, i, suffix), kNumberPlaceholder)) result = kMissing;
  return result;
}

// ---- Row 1: the model ----

int16_t GNRAUpdateSession::HandleModelName(MPersistentObject* attribute, int pass) {
  if (pass == 0) {
    // A failed write here does not stop pass 0; pass 1 then finds no answer and the handler
    // reports kMissing.
    WriteString(u"MODEL_NAME", kTextPlaceholder);
    const int16_t r = HandleChildren(attribute, 0);
    // Children without a handler do not count as failure.
    return r == kNoHandler ? kDone : r;
  }
  int16_t r = kMissing;
  std::u16string answer;
  // When MODEL_NAME is missing or still the placeholder, r stays kMissing, the children are not
  // read and the state flag is set to failed.
  if (ReadString(u"MODEL_NAME", &answer) && !IsPlaceholder(answer)) {
    const RWCString name = Narrow(answer);
    // With checkModel 0, any reported model is accepted; otherwise it must pass EqualIgnoringCase
    // against one of the SupportedModelNames strings.
    if (checkModel_ == 0) {
      r = kDone;
    } else {
      r = kUnsupportedModel;
      // When the supported-model list is absent, there are no entries and the result stays
      // kUnsupportedModel.
      for (MPersistentObject* entry : ChildrenOf(FindInConfiguration(kSupportedModelNames))) {
        auto* supported = dynamic_cast<GStringAttribute*>(entry);
        if (supported != nullptr && EqualIgnoringCase(supported->GetString(), name)) {
          r = kDone;
          break;
        }
      }
    }
    if (r == kDone) {
      if (auto* discovered = dynamic_cast<GStringAttribute*>(attribute->FindById(kDiscoveredModelName)))
        discovered->SetString(name);
      // The children's pass 1 runs only for an accepted model, and their combined result becomes
      // this handler's result.
      r = HandleChildren(attribute, 1);
      if (r == kNoHandler) r = kDone;
    }
  }
  // The flag records done only when every step, the children included, ended in kDone.
  SetFlag(attribute->FindById(kAutoConfigurationState), r == kDone ? kStateDone : kStateFailed);
  return r;
}

// ---- Rows with one value ----

int32_t GNRAUpdateSession::MemoryUnits(DWORD bytes) {
  // The single-precision value nearest 1/10485; the product is exact in
  // extended precision and truncated towards zero.
  constexpr uint32_t kFactorBits = 0x38C803B6u;
  float factor = 0;
  // memcpy reinterprets the stored bit pattern as a float without casting pointers.
  std::memcpy(&factor, &kFactorBits, sizeof factor);
  const long double product = static_cast<long double>(bytes) * static_cast<long double>(factor);
  // For example, 10485760 bytes is about 1000.07 units and becomes 1000.
  return static_cast<int32_t>(std::trunc(product));
}

int16_t GNRAUpdateSession::HandleAvailableMemory(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"HOST-APPLICATION-AVAILABLE-MEMORY";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD bytes = 0;
  if (ReadDword(name, &bytes) && bytes != kNumberPlaceholder) {
    // A result above the int16 range saturates at 32767; a missing answer or the placeholder
    // leaves the range unchanged and still returns kDone.
    if (auto* range = dynamic_cast<GRangeAttribute*>(attribute)) range->SetValue(Clamp16(MemoryUnits(bytes)));
  }
  return kDone;
}

int16_t GNRAUpdateSession::HandleDuplexPath(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"prtMediaPathType2";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD answer = 0;
  // Only an unreadable value gives kMissing; the placeholder means no path and sets the flag to 0.
  if (!ReadDword(name, &answer)) return kMissing;
  SetFlag(attribute, answer != kNumberPlaceholder ? 1 : 0);
  return kDone;
}

int16_t GNRAUpdateSession::HandleMemorySize(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"hrMemorySize";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD kilobytes = 0;
  if (!ReadDword(name, &kilobytes)) return kMissing;
  // The shift divides by 1024, so 524288 gives 512; the placeholder leaves the flag unchanged.
  if (kilobytes != kNumberPlaceholder) SetFlag(attribute, Clamp16(kilobytes >> 10));
  return kDone;
}

int16_t GNRAUpdateSession::HandlePluxMode(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"PLUX_MODE";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD mode = 0;
  if (!ReadDword(name, &mode)) return kMissing;
  // Modes 3, 4 and 5 set the flag; any other value, the placeholder included, clears it.
  SetFlag(attribute, mode == 3 || mode == 4 || mode == 5 ? 1 : 0);
  return kDone;
}

int16_t GNRAUpdateSession::HandleTray1Capacity(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"prtInputMaxCapacity1";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD capacity = 0;
  if (!ReadDword(name, &capacity)) return kMissing;
  SetFlag(attribute, capacity != kNumberPlaceholder ? 1 : 0);
  return kDone;
}

int16_t GNRAUpdateSession::HandleHeldJobs(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"HELD-JOB-ENABLE";
  if (pass == 0) {
    WriteDword(name, kNumberPlaceholder);
    return kDone;
  }
  DWORD answer = 0;
  if (ReadDword(name, &answer)) {
    // Only answers 1 and 2 change the flag, to 0 and 1; the placeholder or any other value leaves
    // it as configured.
    if (answer == 1) SetFlag(attribute, 0);
    if (answer == 2) SetFlag(attribute, 1);
  }
  return kDone;
}

int16_t GNRAUpdateSession::HandleScannerSource(MPersistentObject* attribute, int pass) {
  const std::u16string name = u"NOT-READY-SOURCE-SCANNER";
  // Unlike the numeric handlers, a failed write here fails pass 0 and so stops the run.
  if (pass == 0) return WriteString(name, kTextPlaceholder) ? kDone : kMissing;
  std::u16string answer;
  if (!ReadString(name, &answer)) return kMissing;
  // Any text other than the placeholder sets the flag, even an empty one.
  SetFlag(attribute, IsPlaceholder(answer) ? 0 : 1);
  return kDone;
}

// ---- Row 9: disks ----

int16_t GNRAUpdateSession::HandleDiskStorage(MPersistentObject* attribute, int pass) {
  if (pass == 0) return WriteNumberRequests(kDiskStorageIndexRange, u"hrDiskStorageMedia", u"");
  // The loop visits at most kMaxIndexCount indices, so this count stays within int16.
  int16_t disks = 0;
  int32_t first = 0, last = -1;
  if (IndexRange(kDiskStorageIndexRange, &first, &last)) {
    for (int32_t i = first; i <= last; ++i) {
      DWORD medium = 0;
      // Unreadable entries are skipped instead of failing; only kHardDisk media are counted, and
      // the flag gets 0 when the range is absent.
      if (ReadDword(Indexed(u"hrDiskStorageMedia", i, u""), &medium) && medium == kHardDisk) ++disks;
    }
  }
  SetFlag(attribute, disks);
  return kDone;
}

// ---- Row 8: media names ----

int16_t GNRAUpdateSession::HandleMediaNames(MPersistentObject* attribute, int pass) {
  const std::u16string available = u"Media-Names-Available";
  int32_t first = 0, last = -1;
  // Looked up once for both passes; without a range, both loops run zero times.
  const bool haveRange = IndexRange(kMediaNameIndexRange, &first, &last);
  if (pass == 0) {
    int16_t result = kDone;
    for (int32_t i = first; haveRange && i <= last; ++i) {
      if (!WriteString(Indexed(u"MEDIA", i, u"-NAME"), kTextPlaceholder)) result = kMissing;
      // The availability mask is requested only when at least one name index exists.
      WriteDword(available, kNumberPlaceholder);
    }
    return result;
  }
  // The list is rebuilt in pass 1, so earlier names disappear even when the mask cannot be read.
  attribute->RemoveAllChildren();
  DWORD mask = 0;
  if (!ReadDword(available, &mask)) return kDone;
  for (int32_t i = first; haveRange && i <= last; ++i) {
    // Index 1 is bit 0; an index outside 1-32 has no bit in the mask.
    const bool listed = mask == kNumberPlaceholder || (i >= 1 && i <= 32 && (mask >> (i - 1) & 1) != 0);
    if (!listed) continue;
    std::u16string name;
    // A medium is chosen by its name: one the code page cannot hold would
    // become the empty name, which stands for the automatic choice, so it
    // is not listed.
    RWCString narrow;
    if (ReadString(Indexed(u"MEDIA", i, u"-NAME"), &name) && !IsPlaceholder(name) &&
        ToNarrowString(RWWString(name.data(), name.size()), narrow) != 0) {
      const int32_t noId = 0;
      attribute->AddChild(new GStringAttribute(narrow, &noId));
    }
  }
  return kDone;
}

// ---- Row 7: paper-handling devices ----

int32_t GNRAUpdateSession::InputIndexOfTray(int16_t trayNumber) {
  // Tray numbers 1 and 2 share index 2, and 4 and 13 share index 5; numbers 21 to 26 map to 7 to
  // 12.
  switch (trayNumber) {
    case 1:
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 5;
    case 5:
      return 4;
    case 6:
      return 1;
    case 13:
      return 5;
    case 20:
      return 6;
    default:
      break;
  }
  if (trayNumber >= 21 && trayNumber <= 26) return trayNumber - 14;
  return 0;
}

int GNRAUpdateSession::TraysMatchCapacities(MPersistentObject* option, const std::vector<TrayRecord>& records) {
  bool anyTray = false;
  for (MPersistentObject* child : ChildrenOf(option)) {
    auto* tray = dynamic_cast<GTray*>(child);
    if (tray == nullptr) continue;
    anyTray = true;
    const int32_t index = InputIndexOfTray(tray->GetTrayNumber());
    // A tray without an input index fails the whole option; a tray whose index has no record is
    // not checked.
    if (index == 0) return 0;
    for (const TrayRecord& record : records) {
      if (record.first == index) {
        // Only the first record carrying the index is compared.
        if (tray->GetCapacity() != record.second) return 0;
        break;
      }
    }
  }
  return anyTray ? 1 : 0;
}

int16_t GNRAUpdateSession::DecodeDeviceMemory(const std::vector<BYTE>& bytes) {
  // Needs at least three bytes with a first byte of 1, and the second byte picks the key: {1, 3,
  // x} gives 5. The empty placeholder answer gives 0.
  if (bytes.size() <= 2 || bytes[0] != 1) return 0;
  switch (bytes[1]) {
    case 1:
      return 4;
    case 2:
      return 3;
    case 3:
      return 5;
    case 4:
      return 2;
    default:
      return 0;
  }
}

int16_t GNRAUpdateSession::HandlePaperHandlingDevices(MPersistentObject* attribute, int pass) {
  int32_t first = 0, last = -1;
  if (pass == 0) {
    int16_t result = kDone;
    // Pass 0 requests the bin names, tray models and capacities, and accessory models; the device
    // memory is requested as an empty binary value, its placeholder.
    if (IndexRange(kOutputBinIndexRange, &first, &last)) {
      for (int32_t i = first; i <= last; ++i)
        if (!WriteString(Indexed(u"prtOutputName", i, u""), kTextPlaceholder)) result = kMissing;
    }
    if (IndexRange(kInputTrayIndexRange, &first, &last)) {
      for (int32_t i = first; i <= last; ++i) {
        if (!WriteString(Indexed(u"prtInputModel", i, u""), kTextPlaceholder)) result = kMissing;
        if (!WriteDword(Indexed(u"prtInputMaxCapacity", i, u""), kNumberPlaceholder)) result = kMissing;
      }
    }
    if (IndexRange(kPaperHandlingDeviceIndexRange, &first, &last)) {
      for (int32_t i = first; i <= last; ++i) {
        if (!WriteString(Indexed(u"PHD", i, u"-MODEL"), kTextPlaceholder)) result = kMissing;
        if (!WriteBinary(Indexed(u"PHD", i, u"-DEVICE-MEMORY"), {})) result = kMissing;
      }
    }
    return result;
  }

  // Detection comes first because ApplyOutputBinNames names only the bins of devices marked
  // installed.
  DetectDevices(attribute);

  // Bin names, in index order; a placeholder answer is an empty name.
  std::vector<RWCString> names;
  if (!IndexRange(kOutputBinIndexRange, &first, &last)) {
    // Resetting the indices makes the loop run zero times when the range is absent, so no bin is
    // named.
    first = 0;
    last = -1;
  }
  for (int32_t i = first; i <= last; ++i) {
    std::u16string name;
    // Any unreadable name ends pass 1 with kMissing before any bin is renamed.
    if (!ReadString(Indexed(u"prtOutputName", i, u""), &name)) return kMissing;
    // names[m] belongs to index first + m.
    names.push_back(IsPlaceholder(name) ? RWCString() : ShownName(name));
  }
  ApplyOutputBinNames(attribute, names, first, last);
  return kDone;
}

void GNRAUpdateSession::DetectDevices(MPersistentObject* devices) {
  int32_t first = 0, last = -1;

  // 1. The accessories the printer reports, with their memory answers.
  std::vector<RWCString> models;
  std::vector<std::vector<BYTE>> memories;
  if (IndexRange(kPaperHandlingDeviceIndexRange, &first, &last)) {
    for (int32_t i = first; i <= last; ++i) {
      std::u16string model;
      // Unreadable or unanswered models are skipped, which keeps models and memories parallel and
      // limits them to reported accessories.
      if (!ReadString(Indexed(u"PHD", i, u"-MODEL"), &model) || IsPlaceholder(model)) continue;
      std::vector<BYTE> memory;
      // A missing memory answer leaves an empty vector, which DecodeDeviceMemory turns into 0.
      if (!ReadBinary(Indexed(u"PHD", i, u"-DEVICE-MEMORY"), &memory)) memory.clear();
      models.push_back(Narrow(model));
      memories.push_back(std::move(memory));
    }
  }

  // 2. The capacities of the input trays; without all of them nothing is
  // detected.
  std::vector<TrayRecord> records;
  if (IndexRange(kInputTrayIndexRange, &first, &last)) {
    for (int32_t i = first; i <= last; ++i) {
      DWORD capacity = 0;
      // Returning here leaves every device's option and installed flag untouched.
      if (!ReadDword(Indexed(u"prtInputMaxCapacity", i, u""), &capacity)) return;
      // A placeholder capacity is recorded as 0.
      records.emplace_back(i, capacity == kNumberPlaceholder ? 0 : static_cast<int32_t>(capacity));
    }
  }

  // 3. Each optional or configurable accessory: which option it has and
  // whether it is there.
  for (MPersistentObject* child : ChildrenOf(devices)) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    // Devices that are neither installable nor offer a choice of options are left alone.
    if (device == nullptr || (!device->IsInstallable() && device->GetOptionCount() <= 1)) continue;
    int found = 0;
    const int32_t mode = device->GetDetectionMode();
    // Mode 3 tries each option of an input device and keeps the first whose trays match the
    // reported capacities. Modes 1 and 2 compare the device name with the reported models, by
    // containment and by equality. Other modes find nothing.
    if (mode == 3) {
      if (device->GetKind() == GPaperHandlingDevice::kInputDevice) {
        const int16_t remembered = device->GetSelectedOption();
        RWShortList keys;
        device->GetOptionKeys(keys);
        RWSlistLink* link = keys.AsSlist().First();
        for (size_t k = 0; k < keys.Count() && link != nullptr; ++k, link = link->next) {
          const int16_t key = static_cast<RWShortListNode*>(link)->value;
          // The option is selected before the test so that a match leaves it selected; the loop
          // also stops when the list's links end before Count.
          device->SelectOption(key);
          if (TraysMatchCapacities(device->GetOption(key), records)) {
            found = 1;
            break;
          }
        }
        // Without a match, the selection found on entry is restored.
        if (!found) device->SelectOption(remembered);
      }
    } else if (mode == 1 || mode == 2) {
      const RWCString deviceName = device->GetName();
      for (size_t k = 0; k < models.size(); ++k) {
        const bool match =
            mode == 1 ? ContainsIgnoringCase(models[k], deviceName) : EqualIgnoringCase(models[k], deviceName);
        if (!match) continue;
        found = 1;
        if (device->GetOptionSource() == 1) {
          const int16_t key = DecodeDeviceMemory(memories[k]);
          // A key of 0, or one the device lacks, selects option 0.
          device->SelectOption(key != 0 && device->HasOption(key) ? key : 0);
        }
        break;
      }
    }
    // Installable devices take the detection result, so mode 3 on a device that is not an input
    // device sets 0; other devices keep their flag.
    if (device->IsInstallable()) device->SetInstalled(found);
  }
}

void GNRAUpdateSession::ApplyOutputBinNames(MPersistentObject* devices, const std::vector<RWCString>& names,
                                            int32_t first, int32_t last) {
  MPersistentObject* binNames = FindInConfiguration(kDiscoveredBinNames);
  // Cleared on each call so that it holds only this run's names.
  if (binNames != nullptr) binNames->RemoveAllChildren();
  int32_t n = 0;
  size_t m = 0;
  for (MPersistentObject* child : ChildrenOf(devices)) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr || device->GetKind() != GPaperHandlingDevice::kOutputDevice || !device->IsInstalled())
      continue;
    for (MPersistentObject* entry : ChildrenOf(device)) {
      auto* bin = dynamic_cast<GBin*>(entry);
      if (bin == nullptr) continue;
      // n counts every bin of the installed output devices, from 1, whether or not the bin gets a
      // name.
      ++n;
      // For example, with first 2, last 3 and five bins, bin 2 gets names[0], bin 3 gets names[1],
      // and the others keep their names.
      if (n < first || n > last || m >= names.size()) continue;
      const int16_t type = bin->GetBinType();
      if (device->GetSelectedOption() == kMailboxOption && type >= 4 && type <= 19 && binNames != nullptr) {
        const int32_t noId = 0;
        binNames->AddChild(new GStringAttribute(names[m], &noId));
      }
      // Every bin in range takes its name, including the empty name from a placeholder answer.
      bin->SetName(names[m]);
      ++m;
    }
  }
}

// ---- Row 12: accessory options ----

int16_t GNRAUpdateSession::HandleDeviceOptions(MPersistentObject* attribute, int pass) {
  // Pass 0 asks only for the option counts; descriptions and models are requested in pass 1 once
  // the counts are known, which needs a second wake of the agent.
  if (pass == 0) return WriteNumberRequests(kPaperHandlingDeviceIndexRange, u"PHD", u"-NUMBER-OF-OPTIONS");

  int32_t first = 0, last = -1;
  const bool haveRange = IndexRange(kPaperHandlingDeviceIndexRange, &first, &last);
  // The option count of one accessory, capped: the count is the agent's.
  auto optionCount = [&](int32_t device, DWORD* count) {
    if (!ReadDword(Indexed(u"PHD", device, u"-NUMBER-OF-OPTIONS"), count) || *count == kNumberPlaceholder) return false;
    // For example, a count of 1000 becomes 64.
    if (*count > kMaxOptionsPerDevice) *count = kMaxOptionsPerDevice;
    return true;
  };

  // 1. Ask for every reported option's description and model.
  int16_t result = kDone;
  bool anyOption = false;
  // anyOption reflects only this first read of the counts.
  for (int32_t i = first; haveRange && i <= last; ++i) {
    DWORD count = 0;
    if (!optionCount(i, &count)) continue;
    if (count != 0) anyOption = true;
    for (DWORD j = 1; j <= count; ++j) {
      if (!WriteString(OptionValue(i, j, u"-DESCRIPTION"), kTextPlaceholder)) result = kMissing;
      if (!WriteString(OptionValue(i, j, u"-OPTION_MODEL"), kTextPlaceholder)) result = kMissing;
    }
  }

  // 2. The agent answers them.
  if (!WakeAgent()) return kAgentDidNotAnswer;

  // 3. The reported option models.
  std::vector<RWCString> optionModels;
  for (int32_t i = first; haveRange && i <= last; ++i) {
    DWORD count = 0;
    if (!optionCount(i, &count) || count == 0) continue;
    for (DWORD j = 1; j <= count; ++j) {
      std::u16string model;
      // Any unreadable model ends the handler with kMissing before any target is updated.
      if (!ReadString(OptionValue(i, j, u"-OPTION_MODEL"), &model)) return kMissing;
      if (!IsPlaceholder(model)) optionModels.push_back(Narrow(model));
    }
  }

  // 4. Each entry's target tells whether its model was reported; without
  // any reported option the targets keep their values.
  if (!anyOption) return result;
  for (MPersistentObject* entry : ChildrenOf(attribute)) {
    RWCString key;
    // An entry without a model string keeps an empty key.
    if (auto* model = dynamic_cast<GStringAttribute*>(entry->FindById(kOptionModelToMatch))) key = model->GetString();
    int32_t targetId = 0;
    // Entries whose target id cannot be read are skipped.
    if (!GSettingQuery::Number(entry->FindById(kOptionTargetId), &targetId, GSettingQuery::kValueOrRange)) continue;
    MPersistentObject* target = entry->FindById(targetId);
    bool reported = false;
    for (const RWCString& model : optionModels) {
      if (EqualIgnoringCase(model, key)) {
        reported = true;
        break;
      }
    }
    if (auto* flag = dynamic_cast<GValueAttribute*>(target)) {
      flag->SetValue(reported ? 1 : 0);
    } else if (auto* text = dynamic_cast<GStringAttribute*>(target)) {
      // A text target receives the matched key or an empty string; targets of other classes are
      // left unchanged.
      text->SetString(reported ? key : RWCString());
    }
  }
  return result;
}
