/*
 * Tests the watermark configuration handlers, which move watermark settings between a tree of
 * attribute groups and a faked device-configuration library addressed by feature paths. The
 * fixture builds a settings root holding a current-watermark group (379 under 364) and a pool of
 * named records (378 under 366). Each test sets library feature texts with SetDMCFeature, calls
 * Import to write attributes into the tree and copies into the changes composite, then calls
 * Export and compares the path=option texts the fake recorded. FakeDMC keeps its call, buffer and
 * export logs between calls, so cases clear them before comparing. GWatermarksHandler resolves a
 * named selection against the pool and then applies every look detail.
 */
#include "config/GWatermarkHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/GDMCHandlerFactory.h"
#include "config/GDMCLibrary.h"
#include "support/shared/ConfigTestSupport.h"

namespace {

using qvtest::FakeDMC;
using qvtest::MakeGroup;
using qvtest::SetDMCFeature;
using qvtest::ValuesOf;

// The angle path sits below the escapement path; the tests read and write it only when the
// escapement is Custom.
constexpr const char16_t* kSelectionPath = u"printing/Watermarks";
constexpr const char16_t* kColorPath = u"printing/Watermarks/WMColor";
constexpr const char16_t* kFontPath = u"printing/Watermarks/WMFont";
constexpr const char16_t* kEscapementPath = u"printing/Watermarks/WMFontEscapement";
constexpr const char16_t* kAnglePath = u"printing/Watermarks/WMFontEscapement/WMCustomAngle";
constexpr const char16_t* kFirstPagePath = u"printing/Watermarks/WMFirstPageOnly";
constexpr const char16_t* kStylePath = u"printing/Watermarks/WMFontStyle";
constexpr const char16_t* kShadePath = u"printing/Watermarks/WMShadeLevel";

// Matches no option of any detail, so after a failed import the test can see that the attribute
// was not overwritten.
constexpr int16_t kWatermarkHandlersUntouched = 12345;

using Maker = std::function<GConfigFeatureHandler*(GDMCLibrary*)>;
// The handler is built on the heap with the given library; each caller takes ownership through a
// unique_ptr.
template <class H>
Maker WatermarkHandlersMake() {
  return [](GDMCLibrary* library) { return new H(library); };
}

// A pool record as the watermark editor keeps it.
struct RecordDef {
  // MakeRecord stores this text under both 384 and 385.
  const char* name;
  // Stored as 1112 and compared with the current watermark's 1112 when a selection is resolved.
  int16_t builtIn;
};

class WatermarkHandlersTest : public qvtest::ConfigLibraryTest {
 protected:
  // The current group deliberately lacks 394, so the custom-angle tests add or remove it
  // themselves.
  void SetUp() override {
    ConfigLibraryTest::SetUp();
    InstallLibrary();
    library = std::make_unique<GDMCLibrary>();
    // The id is passed by address, as the attribute constructors expect.
    const int32_t changesId = 1101;
    changes = std::make_unique<GAttributeComposite>(&changesId);
    settings = std::make_unique<GAttributeComposite>();
    auto* job2 = MakeGroup(364);
    current = MakeGroup(379, {{1112, 0}, {382, 0}, {387, 0}, {388, 0}, {390, 100}, {393, 1},
                              {398, 224}, {399, 224}, {400, 224}, {403, 224}});
    // An empty 383 means no named watermark is selected at the start.
    AddString(current, 383, "");
    AddString(current, 386, "Arial");
    job2->AddChild(current);
    settings->AddChild(job2);
    auto* preferences = MakeGroup(366);
    pool = MakeGroup(378);
    // Pool order is fixed: Record(3) is "Draft" with 1112 = 2, and Record(2) is "SAMPLE" with 1112
    // = 3, which later tests depend on.
    for (const RecordDef& r : {RecordDef{"", 0}, RecordDef{"Confidential", 1}, RecordDef{"SAMPLE", 3},
                               RecordDef{"Draft", 2}}) {
      pool->AddChild(MakeRecord(r.name, r.builtIn));
    }
    preferences->AddChild(pool);
    settings->AddChild(preferences);
  }
  static GAttributeComposite* MakeRecord(const char* name, int16_t builtIn) {
    // Records carry no 382, and they start with 390 = 140 and 403 = 224, so a test can tell which
    // record took an imported look.
    auto* record = MakeGroup(380, {{387, 0}, {388, 1}, {390, 140}, {393, 1}, {394, 0}, {398, 224}, {399, 224},
                                   {400, 224}, {403, 224}, {1112, builtIn}});
    AddString(record, 384, name);
    AddString(record, 385, name);
    AddString(record, 386, "Times New Roman");
    return record;
  }
  static void AddString(GAttributeComposite* group, int32_t id, const char* text) {
    group->AddChild(new GStringAttribute(text, &id));
  }
  static int16_t ValueOf(MPersistentObject* object, int32_t id) {
    // Returns -32768 when the id is absent or is not a value attribute, so a missing attribute
    // fails any comparison with a real value.
    auto* v = dynamic_cast<GValueAttribute*>(object->FindById(id));
    return v != nullptr ? v->GetValue() : int16_t(-32768);
  }
  static std::string TextOf(MPersistentObject* object, int32_t id) {
    // Yields "<missing>" for an absent or non-string attribute, which no test expects as real
    // text.
    auto* s = dynamic_cast<GStringAttribute*>(object->FindById(id));
    return s != nullptr ? std::string(s->GetString().Data(), s->GetString().Length()) : "<missing>";
  }
  static void Set(MPersistentObject* object, int32_t id, int16_t value) {
    // The attribute must already exist as a value attribute.
    dynamic_cast<GValueAttribute*>(object->FindById(id))->SetValue(value);
  }
  GAttributeComposite* Record(size_t index) { return dynamic_cast<GAttributeComposite*>(pool->ChildAt(index)); }
  // Preserves child order, so tests can check the order in which Import records its changes.
  std::vector<int32_t> ChangedIds() {
    std::vector<int32_t> ids;
    for (int i = 0; i < changes->GetEntryCount(); ++i) ids.push_back(changes->ChildAt(i)->FeatureId());
    return ids;
  }
  // Feature values set through SetDMCFeature are not cleared here, so they carry over to the next
  // import.
  void ClearRecords() {
    changes->RemoveAllChildren();
    FakeDMC().exports.clear();
    FakeDMC().calls.clear();
    FakeDMC().buffers.clear();
  }
  // Counts how many logged library calls have exactly this entry name.
  long Count(const std::string& entry) { return std::count(FakeDMC().calls.begin(), FakeDMC().calls.end(), entry); }

