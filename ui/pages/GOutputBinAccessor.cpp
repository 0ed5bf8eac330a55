/*
 * Reads the OutputBin setting and builds the list of output bins the UI offers, with their names.
 * ListBins walks the discovered bin names in the settings and each present output device in the
 * model. It turns each GBin's type into an OutputBin code with BinCodeForType. It names the bin by
 * the first non-empty of a discovered mailbox name, the bin's display string, or the string for
 * BinNameId. The accessory and its mode are read from the session's settings view, so codes and
 * names depend on both. The PJL helpers store one custom PJL string.
 */
#include "ui/pages/GOutputBinAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/MPersistentObject.h"
#include "resources/StringIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/DisplayStringText.h"
#include "ui/pages/GOutputAccessoryAccessor.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

// The selected option that puts a device in mailbox mode; BinNameId compares the accessory mode
// setting against the same value.
constexpr int16_t kBinListMailboxMode = 2;
// Bin types 4 through 19 inclusive count as mailboxes in ListBins.
constexpr int16_t kBinListFirstMailbox = 4;
constexpr int16_t kBinListLastMailbox = 19;
// Returned by BinNameId when a code has no name.
constexpr uint16_t kBinNoString = 0xFFFF;

// A device counts when it is an output device and is either not installable or installed.
bool IsPresentOutputDevice(const GPaperHandlingDevice* device) {
  return device->GetKind() == GPaperHandlingDevice::kOutputDevice &&
         (device->IsInstallable() == 0 || device->IsInstalled() != 0);
}

// Calls visit for each child of the device that is a GBin and skips the others. The walk never
// stops early because the callback always returns true.
template <class Visit>
void ForEachBin(GPaperHandlingDevice* device, Visit visit) {
  GSettingQuery::ForEachChild(device, [&](MPersistentObject* item) {
    if (auto* bin = dynamic_cast<GBin*>(item)) visit(bin);
    return true;
  });
}

}  // namespace

GOutputBinAccessor::GOutputBinAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kOutputBin) {}

GOutputBinAccessor::~GOutputBinAccessor() = default;

int16_t GOutputBinAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kOutputBin.availability); }

// Reports a change when the OutputBin value, the accessory or the accessory mode changed, since
// each can alter the bin list or its names. Without a session it reports 0.
int GOutputBinAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  GSettingsView view = session_->GetSettingsView();
  return GKeyedFeatureAccessor::HasChanged() != 0 || view.HasChanged(&kAccessoryOutputBins) != 0 ||
                 view.HasChanged(&kOutputAccessoryMode) != 0
             ? 1
             : 0;
}

RWCString GOutputBinAccessor::GetAccessory() const {
  RWCString text;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&kAccessoryOutputBins, &text);
  return text;
}

// Compares the accessory against three fixed names. The offsetting option and its PJL line apply
// only to these.
bool GOutputBinAccessor::IsStacker() const {
  const RWCString accessory = GetAccessory();
  return accessory == RWCString("ZORVASTACKER 2000") || accessory == RWCString("ZORVASTACKER 3000") ||
         accessory == RWCString("2500SHEET OUTPUT TRAY");
}

// GBin::OutputBinCode is told whether the accessory is the booklet maker, and its no-bin result
// becomes kNoCode.
int16_t GOutputBinAccessor::BinCodeForType(int16_t type) {
  const int16_t code = GBin::OutputBinCode(type, GetAccessory() == RWCString(GBin::kBookletMakerName));
  return code == GBin::kNoOutputBin ? kNoCode : code;
}

