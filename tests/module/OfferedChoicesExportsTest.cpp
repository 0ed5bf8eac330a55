// What the driver offers an application, it takes, and nothing else: every
// value a capability query of the sample printer offers, asked for in an
// application's DEVMODE, is kept in the DEVMODE DrvDocumentProperties hands
// back and accepted by DevQueryPrintEx; a value it does not offer is
// replaced in the DEVMODE handed back by one it offers, and DevQueryPrintEx
// refuses it with its reason. What the device sheet installs (the Plurex and
// duplex units, Tray 4 and the envelope feeder, the output accessory, forms
// assigned to trays) changes the offer, the DEVMODEs and the check alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SampleModelEdit.h"
#include "w32test/Testing.h"
#include "win32/DevMode.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace offered_choices {

using namespace qvtest::exports;
using Action = w32test::DialogAction;

constexpr int kConfigure = DialogIds::kConfigurePage;
constexpr int kForms = DialogIds::kFormsPage;
constexpr size_t kFieldsOffset = 72;
constexpr int16_t kLegal = 5;  // the spooler's Legal

std::string Text(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string List(const std::vector<WORD>& values) {
  std::string text;
  for (WORD v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

class OfferedChoicesTest : public qvtest::ModuleSheetFixture {
 protected:
  void SetUp() override {
    ModuleSheetFixture::SetUp();
    caps_ = loaded_.Symbol<DeviceCapabilitiesProc>("DrvDeviceCapabilities");
    properties_ = loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties");
    query_ = loaded_.Symbol<DevQueryPrintExProc>("DevQueryPrintEx");
    ASSERT_TRUE(caps_ && properties_ && query_);
  }

  static LPWSTR Name() { return const_cast<LPWSTR>(kPrinter); }

  LONG Caps(WORD index, void* out = nullptr) { return caps_(printer_, Name(), index, out, nullptr); }

  // The WORD list a capability gives (DC_BINS, DC_PAPERS).
  std::vector<WORD> Offered(WORD index) {
    const LONG n = Caps(index);
    if (n <= 0) return {};
    std::vector<WORD> values(static_cast<size_t>(n));
    EXPECT_EQ(Caps(index, values.data()), n);
    return values;
  }

  // The printer's DEVMODE as an application gets it.
  Bytes Defaults() {
    Bytes out(kDevModeSize, 0);
    EXPECT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(out), nullptr, DM_COPY), 1);
    return out;
  }

  // The DEVMODE an application makes of the printer's: one field set (and
  // marked); the form name left out when it asks for a paper.
  Bytes Asking(uint32_t field, size_t offset, int16_t value) {
    Bytes in = Defaults();
    PutWord(in, offset, static_cast<uint16_t>(value));
    uint32_t fields = Dword(in, kFieldsOffset) | field;
    if (field == DM_PAPERSIZE) fields &= ~static_cast<uint32_t>(DM_FORMNAME);
    PutDword(in, kFieldsOffset, fields);
    return in;
  }

  // What DrvDocumentProperties hands back for it.
  Bytes HandedBack(Bytes in) {
    Bytes out(kDevModeSize, 0);
    EXPECT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(out), AsDevMode(in), DM_COPY | DM_IN_BUFFER), 1);
    return out;
  }

  // DevQueryPrintEx's answer, and its reason when it refuses.
  bool Printable(Bytes dm, std::u16string* reason = nullptr) { return QueryPrint(query_, printer_, dm, reason); }

  static std::u16string Message(UINT id) { return ModuleStringTable().at(id); }

  // The value of the field as an application asks for it is kept and
  // printable when `offered` holds it; otherwise the DEVMODE handed back
  // names a value offered instead and DevQueryPrintEx refuses the one
  // asked for with the message.
  void ExpectTakenAsOffered(uint32_t field, size_t offset, int16_t value, const std::vector<WORD>& offered,
                            UINT message) {
    SCOPED_TRACE("asking for " + std::to_string(value) + " (offered: " + List(offered) + ")");
    const Bytes asking = Asking(field, offset, value);
    const Bytes back = HandedBack(asking);
    std::u16string reason;
    const bool printable = Printable(asking, &reason);
    const bool isOffered = std::find(offered.begin(), offered.end(), static_cast<WORD>(value)) != offered.end();
    if (isOffered) {
      EXPECT_EQ(Short(back, offset), value) << "kept";
      EXPECT_TRUE(printable) << Text(reason);
    } else {
      EXPECT_NE(std::find(offered.begin(), offered.end(), Word(back, offset)), offered.end())
          << "replaced by " << Short(back, offset) << ", which is not offered";
      EXPECT_FALSE(printable);
      EXPECT_EQ(Text(reason), Text(Message(message)));
    }
    EXPECT_NE(Dword(back, kFieldsOffset) & field, 0u);
    EXPECT_TRUE(Printable(back, &reason)) << "the DEVMODE handed back: " << Text(reason);
  }

  DeviceCapabilitiesProc caps_ = nullptr;
  DocumentPropertiesProc properties_ = nullptr;
  DevQueryPrintExProc query_ = nullptr;
};