  std::unique_ptr<GDMCLibrary> library;
  std::unique_ptr<GAttributeComposite> changes;
  std::unique_ptr<GAttributeComposite> settings;
  GAttributeComposite* current = nullptr;  // 364/379
  GAttributeComposite* pool = nullptr;     // 366/378
};

// ---- Detail handlers with one value ----

struct ValueDetailCase {
  const char* name;
  // Builds a fresh handler for the case.
  Maker make;
  std::u16string path;
  int32_t id;
  // Each pair is an option text and the value stored for it. "Lightest Color" and "Lightest" map
  // to different values.
  std::vector<std::pair<std::u16string, int16_t>> options;
  // Not read by the option test; the missing-attribute test lists the created defaults separately.
  int16_t defaultValue;
  // Only FirstPageOnly is true; the others export from the current group itself.
  bool exportsFromRoot;  // reads 364/379 of the settings root it is given
};

const std::vector<ValueDetailCase>& ValueDetailCases() {
  // Built once and shared by every run of the test.
  static const std::vector<ValueDetailCase> cases = {
      {"FirstPageOnly", WatermarkHandlersMake<GWMFirstPageOnlyHandler>(), kFirstPagePath, 382,
       {{u"NoPages", 2}, {u"AllPages", 0}, {u"FirstPageOnly", 1}}, 2, true},
      {"FontStyle", WatermarkHandlersMake<GWMFontStyleHandler>(), kStylePath, 388,
       {{u"Regular", 0}, {u"Bold", 1}, {u"Italic", 2}, {u"BoldItalic", 3}, {u"Underline", 4}, {u"Strikeout", 8}}, 0,
       false},
      {"ShadeLevel", WatermarkHandlersMake<GWMShadeLevelHandler>(), kShadePath, 403,
       {{u"Lightest Color", 232}, {u"Lightest", 255}, {u"VeryLight", 224}, {u"Light", 192}, {u"MediumLight", 160},
        {u"Medium", 128}, {u"MediumDark", 96}, {u"Dark", 64}, {u"VeryDark", 32}, {u"Darkest", 0}},
       224, false},
      {"FontEscapement", WatermarkHandlersMake<GWMFontEscapementHandler>(), kEscapementPath, 393,
       {{u"Horizontal", 0}, {u"Diagonal", 1}, {u"Vertical", 2}, {u"TopDiagonal", 3}}, 1, false},
  };
  return cases;
}

// For example, ShadeLevel with "Dark" stores 64 under 403, records one copy in changes, and
// exports "printing/Watermarks/WMShadeLevel=Dark".
TEST_F(WatermarkHandlersTest, EveryDetailOptionImportsItsValueAndExportsBack) {
  for (const ValueDetailCase& c : ValueDetailCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GConfigFeatureHandler> handler(c.make(library.get()));
    for (const auto& [text, value] : c.options) {
      SCOPED_TRACE(std::string(text.begin(), text.end()));
      ClearRecords();
      // Seeds the sentinel so the test proves that Import wrote the option's value.
      Set(current, c.id, kWatermarkHandlersUntouched);
      SetDMCFeature(c.path, text);
      EXPECT_EQ(handler->Import(settings.get(), changes.get()), 1);
      EXPECT_EQ(ValueOf(current, c.id), value);
      EXPECT_EQ(ValuesOf(changes.get()), (std::vector<std::pair<int32_t, int16_t>>{{c.id, value}}));
      // The recorded change is a separate object, not the attribute that lives in the tree.
      EXPECT_NE(changes->ChildAt(0), current->FindById(c.id));
      // The first buffer handed to the library for reading a detail holds 255 units.
      EXPECT_EQ(FakeDMC().buffers.at(0).capacityUnits, 255u);

      // Only exports are cleared, so the export check is not mixed with the import's log.
      FakeDMC().exports.clear();
      GAttributeComposite* object = c.exportsFromRoot ? settings.get() : current;
      EXPECT_EQ(handler->Export(object), 1);
      EXPECT_EQ(Exports(), std::vector<std::u16string>{c.path + u"=" + text});
    }
    // An unknown option changes nothing; a value without a row is not
    // exported.
    ClearRecords();
    Set(current, c.id, kWatermarkHandlersUntouched);
    // "bold" differs from "Bold" only in case, so option texts are compared case-sensitively.
    SetDMCFeature(c.path, u"bold");
    EXPECT_EQ(handler->Import(settings.get(), changes.get()), 0);
    EXPECT_EQ(ValueOf(current, c.id), kWatermarkHandlersUntouched);
    EXPECT_EQ(changes->GetEntryCount(), 0);
    // The sentinel has no option row, so there is nothing to write.
    EXPECT_EQ(handler->Export(c.exportsFromRoot ? settings.get() : current), 0);
    EXPECT_TRUE(FakeDMC().exports.empty());
  }
}

TEST_F(WatermarkHandlersTest, MissingDetailAttributesAreCreatedWithTheirDefaults) {
  struct Case {
    const char* name;
    Maker make;
    std::vector<std::pair<int32_t, int16_t>> created;
  };
  const std::vector<Case> cases = {
      {"Color", WatermarkHandlersMake<GWMColorHandler>(), {{398, 224}, {399, 224}, {400, 224}}},
      {"Font", WatermarkHandlersMake<GWMFontHandler>(), {{387, 0}}},
      {"FontEscapement", WatermarkHandlersMake<GWMFontEscapementHandler>(), {{393, 1}}},
      {"FirstPageOnly", WatermarkHandlersMake<GWMFirstPageOnlyHandler>(), {{382, 2}}},
      {"FontStyle", WatermarkHandlersMake<GWMFontStyleHandler>(), {{388, 0}}},
      {"ShadeLevel", WatermarkHandlersMake<GWMShadeLevelHandler>(), {{403, 224}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the current group so each handler must create its attributes again.
    current->RemoveAllChildren();
    changes->RemoveAllChildren();
    std::unique_ptr<GConfigFeatureHandler> handler(c.make(library.get()));
    // The detail is unknown to the library: the import fails, the
    // attributes exist all the same, and nothing is recorded.
    EXPECT_EQ(handler->Import(settings.get(), changes.get()), 0);
    // Colour creates three attributes (398, 399, 400); every other handler here creates one.
    EXPECT_EQ(ValuesOf(current), c.created);
    EXPECT_EQ(changes->GetEntryCount(), 0);
    // A second import adds nothing.
    EXPECT_EQ(handler->Import(settings.get(), changes.get()), 0);
    // Reimporting leaves the attribute count unchanged, so existing ids are not added twice.
    EXPECT_EQ(ValuesOf(current).size(), c.created.size());
  }
  // The font name is created as "Arial" before the option is compared.
  current->RemoveAllChildren();
  // Wingdings is not among the font options exercised later (Times New Roman, Courier New,
  // Helvetica, Arial).
  SetDMCFeature(kFontPath, u"Wingdings");
  EXPECT_EQ(GWMFontHandler(library.get()).Import(settings.get(), changes.get()), 0);
  EXPECT_EQ(TextOf(current, 386), "Arial");
  EXPECT_EQ(ValueOf(current, 387), 0);
  // The custom angle is created only for a custom escapement.
  SetDMCFeature(kEscapementPath, u"Diagonal");
  // Diagonal is a known escapement, so this import succeeds without adding 394.
  EXPECT_EQ(GWMFontEscapementHandler(library.get()).Import(settings.get(), changes.get()), 1);
  EXPECT_EQ(current->FindById(394), nullptr);
}

TEST_F(WatermarkHandlersTest, DetailsNeedTheCurrentWatermarkOfTheSecondDocumentGroup) {
  // Holds an empty 364 group plus a 379 group under 362, so no handler can find a current
  // watermark.
  GAttributeComposite noWatermark;
  noWatermark.AddChild(MakeGroup(364));
  // A watermark group outside 364 is not the job's.
  noWatermark.AddChild(MakeGroup(362, {{379, 0}}));
  // Valid feature texts are set, so any zero result comes from the missing group and not from the
  // library.
  SetDMCFeature(kShadePath, u"Dark");
  SetDMCFeature(kSelectionPath, u"Draft");
  std::vector<std::unique_ptr<GConfigFeatureHandler>> handlers;
  handlers.emplace_back(new GWMColorHandler(library.get()));
  handlers.emplace_back(new GWMFontHandler(library.get()));
  handlers.emplace_back(new GWMFontEscapementHandler(library.get()));
  handlers.emplace_back(new GWMFirstPageOnlyHandler(library.get()));
  handlers.emplace_back(new GWMFontStyleHandler(library.get()));
  handlers.emplace_back(new GWMShadeLevelHandler(library.get()));
  handlers.emplace_back(new GWatermarksHandler(library.get()));
  for (auto& handler : handlers) {
    EXPECT_EQ(handler->Import(&noWatermark, changes.get()), 0);
    EXPECT_EQ(handler->Export(&noWatermark), 0);
  }
  // Handlers do not create the current group when it is missing.
  EXPECT_EQ(dynamic_cast<GAttributeComposite*>(noWatermark.FindById(364))->GetEntryCount(), 0);
  EXPECT_EQ(changes->GetEntryCount(), 0);
  EXPECT_TRUE(FakeDMC().exports.empty());
}

// ---- Colour ----

TEST_F(WatermarkHandlersTest, EveryColourImportsItsComponentsAndExportsBack) {
  struct Case {
    std::u16string option;
    int16_t red, green, blue;
  };
  // Components are listed as red, green, blue. Gray maps to 255 in all three, and the default 224
  // grey has no row.
  const Case cases[] = {{u"Gray", 255, 255, 255}, {u"Red", 255, 0, 0},     {u"Yellow", 255, 255, 0},
                        {u"Blue", 0, 0, 255},     {u"Green", 0, 255, 0},   {u"Cyan", 0, 255, 255},
                        {u"Magenta", 255, 0, 255}};
  GWMColorHandler handler(library.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option.begin(), c.option.end()));
    ClearRecords();
    SetDMCFeature(kColorPath, c.option);
    EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
    // The changes hold the three components in red, green, blue order.
    EXPECT_EQ(ValuesOf(changes.get()),
              (std::vector<std::pair<int32_t, int16_t>>{{398, c.red}, {399, c.green}, {400, c.blue}}));
    EXPECT_EQ(ValueOf(current, 398), c.red);
    EXPECT_EQ(ValueOf(current, 399), c.green);
    EXPECT_EQ(ValueOf(current, 400), c.blue);
    // Export reads the components from the current group given directly.
    EXPECT_EQ(handler.Export(current), 1);
    EXPECT_EQ(Exports(), std::vector<std::u16string>{std::u16string(kColorPath) + u"=" + c.option});
  }
}

TEST_F(WatermarkHandlersTest, ColourExportCountsMissingComponentsAsZero) {
  GWMColorHandler handler(library.get());
  // Only red: 255, 0, 0.
  GAttributeComposite onlyRed;
  // Green and blue are absent and count as 0, so 255, 0, 0 exports as Red.
  onlyRed.AddChild(MakeGroup(379, {{398, 255}}));
  EXPECT_EQ(handler.Export(&onlyRed), 1);
  EXPECT_EQ(Exports(), std::vector<std::u16string>{std::u16string(kColorPath) + u"=Red"});
  // No component at all, the default 224 grey, and components outside a
  // byte have no row.
  FakeDMC().exports.clear();
  GAttributeComposite none;
  EXPECT_EQ(handler.Export(&none), 0);
  // The fixture's 224, 224, 224 matches no colour row.
  EXPECT_EQ(handler.Export(current), 0);
  // 511 is outside a byte, so even with 0 green and 0 blue nothing is written.
  Set(current, 398, 255 + 256);
  Set(current, 399, 0);
  Set(current, 400, 0);
  EXPECT_EQ(handler.Export(current), 0);
  // Negative components are also outside a byte.
  Set(current, 398, -1);
  EXPECT_EQ(handler.Export(current), 0);
  EXPECT_TRUE(FakeDMC().exports.empty());
}

// ---- Font ----

TEST_F(WatermarkHandlersTest, EveryFontImportsItsNameAndExportsBack) {
  GWMFontHandler handler(library.get());
  for (const char16_t* font : {u"Times New Roman", u"Courier New", u"Helvetica", u"Arial"}) {
    const std::u16string option = font;
    SCOPED_TRACE(std::string(option.begin(), option.end()));
    ClearRecords();
    SetDMCFeature(kFontPath, option);
    EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
    EXPECT_EQ(TextOf(current, 386), std::string(option.begin(), option.end()));
    // A font import records only 386, the name string.
    EXPECT_EQ(ChangedIds(), std::vector<int32_t>{386});
    EXPECT_EQ(handler.Export(current), 1);
    EXPECT_EQ(Exports(), std::vector<std::u16string>{std::u16string(kFontPath) + u"=" + option});
  }
  // Names are compared exactly, and a long name is compared by its start
  // only as far as the compare reads.
  for (const std::string& name : {std::string("arial"), std::string("Arial "), std::string("Aria"),
                                  std::string("Arial") + std::string(300, 'x'), std::string()}) {
    dynamic_cast<GStringAttribute*>(current->FindById(386))->SetString(name.c_str());
    FakeDMC().exports.clear();
    EXPECT_EQ(handler.Export(current), 0);
    EXPECT_TRUE(FakeDMC().exports.empty());
  }
  // A font attribute of another kind is left alone.
  GAttributeComposite wrongKind;
  auto* job2 = MakeGroup(364);
  // 386 is a value attribute here, not a string, so neither Import nor Export touches it.
  job2->AddChild(MakeGroup(379, {{386, 1}}));
  wrongKind.AddChild(job2);
  EXPECT_EQ(handler.Import(&wrongKind, changes.get()), 0);
  EXPECT_EQ(handler.Export(&wrongKind), 0);
}

// ---- Escapement and custom angle ----

TEST_F(WatermarkHandlersTest, CustomEscapementTakesItsAngle) {
  struct Case {
    const char* name;
    bool anglePath;
    std::u16string angle;
    int result;
    int16_t storedAngle;
  };
  // The angle is read as decimal after leading blanks and an optional sign, and the digits stop at
  // the first non-digit. For example, "65536" has zero low 16 bits and is treated like 0.
  // "99999999999999999999" saturates and stores as -1. A zero angle gives result 0 and leaves 394
  // at 7.
  const Case cases[] = {
      {"45", true, u"45", 1, 45},
      {"blanks and sign", true, u"  -90", 1, -90},
      {"digits then text", true, u"30deg", 1, 30},
      {"zero", true, u"0", 0, 7},
      {"no digits", true, u"abc", 0, 7},
      {"low bits zero", true, u"65536", 0, 7},
      {"huge", true, u"99999999999999999999", 1, -1},
      {"no path", false, u"", 0, 7},
  };
  GWMFontEscapementHandler handler(library.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all features so the "no path" case really has no angle feature.
    FakeDMC().features.clear();
    changes->RemoveAllChildren();
    // Deleting a null pointer is harmless, so this also works when 394 is absent.
    delete current->RemoveChildById(394);
    const int32_t angleId = 394;
    // Seeds 394 with 7 so cases that reject the angle show it untouched.
    current->AddChild(new GValueAttribute(7, &angleId));
    SetDMCFeature(kEscapementPath, u"Custom");
    if (c.anglePath) SetDMCFeature(kAnglePath, c.angle);
    EXPECT_EQ(handler.Import(settings.get(), changes.get()), c.result);
    // The escapement is stored as 4 for Custom even when the angle is rejected.
    EXPECT_EQ(ValueOf(current, 393), 4);
    EXPECT_EQ(ValueOf(current, 394), c.storedAngle);
    if (c.result == 1) {
      // The angle is recorded after the escapement only when the import succeeds.
      EXPECT_EQ(ValuesOf(changes.get()), (std::vector<std::pair<int32_t, int16_t>>{{393, 4}, {394, c.storedAngle}}));
    } else {
      EXPECT_EQ(ValuesOf(changes.get()), (std::vector<std::pair<int32_t, int16_t>>{{393, 4}}));
    }
  }
  // The custom angle is created with 0 when it is missing.
  delete current->RemoveChildById(394);
  // 394 was just removed, so the import recreates it with 0 even though the result is 0.
  SetDMCFeature(kAnglePath, u"0");
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 0);
  EXPECT_EQ(ValueOf(current, 394), 0);
}

