// The watermark filter: which pages get the print-side instance's
// watermark command, what the description holds, the colours of the
// shades, and pages that come without a medium.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/GConfiguration.h"
#include "model/GPassThroughCommand.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPrinter.h"
#include "printpath/GFrontEndInstance.h"
#include "printpath/filters/GWatermarkFilter.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "w32test/Testing.h"

namespace {

// A front end that makes a face per page and a placeholder command per
// watermark, and notes what it was asked.
class WatermarkFrontEnd : public GFrontEndInstance {
 public:
  WatermarkFrontEnd() {
    SetNames(RWWString(u"Test Printer"), RWWString(u"Test Driver"), RWWString(u"LPT1:"));
    const int32_t rootId = GFeatureIds::kDeviceOptions;
    settings_ = new GAttributeComposite(&rootId);
    options_ = new GAttributeComposite(&GFeatureIds::kDocumentSettings2);
    settings_->AddChild(options_);
    SetStoredDocumentSettings(settings_);
  }
  ~WatermarkFrontEnd() override { SetStoredDocumentSettings(nullptr); }

  // The test drives the document itself.
  int16_t EnsureDocumentStarted() override { return 0; }

  void PrintTextAsBlack() {
    options_->AddChild(qvtest::Value(GFeatureIds::kTextAsBlack, 1));
    BeginJob();
  }

  uint32_t CreateWatermarkFace(const GWatermarkDescription& description, GShortPoint pageSize) override {
    if (noFaces) return 0;
    heights.push_back(description.height);
    faceSizes.push_back(pageSize);
    return ++facesMade;
  }
  void ReleaseWatermarkFace(uint32_t* face) override {
    ++released;
    *face = 0;
  }
  GCommand* CreateWatermarkCommand(RWWString text, uint32_t face, GShortPoint, const GWatermarkColour& colour,
                                   GMedia* medium, int32_t) override {
    texts.emplace_back(text.Data(), text.Length());
    colours.push_back(colour);
    EXPECT_NE(face, 0u);
    EXPECT_NE(medium, nullptr);
    if (marksAsData) {
      const uint8_t mark[] = {'W', 'M'};
      return new GPassThroughCommand(mark, 2, 0, nullptr);
    }
    return new GNullCommand;
  }

  // The printer's configuration (taken over), which the copy filter reads.
  void UseConfiguration(GConfiguration* configuration) {
    auto* root = new GPeripheralComposite(&GFeatureIds::kDeviceModelRoot);
    auto* printer = new GPrinter(&GFeatureIds::kDeviceEntry);
    printer->SetConfiguration(configuration);
    root->AddChild(printer);
    SetDeviceModel(root);
  }

  bool noFaces = false;
  // Watermarks as a pass-through command, which a spooled page keeps.
  bool marksAsData = false;
  uint32_t facesMade = 0;
  int released = 0;
  std::vector<int32_t> heights;
  std::vector<GShortPoint> faceSizes;
  std::vector<std::u16string> texts;
  std::vector<GWatermarkColour> colours;