// An installable option cleared on the device sheet takes its capability out
// of the offer: the capability answers 0, a DEVMODE handed back no longer
// asks for it, and a DEVMODE that does is refused with its reason. Before,
// DC_COLLATE stayed 1 (the model's own collation unit) and a duplex unit
// taken away left duplex jobs accepted, to print one side.
TEST_F(OfferedChoicesTest, AnOptionClearedOnTheDeviceSheetLeavesTheOfferTheDevModeAndTheCheck) {
  const struct {
    const char* name;
    int check;
    WORD capability;
    uint32_t field;
    size_t offset;
    int16_t asked, replaced;
    UINT message;
  } rows[] = {
      {"Plurex unit", ControlIds::kPlurexCheck, DC_COLLATE, DM_COLLATE, offsetof(DEVMODEW, dmCollate),
       DMCOLLATE_TRUE, DMCOLLATE_FALSE, StringIds::kCollationNotEnabled},
      {"duplex unit", ControlIds::kDuplexUnitCheck, DC_DUPLEX, DM_DUPLEX, offsetof(DEVMODEW, dmDuplex),
       DMDUP_VERTICAL, DMDUP_SIMPLEX, StringIds::kDuplexNotInstalled},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Caps(row.capability), 1) << "installed in the sample";
    EXPECT_EQ(Short(HandedBack(Asking(row.field, row.offset, row.asked)), row.offset), row.asked);
    EXPECT_TRUE(Printable(Asking(row.field, row.offset, row.asked)));

    RunDeviceSheet({{kConfigure, {Action::Click(row.check)}}});
    EXPECT_EQ(Caps(row.capability), 0);
    const Bytes asking = Asking(row.field, row.offset, row.asked);
    EXPECT_EQ(Short(HandedBack(asking), row.offset), row.replaced);
    std::u16string reason;
    EXPECT_FALSE(Printable(asking, &reason));
    EXPECT_EQ(Text(reason), Text(Message(row.message)));
    EXPECT_TRUE(Printable(Defaults(), &reason)) << Text(reason);
    EXPECT_EQ(Short(Defaults(), row.offset), row.replaced);
  }
}