TEST_F(WatermarkHandlersTest, AngleBuffersAreBoundedAgainstTheLibrary) {
  GWMFontEscapementHandler handler(library.get());
  SetDMCFeature(kEscapementPath, u"Custom");
  // The angle is "123" followed by 400 fours, far more than a 64-unit buffer holds.
  SetDMCFeature(kAnglePath, u"123" + std::u16string(400, u'4'));
  FakeDMC().buffers.clear();
  // A number of more than 63 digits saturates; nothing is read past the
  // buffers.
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
  std::vector<std::pair<std::string, size_t>> seen;
  for (const auto& b : FakeDMC().buffers) seen.emplace_back(b.entry, b.capacityUnits);
  // The escapement is read into 255 units, and the angle is read into 64 units and converted to
  // narrow text in 64.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, size_t>>{
                      {"DMCGet", 255}, {"DMCGet", 64}, {"DMCWideToChar", 64}}));
  // Texts without terminators are cut at the buffers' ends.
  FakeDMC().noTerminators = true;
  SetDMCFeature(kEscapementPath, u"Custom");
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 0);  // "CustomXXX..." is no option
  FakeDMC().noTerminators = false;
  SetDMCFeature(kEscapementPath, u"Custom");
  SetDMCFeature(kAnglePath, u"15");
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
  EXPECT_EQ(ValueOf(current, 394), 15);
}