 private:
  GAttributeComposite* settings_ = nullptr;
  GAttributeComposite* options_ = nullptr;
};

// A watermark record as the print-side instance copies it into the job.
struct Record {
  int16_t firstPageOnly = 0;
  int16_t source = 0;
  const char* text = "DRAFT";
  const char* face = "Arial";
  int16_t style = 0;
  int16_t size = 80;
  int16_t angle = 45;
  int16_t red = 255, green = 255, blue = 255;
  int16_t shade = 200;
};

GAttributeComposite* WatermarkGroup(const Record& r) {
  using namespace GFeatureIds;
  auto* group = new GAttributeComposite(&kWatermarks);
  group->AddChild(qvtest::Value(kWMFirstPageOnly, r.firstPageOnly));
  group->AddChild(qvtest::Value(kWatermarkSource, r.source));
  group->AddChild(new GStringAttribute(r.text, &kWatermarkText));
  group->AddChild(new GStringAttribute(r.face, &kWMFont));
  group->AddChild(qvtest::Value(kWMFontCharSet, 0));
  group->AddChild(qvtest::Value(kWMFontStyle, r.style));
  group->AddChild(qvtest::Value(kWMFontWidth, -3));
  group->AddChild(qvtest::Value(kWMFontSize, r.size));
  group->AddChild(qvtest::Value(kWMFontEscapement, 0));
  group->AddChild(qvtest::Value(kWMCustomAngle, r.angle));
  group->AddChild(qvtest::Value(kWMRed, r.red));
  group->AddChild(qvtest::Value(kWMGreen, r.green));
  group->AddChild(qvtest::Value(kWMBlue, r.blue));
  group->AddChild(qvtest::Value(kWMShadeLevel, r.shade));
  return group;
}

GState* PageSettings(uint16_t dpi, bool withMedium = true) {
  auto* settings = new GState(&GFeatureIds::kPageState);
  if (!withMedium) return settings;
  const GShortPoint size(static_cast<int16_t>(8.5 * dpi), static_cast<int16_t>(11 * dpi));
  const GShortPoint extent(static_cast<int16_t>(size.x - 100), static_cast<int16_t>(size.y - 100));
  const GShortPoint origin(50, 50);
  settings->AddChild(new GMedia("Letter", &size, &extent, &origin, 0, 1, dpi, dpi, &GFeatureIds::kPageMedia));
  return settings;
}

class WatermarkFilterTest : public ::testing::Test {
 protected:
  GCountedPtr Send(GCommand* command) {
    GCountedPtr held(command);
    return filter_.Send(command);
  }
  void StartDocument(GAttributeComposite* group) {
    auto* settings = new GState(&GFeatureIds::kJobSettings);
    if (group != nullptr) settings->AddChild(group);
    Send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &frontEnd_, &frontEnd_, settings));
  }
  // Sends one page; true when its end came back behind a watermark.
  bool Page(uint16_t dpi = 600, bool withMedium = true) {
    Send(new GPageStart(PageSettings(dpi, withMedium)));
    const GCountedPtr end = Send(new GPageEnd);
    auto* composite = dynamic_cast<GCommandComposite*>(end.Pointee());
    if (composite == nullptr) {
      EXPECT_EQ(end.Pointee()->ClassId(), GPageEndClassId);
      return false;
    }
    // The watermark first, then the page end, nothing else.
    std::vector<RWClassID> members;
    MPersistentIterator* it = composite->CreateIterator();
    while (it->Advance()) members.push_back(it->Current()->ClassId());
    delete it;
    EXPECT_EQ(members, (std::vector<RWClassID>{GNullCommandClassId, GPageEndClassId}));
    return true;
  }
  std::vector<bool> Pages(int count) {
    std::vector<bool> marked;
    for (int i = 0; i < count; ++i) marked.push_back(Page());
    return marked;
  }

  WatermarkFrontEnd frontEnd_;
  GWatermarkFilter filter_;
};