// Every source the tray list offers (DC_BINS) is kept and printable, and
// no other source is, as the device sheet installs Tray 4 and the envelope
// feeder, takes the output accessory away and assigns a form to a tray.
// Before, the nine output bins of the sample's bin mappings were offered
// and then ignored (the job kept its tray) or refused; the automatic source
// was offered and refused; Tray 4 and the envelope feeder, not installed,
// were kept (and printed from); and with a form assigned the form source,
// the only one offered, was refused. The envelope feeder takes none of the
// sample's papers, so it is offered by no list even when installed: before,
// it was offered and then moved to Tray 1 by every DEVMODE.
TEST_F(OfferedChoicesTest, EverySourceTheTrayListOffersIsTakenAndNoOther) {
  const std::vector<int16_t> asked = {6,  1, 3, 7, 13, 5, 15, 2, 4, 19, 16680, 16681, 16682,
                                      16683, 16684, 16688, 16690};
  const struct {
    const char* name;
    qvtest::PageScripts change;
    std::vector<WORD> offered;
  } steps[] = {
      {"the sample as installed", {}, {6, 1, 3, 7}},
      {"Tray 4 and the envelope feeder",
       {{kConfigure,
         {Action::Click(ControlIds::kEnvelopeFeederCheck), Action::Select(ControlIds::kInputAccessoryList, 1)}}},
       {6, 1, 3, 7, 13}},
      {"no output accessory", {{kConfigure, {Action::Select(ControlIds::kOutputAccessoryList, 0)}}}, {6, 1, 3, 7, 13}},
      {"Legal assigned to Tray 2",
       {{kForms,
         {Action::Select(ControlIds::kFormsTrayList, 1), Action::Select(ControlIds::kFormsPaperSizeList, 2),
          Action::Select(ControlIds::kFormsMediaTypeList, 1)}}},
       {DMBIN_FORMSOURCE}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.change.empty()) RunDeviceSheet(step.change);
    const std::vector<WORD> offered = Offered(DC_BINS);
    EXPECT_EQ(List(offered), List(step.offered));
    EXPECT_EQ(Caps(DC_BINNAMES), static_cast<LONG>(offered.size()));
    if (offered.size() > 1) {
      // The Paper page offers the sources the tray list names, in its order.
      std::vector<WCHAR> names(offered.size() * 24, 0);
      ASSERT_EQ(Caps(DC_BINNAMES, names.data()), static_cast<LONG>(offered.size()));
      std::vector<std::u16string> listed;
      for (size_t i = 0; i < offered.size(); ++i) {
        const WCHAR* name = names.data() + i * 24;
        // The tray list sets each tray's name after a space.
        const WCHAR* start = name[0] == u' ' ? name + 1 : name;
        listed.emplace_back(start, std::find(start, name + 24, 0) - start);
      }
      std::vector<std::u16string> shown;
      RunSheet({{DialogIds::kPaperPage, {Action::Inspect([&shown](HWND window) {
                   shown = w32test::ControlStateOf(GetDlgItem(window, ControlIds::kPaperSourceList)).items;
                 })}}});
      std::string a, b;
      for (const auto& t : listed) a += Text(t) + "|";
      for (const auto& t : shown) b += Text(t) + "|";
      EXPECT_EQ(b, a);
    }
    for (int16_t source : asked) {
      ExpectTakenAsOffered(DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), source, offered,
                           StringIds::kTrayNotInstalled);
    }
    std::u16string reason;
    EXPECT_TRUE(Printable(Defaults(), &reason)) << "the printer's own DEVMODE: " << Text(reason);
  }
}

// Every paper the paper list offers (DC_PAPERS) is kept and printable and
// no other is, before and after a form is assigned to a tray (which leaves
// the list with that form alone: no tray holds the custom size, so the
// printer cannot take it, as the Paper page shows). Before, with Legal assigned
// the list offered Legal but Letter and A4 were kept and printable, and the
// printer's own DEVMODE asked for Letter.
TEST_F(OfferedChoicesTest, EveryPaperThePaperListOffersIsTakenAndNoOther) {
  const std::vector<int16_t> asked = {DMPAPER_LETTER, kLegal, DMPAPER_A4, DMPAPER_USER};
  const struct {
    const char* name;
    qvtest::PageScripts change;
    std::vector<WORD> offered;
  } steps[] = {
      {"no form assigned", {}, {DMPAPER_LETTER, kLegal, DMPAPER_A4, DMPAPER_USER}},
      {"Legal assigned to Tray 2",
       {{kForms,
         {Action::Select(ControlIds::kFormsTrayList, 1), Action::Select(ControlIds::kFormsPaperSizeList, 2),
          Action::Select(ControlIds::kFormsMediaTypeList, 1)}}},
       {kLegal}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.change.empty()) RunDeviceSheet(step.change);
    const std::vector<WORD> offered = Offered(DC_PAPERS);
    EXPECT_EQ(List(offered), List(step.offered));
    for (int16_t paper : asked)
      ExpectTakenAsOffered(DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), paper, offered,
                           StringIds::kPaperSizeNotSupported);
    std::u16string reason;
    const Bytes defaults = Defaults();
    EXPECT_TRUE(Printable(defaults, &reason)) << "the printer's own DEVMODE: " << Text(reason);
    EXPECT_NE(std::find(offered.begin(), offered.end(), Word(defaults, offsetof(DEVMODEW, dmPaperSize))), offered.end());
  }
}