TEST_F(WatermarkHandlersTest, CustomEscapementExportsItsAngle) {
  GWMFontEscapementHandler handler(library.get());
  const int32_t angleId = 394;
  // Adds the angle 45 that Export writes after the escapement.
  current->AddChild(new GValueAttribute(45, &angleId));
  Set(current, 393, 4);
  EXPECT_EQ(handler.Export(current), 1);
  EXPECT_EQ(Exports(), (std::vector<std::u16string>{std::u16string(kEscapementPath) + u"=Custom",
                                                    std::u16string(kAnglePath) + u"=45"}));
  // The angle goes out as an unsigned 16-bit decimal; the result is the
  // library's answer.
  FakeDMC().exports.clear();
  Set(current, 394, -90);
  // -90 as an unsigned 16-bit value is 65536 - 90 = 65446. The fake refuses that entry, so the
  // result is 0 while the entry is still logged.
  FakeDMC().refusedExports = {std::u16string(kAnglePath) + u"=65446"};
  EXPECT_EQ(handler.Export(current), 0);
  EXPECT_EQ(Exports().back(), std::u16string(kAnglePath) + u"=65446");
  // Without the angle: 0 after the escapement was written.
  FakeDMC().exports.clear();
  delete current->RemoveChildById(394);
  // The escapement is still written; the missing angle alone makes the result 0.
  EXPECT_EQ(handler.Export(current), 0);
  EXPECT_EQ(Exports(), std::vector<std::u16string>{std::u16string(kEscapementPath) + u"=Custom"});
  // Another escapement writes no angle.
  FakeDMC().exports.clear();
  // 3 is TopDiagonal, which writes no angle.
  Set(current, 393, 3);
  EXPECT_EQ(handler.Export(current), 1);
  EXPECT_EQ(Exports(), std::vector<std::u16string>{std::u16string(kEscapementPath) + u"=TopDiagonal"});
}

