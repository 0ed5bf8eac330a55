// What the driver offers an application, it takes, and nothing else: every
// value a capability query of the sample printer offers, asked for in an
// application's DEVMODE, is kept in the DEVMODE DrvDocumentProperties hands
// back and accepted by DevQueryPrintEx; a value it does not offer is
// replaced in the DEVMODE handed back by one it offers, and DevQueryPrintEx
// refuses it with its reason. What the device sheet installs (the Plurex and
// duplex units) changes the offer, the DEVMODEs and the check alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "support/ModuleExportTypes.h"
#include "support/ModuleSheetFixture.h"
#include "w32test/Testing.h"
#include "win32/DevMode.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace offered_choices {

using namespace qvtest::exports;
using Action = w32test::DialogAction;

constexpr int kConfigure = DialogIds::kConfigurePage;
constexpr size_t kFieldsOffset = 72;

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
  bool Printable(Bytes dm, std::u16string* reason = nullptr) {
    std::vector<char16_t> text(257, u'#');
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer_;
    info.pDevMode = AsDevMode(dm);
    info.pszErrorStr = text.data();
    info.cchErrorStr = 256;
    const BOOL ok = query_(&info);
    if (!ok && reason != nullptr)
      *reason = std::u16string(text.data(), static_cast<size_t>(std::find(text.begin(), text.end(), u'\0') - text.begin()));
    return ok == TRUE;
  }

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

}  // namespace offered_choices
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