// Codes 2 and 16 depend on the accessory mode setting. Code 4 depends on the accessory: the
// booklet maker has its own string. Otherwise, a stacker bin type on the accessory device wins
// over a collator, and a collator wins over a job separator.
uint16_t GOutputBinAccessor::BinNameId(int16_t code) {
  const int16_t mode = ReadValue(&kOutputAccessoryMode);
  switch (code) {
    case 1: return StringIds::kTopBinFaceDown;
    case 2: return mode == 1 ? StringIds::kLeftBinFaceDown : StringIds::kLeftBinFaceUp;
    case 3: return StringIds::kStaplerBin;
    case 4: {
      if (GetAccessory() == RWCString(GBin::kBookletMakerName)) return StringIds::kBookletMakerBin;
      // A temporary accessor finds the accessory's device by name; without a match, code 4 has no
      // name.
      GPaperHandlingDevice* device = GOutputAccessoryAccessor(session_).FindDevice(GetAccessory());
      if (device == nullptr) return kBinNoString;
      bool stacker = false, collator = false, separator = false;
      ForEachBin(device, [&](GBin* bin) {
        stacker = stacker || bin->GetBinType() == 21;
        collator = collator || bin->GetBinType() == 22;
        separator = separator || bin->GetBinType() == 20;
      });
      if (stacker) return StringIds::kStackerBin;
      if (collator) return StringIds::kCollatorBin;
      if (separator) return StringIds::kJobSeparatorBin;
      return kBinNoString;
    }
    case 16: return mode == kBinListMailboxMode ? StringIds::kMailbox1Bin : StringIds::kLeftBinFaceDown;
    default:
      // Codes 17 to 27 map to consecutive ids from kMailbox2Bin: code 17 gives kMailbox2Bin and
      // code 20 gives kMailbox2Bin + 3.
      if (code >= 17 && code <= 27) return static_cast<uint16_t>(StringIds::kMailbox2Bin + (code - 17));
      return kBinNoString;
  }
}

// Both outputs are cleared first, so without a session they come back empty. Entry i of codes
// always belongs with entry i of names.
void GOutputBinAccessor::ListBins(std::vector<int16_t>* codes, std::vector<RWWString>* names) {
  codes->clear();
  names->clear();
  if (session_ == nullptr) return;
  const bool noAccessory = GetAccessory().IsEmpty();
  // Named mailboxes come after every other bin.
  std::vector<int16_t> laterCodes;
  std::vector<RWWString> laterNames;
  std::vector<RWCString> mailboxNames;
  // Discovered names are collected in order and handed out one per mailbox bin of a device in
  // mailbox mode.
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetSettings(), kDiscoveredBinNames),
                              [&](MPersistentObject* entry) {
                                if (auto* name = dynamic_cast<GStringAttribute*>(entry))
                                  mailboxNames.push_back(name->GetString());
                                return true;
                              });
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices), [&](MPersistentObject*
                                                                                                        child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr || !IsPresentOutputDevice(device)) return true;
    const bool mailboxMode = device->GetSelectedOption() == kBinListMailboxMode;
    const bool named = mailboxMode && !mailboxNames.empty();
    // The name counter restarts for each device, so two mailbox-mode devices both start at the
    // first discovered name.
    size_t nextName = 0;
    ForEachBin(device, [&](GBin* bin) {
      const int16_t type = bin->GetBinType();
      const int16_t code = BinCodeForType(type);
      if (code == kNoCode) return;
      // On a device that is not installable, a bin of type 2 is left out whenever some accessory
      // is set.
      if (device->IsInstallable() == 0 && type == 2 && !noAccessory) return;
      const bool mailboxType = type >= kBinListFirstMailbox && type <= kBinListLastMailbox;
      RWWString name;
      // nextName advances for every mailbox bin, even past the last name. With three names and
      // five mailboxes, the last two fall back to the display string or the string id.
      if (named && mailboxType) {
        if (nextName < mailboxNames.size()) name = RWWString(mailboxNames[nextName].Data());
        ++nextName;
      }
      if (name.Length() == 0) name = DisplayStringText(bin->GetDisplayString());
      if (name.Length() == 0) name = UIStringOrEmpty(BinNameId(code));
      // Mailbox bins of a mailbox-mode device are held back; every other bin goes straight into
      // the output.
      if (!mailboxMode || !mailboxType) {
        codes->push_back(code);
        names->push_back(name);
      } else {
        laterCodes.push_back(code);
        laterNames.push_back(name);
      }
    });
    return true;
  });
  // Appending only after every device has been walked puts held-back bins behind the bins of later
  // devices too.
  codes->insert(codes->end(), laterCodes.begin(), laterCodes.end());
  names->insert(names->end(), laterNames.begin(), laterNames.end());
}

void GOutputBinAccessor::SetPJLLine(const RWCString& line) {
  if (session_ != nullptr) session_->GetSettingsView().SetNarrowString(&kCustomPJLCommands, line);
}

// out is reset first, so it stays empty without a session.
void GOutputBinAccessor::GetPJLLine(RWCString& out) {
  out = RWCString();
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&kCustomPJLCommands, &out);
}

int IsOutputBinChoiceAllowed(int16_t, const RWCString&, int) { return 1; }