// ---- Watermark selection ----

void SetLookFeatures() {
  // Dark is 64, BoldItalic is 3, FirstPageOnly is 1, Custom is 4 with angle 45, and Red is 255, 0,
  // 0.
  SetDMCFeature(kShadePath, u"Dark");
  SetDMCFeature(kStylePath, u"BoldItalic");
  SetDMCFeature(kFirstPagePath, u"FirstPageOnly");
  SetDMCFeature(kEscapementPath, u"Custom");
  SetDMCFeature(kAnglePath, u"45");
  SetDMCFeature(kFontPath, u"Courier New");
  SetDMCFeature(kColorPath, u"Red");
}

TEST_F(WatermarkHandlersTest, ASelectedWatermarkTakesTheImportedLook) {
  SetDMCFeature(kSelectionPath, u"Draft");
  SetLookFeatures();
  GWatermarksHandler handler(library.get());
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
  EXPECT_EQ(TextOf(current, 383), "Draft");
  // "Draft" resolves to the built-in number 2, which matches Record(3).
  EXPECT_EQ(ValueOf(current, 1112), 2);
  // Selection first, then the details in their order.
  EXPECT_EQ(ChangedIds(), (std::vector<int32_t>{383, 1112, 403, 388, 382, 393, 394, 386, 398, 399, 400}));
  // The selection text is read into a 128-unit buffer.
  EXPECT_EQ(FakeDMC().buffers.at(0).capacityUnits, 128u);

  GAttributeComposite* draft = Record(3);
  EXPECT_EQ(TextOf(draft, 386), "Courier New");
  // The record takes current's values even for 390, which was 140 in the record and is now 100.
  for (const auto& [id, value] : std::vector<std::pair<int32_t, int16_t>>{{403, 64},
                                                                          {388, 3},
                                                                          {393, 4},
                                                                          {394, 45},
                                                                          {398, 255},
                                                                          {399, 0},
                                                                          {400, 0},
                                                                          {390, 100},
                                                                          {1112, 2},
                                                                          {387, 0}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ValueOf(draft, id), value);
    EXPECT_EQ(ValueOf(current, id), value);
  }
  // The record has no first-page value of its own and gains none; the
  // other records keep their look.
  EXPECT_EQ(draft->FindById(382), nullptr);
  EXPECT_EQ(ValueOf(current, 382), 1);
  // Records 0 to 2 keep the fixture's 224 shade and Times New Roman font.
  for (size_t i : {0u, 1u, 2u}) {
    EXPECT_EQ(ValueOf(Record(i), 403), 224);
    EXPECT_EQ(TextOf(Record(i), 386), "Times New Roman");
  }

  // Export writes the selection and the record's look.
  FakeDMC().exports.clear();
  // Exports from the settings root. The order (selection, font, shade, colour, first page, style,
  // escapement, angle) differs from the import order.
  EXPECT_EQ(handler.Export(settings.get()), 1);
  EXPECT_EQ(Exports(), (std::vector<std::u16string>{
                           std::u16string(kSelectionPath) + u"=Draft",
                           std::u16string(kFontPath) + u"=Courier New",
                           std::u16string(kShadePath) + u"=Dark",
                           std::u16string(kColorPath) + u"=Red",
                           std::u16string(kFirstPagePath) + u"=FirstPageOnly",
                           std::u16string(kStylePath) + u"=BoldItalic",
                           std::u16string(kEscapementPath) + u"=Custom",
                           std::u16string(kAnglePath) + u"=45",
                       }));
}