// The resolutions DC_ENUMRESOLUTIONS lists, the copies up to DC_COPIES and
// both orientations are kept and printable; a resolution not listed and more
// copies than the printer makes are replaced by what it offers and refused.
TEST_F(OfferedChoicesTest, ResolutionsCopiesAndOrientationsAreTakenAsOffered) {
  const LONG pairs = Caps(DC_ENUMRESOLUTIONS);
  ASSERT_GT(pairs, 0);
  std::vector<LONG> listed(2 * static_cast<size_t>(pairs));
  ASSERT_EQ(Caps(DC_ENUMRESOLUTIONS, listed.data()), pairs);
  std::set<std::pair<LONG, LONG>> offered;
  for (size_t i = 0; i < listed.size(); i += 2) offered.insert({listed[i], listed[i + 1]});
  const size_t quality = offsetof(DEVMODEW, dmPrintQuality), y = offsetof(DEVMODEW, dmYResolution);
  for (auto [x, yy] : {std::pair<LONG, LONG>{600, 600}, {300, 300}, {1200, 1200}, {600, 300}}) {
    SCOPED_TRACE(std::to_string(x) + "x" + std::to_string(yy));
    Bytes asking = Asking(DM_PRINTQUALITY, quality, static_cast<int16_t>(x));
    PutWord(asking, y, static_cast<uint16_t>(yy));
    PutDword(asking, kFieldsOffset, Dword(asking, kFieldsOffset) | DM_YRESOLUTION);
    const Bytes back = HandedBack(asking);
    const std::pair<LONG, LONG> kept{Short(back, quality), Short(back, y)};
    std::u16string reason;
    if (offered.count({x, yy}) != 0) {
      EXPECT_EQ(kept, (std::pair<LONG, LONG>{x, yy}));
      EXPECT_TRUE(Printable(asking, &reason)) << Text(reason);
    } else {
      EXPECT_EQ(offered.count(kept), 1u) << kept.first << "x" << kept.second;
      EXPECT_FALSE(Printable(asking, &reason));
      EXPECT_EQ(Text(reason), Text(Message(StringIds::kInvalidResolution)));
    }
    EXPECT_TRUE(Printable(back, &reason)) << Text(reason);
  }

  const LONG most = Caps(DC_COPIES);
  ASSERT_GT(most, 1);
  const size_t copies = offsetof(DEVMODEW, dmCopies);
  EXPECT_EQ(Short(HandedBack(Asking(DM_COPIES, copies, static_cast<int16_t>(most))), copies), most);
  EXPECT_TRUE(Printable(Asking(DM_COPIES, copies, static_cast<int16_t>(most))));
  const Bytes tooMany = Asking(DM_COPIES, copies, static_cast<int16_t>(most + 1));
  EXPECT_EQ(Short(HandedBack(tooMany), copies), most);
  EXPECT_FALSE(Printable(tooMany));

  ASSERT_EQ(Caps(DC_ORIENTATION), 90);
  for (int16_t orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    const Bytes asking = Asking(DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), orientation);
    EXPECT_EQ(Short(HandedBack(asking), offsetof(DEVMODEW, dmOrientation)), orientation);
    EXPECT_TRUE(Printable(asking));
  }
}

// A printer whose media type map puts a type on the code of a bin mapping
// (Transparency on the top bin's code 1): the tray list offers that
// mapping's source, which selects the type and which the DEVMODE then names
// again; a tray asked for afterwards takes its place.
class TypeSourceTest : public OfferedChoicesTest {
 protected:
  void ChangeModel(std::string* model) override {
    ASSERT_TRUE(qvtest::EditSampleModel(model, [](GPeripheral* printer) {
      GConfiguration* configuration = printer->GetConfiguration();
      if (configuration == nullptr) return false;
      const int32_t mapId = GFeatureIds::kMediaTypeTrayMap;
      const int32_t noId = 0;
      auto* map = new MAssociationList(mapId);
      map->Add(new MPersistentAssociation(new GStringAttribute("Transparency", &noId),
                                          new GValueAttribute(1, &noId), noId));
      configuration->AddChild(map);
      return true;
    }));
  }
};

TEST_F(TypeSourceTest, TheSourceOfAMappedTypeIsOfferedAndKept) {
  constexpr int16_t kTopBinSource = 16680;
  const std::vector<WORD> offered = Offered(DC_BINS);
  EXPECT_EQ(List(offered), "6 1 3 7 16680");
  for (int16_t source : {kTopBinSource, int16_t{16682}, int16_t{6}})
    ExpectTakenAsOffered(DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), source, offered,
                         StringIds::kTrayNotInstalled);
  // From the type's DEVMODE, a tray: the tray is what it names.
  Bytes typed = HandedBack(Asking(DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), kTopBinSource));
  ASSERT_EQ(Short(typed, offsetof(DEVMODEW, dmDefaultSource)), kTopBinSource);
  PutWord(typed, offsetof(DEVMODEW, dmDefaultSource), 3);
  EXPECT_EQ(Short(HandedBack(typed), offsetof(DEVMODEW, dmDefaultSource)), 3);
}

}  // namespace offered_choices
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