TEST_F(WatermarkFilterTest, EveryPageTheFirstPageOnlyOrNone) {
  struct Case {
    const char* name;
    int16_t firstPageOnly;
    int16_t source;
    std::vector<bool> marked;
  } cases[] = {
      {"every page", 0, 0, {true, true, true}},
      {"first page only", 1, 0, {true, false, false}},
      {"no pages", 2, 0, {false, false, false}},
      {"another value", 7, 0, {false, false, false}},
      {"drawn by another source", 0, 1, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filter_.RebuildCurrentState();
    Record record;
    record.firstPageOnly = c.firstPageOnly;
    record.source = c.source;
    StartDocument(WatermarkGroup(record));
    EXPECT_EQ(filter_.IsActive() != 0, c.marked[0]);
    EXPECT_EQ(Pages(3), c.marked);
    Send(new GDocumentEnd);
  }
  // A document without a watermark group prints none.
  filter_.RebuildCurrentState();
  StartDocument(nullptr);
  EXPECT_EQ(filter_.IsActive(), 0);
  // Each watermark made one face, given back after its command; the end
  // of a document that drew gives back what is left.
  EXPECT_EQ(frontEnd_.facesMade, 4u);
  EXPECT_EQ(frontEnd_.released, 4 + 2);
  EXPECT_EQ(frontEnd_.texts, std::vector<std::u16string>(4, u"DRAFT"));
}

TEST_F(WatermarkFilterTest, ABreakKeepsCountingOnlyANewDocumentStartsTheFirstPageAgain) {
  Record record;
  record.firstPageOnly = 1;
  StartDocument(WatermarkGroup(record));
  EXPECT_TRUE(Page());
  Send(new GDocumentBreak);
  EXPECT_FALSE(Page());
  Send(new GDocumentEnd);
  filter_.RebuildCurrentState();
  StartDocument(WatermarkGroup(record));
  EXPECT_EQ(Pages(2), (std::vector<bool>{true, false}));
  // A job abort releases what the filter holds.
  Send(new GJobAbort);
  EXPECT_EQ(frontEnd_.released, 2 + 2);
}

// A page start of class 711 (no class of the module's, as an add-on's stage
// may send one) starts a page as GPageStart does: it is counted, and its
// medium is the one the watermark is made for.
class OtherPageStart : public GCommand {
 public:
  explicit OtherPageStart(GState* settings) : GCommand(settings, nullptr) {}
  OtherPageStart* CreateSameKind() const override { return new OtherPageStart(nullptr); }
  OtherPageStart* Clone() const override { return new OtherPageStart(*this); }
  RWClassID ClassId() const override { return 711; }
  int16_t Dispatch(GPeripheral*) override { return 0; }
};

TEST_F(WatermarkFilterTest, APageStartOfClass711IsAPageStart) {
  Record record;
  record.firstPageOnly = 1;
  StartDocument(WatermarkGroup(record));
  GCountedPtr start = Send(new OtherPageStart(PageSettings(300)));
  EXPECT_EQ(start.Pointee()->ClassId(), 711u) << "it passes on";
  const GCountedPtr end = Send(new GPageEnd);
  EXPECT_NE(dynamic_cast<GCommandComposite*>(end.Pointee()), nullptr) << "the first page carries the watermark";
  ASSERT_EQ(frontEnd_.heights.size(), 1u);
  EXPECT_EQ(frontEnd_.heights[0], -333) << "made for the 300-dpi medium it brought";
  EXPECT_FALSE(Page()) << "the next page is the second";
}

TEST_F(WatermarkFilterTest, APageWithoutAMediumGoesWithoutAWatermark) {
  StartDocument(WatermarkGroup(Record{}));
  EXPECT_FALSE(Page(600, false));
  EXPECT_TRUE(Page(600, true));
  EXPECT_FALSE(Page(600, false));
  // The front end cannot make a face: the page ends as it came.
  frontEnd_.noFaces = true;
  EXPECT_FALSE(Page());
  EXPECT_EQ(frontEnd_.facesMade, 1u);
}

TEST_F(WatermarkFilterTest, TheDescriptionComesFromTheRecordAndTheHeightFromThePage) {
  struct Case {
    int16_t style;
    int16_t size;
    uint16_t dpi;
    int32_t weight, italic, underline, strikeout, height;
  } cases[] = {
      {3, 80, 600, 700, 1, 0, 0, -666},
      {8, 80, 300, 400, 0, 0, 1, -333},
      {0x14, 36, 600, 400, 0, 1, 0, -300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    filter_.RebuildCurrentState();
    Record record;
    record.style = c.style;
    record.size = c.size;
    StartDocument(WatermarkGroup(record));
    ASSERT_TRUE(Page(c.dpi));
    const GWatermarkDescription& d = filter_.GetDescription();
    EXPECT_EQ(d.weight, c.weight);
    EXPECT_EQ(d.italic, c.italic);
    EXPECT_EQ(d.underline, c.underline);
    EXPECT_EQ(d.strikeout, c.strikeout);
    EXPECT_EQ(frontEnd_.heights.back(), c.height);
    EXPECT_EQ(frontEnd_.faceSizes.back().x, static_cast<int16_t>(8.5 * c.dpi));
    EXPECT_EQ(d.text, RWWString(u"DRAFT"));
    EXPECT_EQ(d.textLength, 5);
    EXPECT_EQ(d.faceName, RWWString(u"Arial"));
    EXPECT_EQ(d.angle, 45);
    EXPECT_EQ(d.width, -3);
    EXPECT_EQ(d.characterSet, 0);
    EXPECT_EQ(d.outputPrecision, 4);
    Send(new GDocumentEnd);
  }
}

// The record keeps its text and face name in the ANSI code page: the
// characters the front end gets are the ones those bytes stand for there,
// the signs and letters of 1252's 0x80-0x9F included (the euro sign, low
// quotes, S and Z with caron, the dagger...), and another code page's
// letters under another ANSI code page.
TEST_F(WatermarkFilterTest, TheTextAndFaceAreReadInTheAnsiCodePage) {
  struct Case {
    const char* name;
    UINT codePage;
    const char* text;
    const char* face;
    std::u16string wideText, wideFace;
  } cases[] = {
      {"1252, 0x80-0x9F", 1252, "\x80 \x84\x93\x94 \x8A\x8E\x9A\x9E\x9F \x85\x86\x89\x99", "Arial",
       u"\u20AC \u201E\u201C\u201D \u0160\u017D\u0161\u017E\u0178 \u2026\u2020\u2030\u2122", u"Arial"},
      {"1252, Latin-1", 1252, "Br\xFBl\xE9", "Caf\xE9\x96Sans", u"Br\u00FBl\u00E9", u"Caf\u00E9\u2013Sans"},
      {"1251", 1251, "\xC4\xF0\xE0\xF4\xF2 \x88", "Arial", u"\u0414\u0440\u0430\u0444\u0442 \u20AC", u"Arial"},
  };
  // The machine's code page is 1252 again whatever the cases meet.
  struct Restore {
    ~Restore() { w32test::SetAnsiCodePage(1252); }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32test::SetAnsiCodePage(c.codePage);
    filter_.RebuildCurrentState();
    Record record;
    record.text = c.text;
    record.face = c.face;
    StartDocument(WatermarkGroup(record));
    ASSERT_TRUE(Page());
    const GWatermarkDescription& d = filter_.GetDescription();
    EXPECT_EQ(std::u16string(d.text.Data(), d.text.Length()), c.wideText);
    EXPECT_EQ(d.textLength, static_cast<int32_t>(c.wideText.size()));
    EXPECT_EQ(std::u16string(d.faceName.Data(), d.faceName.Length()), c.wideFace);
    EXPECT_EQ(frontEnd_.texts.back(), c.wideText);
    Send(new GDocumentEnd);
  }
}

TEST_F(WatermarkFilterTest, ShadesLightenTheChannelsThatAreNotFull) {
  struct Case {
    uint16_t red, green, blue;
    int32_t shade;
    uint16_t r, g, b;
  } cases[] = {
      {255, 0, 0, 100, 255, 100, 100},  {0, 9, 0, 100, 100, 255, 100},  {0, 0, 1, 100, 100, 100, 255},
      {5, 5, 0, 100, 255, 255, 100},    {0, 5, 5, 100, 100, 255, 255},  {5, 0, 5, 100, 255, 100, 255},
      {0, 0, 0, 100, 100, 100, 100},    {255, 255, 255, 100, 100, 100, 100},
      // 255 is taken as 232; 254 as it is.
      {255, 255, 255, 255, 232, 232, 232}, {255, 0, 0, 254, 255, 254, 254},
  };
  for (const auto& c : cases) {
    uint16_t r = c.red, g = c.green, b = c.blue;
    EXPECT_EQ(filter_.ShadeColor(c.shade, &r, &g, &b), 0);
    EXPECT_EQ((std::vector<uint16_t>{r, g, b}), (std::vector<uint16_t>{c.r, c.g, c.b}))
        << c.red << "," << c.green << "," << c.blue << " shade " << c.shade;
  }
  // With text printed as black, a red watermark prints in the grey of its
  // shade.
  frontEnd_.PrintTextAsBlack();
  Record red;
  red.green = red.blue = 0;
  red.shade = 150;
  StartDocument(WatermarkGroup(red));
  ASSERT_TRUE(Page());
  const GWatermarkColour colour = frontEnd_.colours.back();
  EXPECT_EQ((std::vector<int>{colour.red, colour.green, colour.blue, colour.fourth}),
            (std::vector<int>{150, 150, 150, 255}));
}

TEST_F(WatermarkFilterTest, ACopyOrAStoredFilterStartsWithoutAJob) {
  StartDocument(WatermarkGroup(Record{}));
  ASSERT_EQ(filter_.GetMode(), GWatermarkFilter::kEveryPage);
  std::unique_ptr<GWatermarkFilter> copy(filter_.Clone());
  EXPECT_EQ(copy->GetMode(), GWatermarkFilter::kNoPages);
  EXPECT_EQ(copy->GetJobContext(), nullptr);
  EXPECT_TRUE(copy->Matches(&filter_));
  EXPECT_EQ(filter_.StoredByteCount(), GWatermarkFilter(nullptr).StoredByteCount());
  EXPECT_TRUE(filter_.DerivesFrom(760));
  // The instance's own hooks draw nothing: a page ends as it came.
  GRenderInstance& base = frontEnd_;
  EXPECT_EQ(base.GRenderInstance::CreateWatermarkFace(GWatermarkDescription(), GShortPoint(1, 1)), 0u);
}

// The driver's own copies of a watermarked document: the copy filter after
// the watermark filter spools each page with its watermark, so every copy
// carries it.
class WatermarkSpoolFactory : public qvtest::ScriptedFactory {
 public:
  RWWString GetTempDirectory(GDriverInstance*) override { return RWWString(u"C:\\WatermarkSpool"); }
};

TEST_F(WatermarkFilterTest, EveryCopyTheDriverMakesCarriesTheWatermark) {
  w32test::Reset();
  w32test::MakeDirectories(u"C:\\WatermarkSpool");
  WatermarkSpoolFactory factory;
  qvtest::ScopedUpwardServices services;
  services.Change([&factory](GUpwardServices& s) { s.factory = &factory; });
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  auto* qualifiers = new MAssociationList(GFeatureIds::kCopyQualifierList);
  const int32_t none = 0;
  qualifiers->Add(new MPersistentAssociation(new GValueAttribute(1, &none), new GStringAttribute("LOW", &none), none));
  configuration->AddChild(qualifiers);
  frontEnd_.UseConfiguration(configuration);
  frontEnd_.marksAsData = true;

  GCopyPageFilter copies;
  copies.RebuildCurrentState();
  std::vector<GCountedPtr> holders;
  const auto send = [&](GCommand* command) {
    GCountedPtr result = Send(command);
    const auto onward = [&](GCommand* c) {
      GCountedPtr out = copies.Send(c);
      if (out.Pointee() != nullptr && out.Pointee()->ClassId() == GCommandCompositeClassId) holders.push_back(out);
    };
    if (auto* composite = dynamic_cast<GCommandComposite*>(result.Pointee())) {
      MPersistentIterator* it = composite->CreateIterator();
      while (it->Advance()) onward(static_cast<GCommand*>(it->Current()));
      delete it;
    } else if (result.Pointee() != nullptr) {
      onward(static_cast<GCommand*>(result.Pointee()));
    }
  };
  Record record;
  record.firstPageOnly = 1;
  auto* settings = new GState(&GFeatureIds::kJobSettings);
  settings->AddChild(WatermarkGroup(record));
  settings->AddChild(qvtest::Value(GFeatureIds::kCopyQualifierIndex, 1));
  settings->AddChild(qvtest::Value(GFeatureIds::kCopies, 2));
  settings->AddChild(qvtest::Value(GFeatureIds::kPrinterCopies, 1));
  send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &frontEnd_, &frontEnd_, settings));
  for (int page = 0; page < 2; ++page) {
    send(new GPageStart(PageSettings(600)));
    send(new GPageEnd);
  }
  send(new GDocumentEnd);
  ASSERT_EQ(holders.size(), 1u);
  // Each spooled page, in order: whether it holds the watermark.
  std::vector<bool> marked;
  MPersistentIterator* it = holders[0].Pointee()->CreateIterator();
  while (it->Advance()) {
    auto* page = dynamic_cast<GCommandCompositeOnDisk*>(it->Current());
    if (page == nullptr) continue;
    GCountedRef mark;
    page->HandleByClass(mark, GPassThroughCommandClassId);
    page->Close();
    marked.push_back(mark.Pointee() != nullptr);
  }
  delete it;
  // The first page (watermarked on the first page only) twice, then the
  // second page twice.
  EXPECT_EQ(marked, (std::vector<bool>{true, true, false, false}));
}

}  // namespace