TEST_F(WatermarkHandlersTest, WithoutARecordTheDetailsStillImportAndThePoolStays) {
  // Record(3) is the Draft record, so the pool no longer holds one named Draft.
  delete pool->RemoveChild(Record(3));  // no "Draft" record
  dynamic_cast<GStringAttribute*>(current->FindById(383))->SetString("SAMPLE");
  Set(current, 1112, 3);
  SetDMCFeature(kSelectionPath, u"Draft");
  SetLookFeatures();
  EXPECT_EQ(GWatermarksHandler(library.get()).Import(settings.get(), changes.get()), 1);
  // No matching record leaves the selection name and number as they were, and neither is recorded.
  EXPECT_EQ(TextOf(current, 383), "SAMPLE");
  EXPECT_EQ(ValueOf(current, 1112), 3);
  EXPECT_EQ(ValueOf(current, 403), 64);
  EXPECT_EQ(ChangedIds(), (std::vector<int32_t>{403, 388, 382, 393, 394, 386, 398, 399, 400}));
  for (size_t i : {0u, 1u, 2u}) EXPECT_EQ(ValueOf(Record(i), 403), 224);

  // A record of the number without a name is not selected either.
  ClearRecords();
  const int32_t nameId = 384;
  // Record(2) is SAMPLE with built-in 3; without its 384 name it cannot be matched.
  delete Record(2)->RemoveChildById(nameId);
  SetDMCFeature(kSelectionPath, u"Sample");
  // The import still reports 1, but Record(2) keeps its 224 shade.
  EXPECT_EQ(GWatermarksHandler(library.get()).Import(settings.get(), changes.get()), 1);
  EXPECT_EQ(ValueOf(Record(2), 403), 224);
  EXPECT_EQ(ValueOf(Record(2), 1112), 3);
}

TEST_F(WatermarkHandlersTest, SelectionFailuresReadNoDetails) {
  GWatermarksHandler handler(library.get());
  SetLookFeatures();
  // The selection is unknown to the library, or its option to the table.
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 0);
  // "DRAFT" differs from "Draft" in case and matches no option.
  SetDMCFeature(kSelectionPath, u"DRAFT");
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 0);
  EXPECT_EQ(changes->GetEntryCount(), 0);
  EXPECT_EQ(ValueOf(current, 403), 224);
  // Without a pool the selection is recognised and nothing else happens.
  ClearRecords();
  SetDMCFeature(kSelectionPath, u"Draft");
  // The pool is removed from 366 and owned by the unique_ptr, so it is freed at scope end.
  GAttributeComposite* preferences = dynamic_cast<GAttributeComposite*>(settings->FindById(366));
  std::unique_ptr<GAttribute> removed(preferences->RemoveChild(pool));
  EXPECT_EQ(handler.Import(settings.get(), changes.get()), 1);
  // One context call shows the selection was read and recognised even though nothing was applied.
  EXPECT_EQ(Count("DMCSetContext"), 1);
  EXPECT_EQ(changes->GetEntryCount(), 0);
  EXPECT_EQ(TextOf(current, 383), "");
  // The selection's own attributes must exist.
  for (int32_t id : {383, 1112}) {
    // Builds a current group that lacks either 383 or 1112; Import returns 0 in both cases.
    GAttributeComposite missing;
    auto* job2 = MakeGroup(364);
    auto* watermark = MakeGroup(379, {{1112, 0}});
    AddString(watermark, 383, "");
    delete watermark->RemoveChildById(id);
    job2->AddChild(watermark);
    missing.AddChild(job2);
    EXPECT_EQ(handler.Import(&missing, changes.get()), 0);
  }
}

TEST_F(WatermarkHandlersTest, SelectionExportStopsWhereTheSelectionEnds) {
  GWatermarksHandler handler(library.get());
  struct Case {
    const char* name;
    int16_t builtIn;
    const char* selected;
    bool keepPool;
    int result;
    std::vector<std::u16string> exports;
  };
  const std::u16string draft = std::u16string(kSelectionPath) + u"=Draft";
  // Built-in 0 exports None whatever the name. A name matching no record, even a prefix, still
  // exports by number 2. With no pool, the selection is written but the result is 0. Number 9 has
  // no row, so nothing is written.
  const std::vector<Case> cases = {
      {"none", 0, "", true, 1, {std::u16string(kSelectionPath) + u"=None"}},
      {"name in no record", 2, "Drafts", true, 1, {draft}},
      {"name is a prefix", 2, "Dra", true, 1, {draft}},
      {"no pool", 2, "Draft", false, 0, {draft}},
      {"no row", 9, "Draft", true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDMC().exports.clear();
    Set(current, 1112, c.builtIn);
    dynamic_cast<GStringAttribute*>(current->FindById(383))->SetString(c.selected);
    // Holds a removed pool only for the no-pool case so it can be put back.
    std::unique_ptr<GAttribute> removed;
    GAttributeComposite* preferences = dynamic_cast<GAttributeComposite*>(settings->FindById(366));
    if (!c.keepPool) removed.reset(preferences->RemoveChild(pool));
    EXPECT_EQ(handler.Export(settings.get()), c.result);
    EXPECT_EQ(Exports(), c.exports);
    // Restores the pool so the later cases and checks still see all records.
    if (removed) preferences->AddChild(removed.release());
  }
  // A refused selection is no selection: nothing more is written.
  FakeDMC().exports.clear();
  Set(current, 1112, 2);
  dynamic_cast<GStringAttribute*>(current->FindById(383))->SetString("Draft");
  // The library refuses the selection, so none of the record's look is written and the result is
  // 0.
  FakeDMC().refusedExports = {draft};
  EXPECT_EQ(handler.Export(settings.get()), 0);
  EXPECT_EQ(Exports(), std::vector<std::u16string>{draft});
  // Without 383 the selection is written and the result is 0.
  FakeDMC().refusedExports.clear();
  FakeDMC().exports.clear();
  // With 383 gone, the selection by number is still written, but the result drops to 0.
  delete current->RemoveChildById(383);
  EXPECT_EQ(handler.Export(settings.get()), 0);
  EXPECT_EQ(Exports(), std::vector<std::u16string>{draft});
}

TEST_F(WatermarkHandlersTest, TheCreatorMakesTheSelectionHandler) {
  // The creator is taken by address, so CreateWatermarksHandler must match the
  // GConfigHandlerCreator signature.
  const GConfigHandlerCreator creator = &CreateWatermarksHandler;
  // The second argument is given as nullptr and the handler is still created.
  std::unique_ptr<GConfigFeatureHandler> handler(creator(library.get(), nullptr));
  ASSERT_NE(dynamic_cast<GWatermarksHandler*>(handler.get()), nullptr);
  EXPECT_EQ(handler->GetLibrary(), library.get());
  // Without a library every handler does nothing.
  GWatermarksHandler bare;
  GWMFontEscapementHandler escapement;
  SetDMCFeature(kSelectionPath, u"Draft");
  EXPECT_EQ(bare.Import(settings.get(), changes.get()), 0);
  EXPECT_EQ(bare.Export(settings.get()), 0);
  EXPECT_EQ(escapement.Import(settings.get(), changes.get()), 0);
  EXPECT_EQ(escapement.Export(current), 0);
}

}  // namespace
