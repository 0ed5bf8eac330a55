// The page filters that spool pages: what each sends downstream, in which
// order and number, for jobs sent command by command and as whole-job
// composites; the spool files' names and lifetime; store failures; the
// companion font files; SpoolLock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/GDriverInstance.h"
#include "graphics/GTransformAttribute.h"
#include "graphics/GFontDatabase.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GMedia.h"
#include "model/GFeatureIds.h"
#include "model/GPassThroughCommand.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentIterator.h"
#include "model/MPersistentAssociation.h"
#include "printpath/filters/GBackCoverFilter.h"
#include "printpath/filters/GBookletFilter.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/filters/GLetterheadFilter.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPrinter.h"
#include "printpath/filters/GReverseFilter.h"
#include "printpath/SpoolLock.h"
#include "support/shared/DriverServerTestSupport.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "support/shared/TransformPlacement.h"
#include "w32test/Testing.h"
#include "win32/File.h"
#include "win32/CRuntime.h"

namespace {

constexpr int32_t kPageMark = 4321;  // a page start's number, for reading pages back
const char16_t kSpoolDir[] = u"C:\\SpoolTest";
// A temporary directory named in Cyrillic ("Spool").
const char16_t kCyrillicSpoolDir[] = u"C:\\\u0421\u043F\u0443\u043B";

// The Cyrillic code page (1251) is the system's, for the ANSI functions and
// the runtime alike, while the object lives.
struct SpoolCyrillicCodePage {
  UINT acp = GetACP();
  std::string locale = crt::setlocale(nullptr);
  SpoolCyrillicCodePage() {
    w32test::SetAnsiCodePage(1251);
    crt::setlocale(".ACP");
  }
  ~SpoolCyrillicCodePage() {
    crt::setlocale(locale.c_str());
    w32test::SetAnsiCodePage(acp);
  }
  SpoolCyrillicCodePage(const SpoolCyrillicCodePage&) = delete;
  SpoolCyrillicCodePage& operator=(const SpoolCyrillicCodePage&) = delete;
};

class SpoolTestFactory : public qvtest::ScriptedFactory {
 public:
  RWWString directory{kSpoolDir};
  RWWString GetTempDirectory(GDriverInstance*) override { return directory; }
};

// The printer configuration the filters read: the copy qualifiers, a
// duplex unit and manual duplex decided by the output bin.
GConfiguration* SpoolTestConfiguration() {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  const int32_t listId = GFeatureIds::kCopyQualifierList;
  auto* qualifiers = new MAssociationList(listId);
  const int32_t none = 0;
  qualifiers->Add(new MPersistentAssociation(new GValueAttribute(1, &none), new GStringAttribute("LOW", &none), none));
  configuration->AddChild(qualifiers);
  const int32_t unitId = GFeatureIds::kDuplexUnit;
  configuration->AddChild(new GValueAttribute(1, &unitId));
  const int32_t modeId = GFeatureIds::kManualDuplex;
  configuration->AddChild(new GValueAttribute(3, &modeId));
  const int32_t discoveredId = GFeatureIds::kDiscoveredDuplexUnit;
  configuration->AddChild(new GValueAttribute(0, &discoveredId));
  return configuration;
}

GState* Settings(int32_t stateId, std::initializer_list<std::pair<int32_t, int16_t>> values) {
  auto* state = new GState(&stateId);
  for (const auto& [id, value] : values) state->AddChild(new GValueAttribute(value, &id));
  return state;
}

// The number a page composite's page start carries (0: none, a blank).
int PageNumberOf(MPersistentObject* page) {
  GState* settings = nullptr;
  GCountedRef record;
  if (auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(page)) {
    disk->HandleByClass(record, GPageStartClassId);
    disk->Close();
    if (auto* start = dynamic_cast<GCommand*>(record.Pointee())) settings = start->GetSettings();
  } else if (auto* start = dynamic_cast<GCommand*>(page->FindByClass(GPageStartClassId))) {
    settings = start->GetSettings();
  }
  auto* mark = settings != nullptr ? dynamic_cast<GValueAttribute*>(settings->FindById(kPageMark)) : nullptr;
  return mark != nullptr ? mark->GetValue() : 0;
}

// What a holder carries: "S" document start, page numbers (of spooled
// pages), "blank", "B" break, "E" end.
std::vector<std::string> Contents(const GCountedPtr& result) {
  std::vector<std::string> out;
  auto* holder = dynamic_cast<GCommandComposite*>(result.Pointee());
  if (holder == nullptr) {
    out.push_back(result.Pointee() != nullptr ? "class " + std::to_string(result.Pointee()->ClassId()) : "none");
    return out;
  }
  MPersistentIterator* it = holder->CreateIterator();
  while (it->Advance()) {
    MPersistentObject* member = it->Current();
    switch (member->ClassId()) {
      case GDocumentStartClassId: out.push_back("S"); break;
      case GDocumentEndClassId: out.push_back("E"); break;
      case GDocumentBreakClassId: out.push_back("B"); break;
      // A page made in memory is a blank one the filter added.
      case GCommandCompositeClassId: out.push_back("blank"); break;
      default: out.push_back(std::to_string(PageNumberOf(member)));
    }
  }
  delete it;
  return out;
}

class SpoolingFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    w32test::MakeDirectories(kSpoolDir);
    services_.Change([this](GUpwardServices& s) { s.factory = &factory_; });
  }

  GDocumentStart* Start(std::initializer_list<std::pair<int32_t, int16_t>> values,
                        GDriverInstance* instance = nullptr) {
    return new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"),
                              instance != nullptr ? instance : &instance_, Settings(GFeatureIds::kJobSettings, values));
  }
  // Sends the job: document start, pages 1..n (each with a pass-through
  // command and a graphic-free null content), an optional break after the
  // page numbered breakAfter, and the document end. What comes back for
  // each command is kept; the results that are holders are returned.
  std::vector<GCountedPtr> Run(GPeripheral& filter, GDocumentStart* start, int pages, int breakAfter = -1,
                               std::vector<std::pair<int, std::string>>* swallowed = nullptr) {
    std::vector<GCountedPtr> holders;
    auto send = [&](GCommand* command) {
      GCountedPtr result = filter.Send(command);
      if (result.Pointee() != nullptr && result.Pointee()->ClassId() == GCommandCompositeClassId)
        holders.push_back(result);
      else if (swallowed != nullptr && result.Pointee() != nullptr)
        swallowed->emplace_back(static_cast<int>(result.Pointee()->ClassId()), "");
    };
    send(start);
    for (int n = 1; n <= pages; ++n) {
      send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, static_cast<int16_t>(n)}})));
      const uint8_t bytes[] = {0x1b, 'E'};
      send(new GPassThroughCommand(bytes, 2, 0, nullptr));
      send(new GPageEnd);
      if (n == breakAfter) send(new GDocumentBreak);
    }
    send(new GDocumentEnd);
    return holders;
  }

  // Sends one command; a holder that comes back is kept in holder.
  static void SendKeepingHolder(GPeripheral& filter, GCommand* command, GCountedPtr& holder) {
    GCountedPtr held(command);
    GCountedPtr result = filter.Send(command);
    if (result.Pointee() != nullptr && result.Pointee()->ClassId() == GCommandCompositeClassId) holder = result;
  }

  SpoolTestFactory factory_;
  qvtest::ScopedUpwardServices services_;
  qvtest::PrinterConfiguredInstance instance_{SpoolTestConfiguration()};
};

using Contents_t = std::vector<std::string>;

TEST_F(SpoolingFilterTest, CopyFilterRepeatsEachPageAndSwallowsTheDocumentUntilItsEnd) {
  GCopyPageFilter filter;
  std::vector<std::pair<int, std::string>> swallowed;
  auto holders = Run(filter,
                     Start({{GFeatureIds::kCopyQualifierIndex, 1},
                            {GFeatureIds::kCopies, 3},
                            {GFeatureIds::kPrinterCopies, 1}}),
                     3, -1, &swallowed);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "1", "1", "1", "2", "2", "2", "3", "3", "3", "E"}));
  for (const auto& [classId, text] : swallowed) EXPECT_EQ(classId, static_cast<int>(GNoCommandClassId));
  // The document start leaves with one copy: no later stage multiplies again.
  auto* holder = dynamic_cast<GCommandComposite*>(holders[0].Pointee());
  auto* start = dynamic_cast<GCommand*>(holder->FindByClass(GDocumentStartClassId));
  auto* copies = dynamic_cast<GValueAttribute*>(start->GetSettings()->FindById(GFeatureIds::kCopies));
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->GetValue(), 1);
  // Each spooled page names a companion font file of its own.
  std::set<std::string> companions;
  MPersistentIterator* pages = holder->CreateIterator();
  while (pages->Advance()) {
    auto* page = dynamic_cast<GCommandCompositeOnDisk*>(pages->Current());
    if (page == nullptr || page->GetSettings() == nullptr) continue;
    auto* path = dynamic_cast<GStringAttribute*>(page->GetSettings()->FindById(GFeatureIds::kSpoolCompanionFilePath));
    if (path != nullptr) companions.insert(path->GetString().Data());
  }
  delete pages;
  EXPECT_EQ(companions.size(), 3u);
}

TEST_F(SpoolingFilterTest, PassThroughDataIsRecordedWithItsPageNotDropped) {
  GReverseFilter filter;
  auto holders = Run(filter, Start({{GFeatureIds::kPageOrder, 1}}), 2);
  ASSERT_EQ(holders.size(), 1u);
  auto* holder = dynamic_cast<GCommandComposite*>(holders[0].Pointee());
  MPersistentIterator* it = holder->CreateIterator();
  int pagesWithData = 0;
  while (it->Advance()) {
    auto* page = dynamic_cast<GCommandCompositeOnDisk*>(it->Current());
    if (page == nullptr) continue;
    GCountedRef data;
    page->HandleByClass(data, GPassThroughCommandClassId);
    page->Close();
    pagesWithData += data.Pointee() != nullptr ? 1 : 0;
  }
  delete it;
  EXPECT_EQ(pagesWithData, 2) << "the escape bytes reach the printer with their page";
}

TEST_F(SpoolingFilterTest, CopyFilterSendsEveryPageOnceAfterABreakThatSplitsTheDocumentUnevenly) {
  GCopyPageFilter filter;
  auto holders = Run(filter,
                     Start({{GFeatureIds::kCopyQualifierIndex, 1},
                            {GFeatureIds::kCopies, 2},
                            {GFeatureIds::kPrinterCopies, 1}}),
                     3, 1);
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "1", "1", "B"}));
  EXPECT_EQ(Contents(holders[1]), (Contents_t{"2", "2", "3", "3", "E"}));
}

TEST_F(SpoolingFilterTest, CopyFilterStaysOutOfJobsItHasNothingToDoIn) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int32_t, int16_t>> settings;
  } cases[] = {
      {"printer makes the copies", {{GFeatureIds::kCopyQualifierIndex, 1}, {GFeatureIds::kCopies, 3}, {GFeatureIds::kPrinterCopies, 3}}},
      {"one copy", {{GFeatureIds::kCopyQualifierIndex, 1}, {GFeatureIds::kCopies, 1}, {GFeatureIds::kPrinterCopies, 1}}},
      {"qualifier not LOW", {{GFeatureIds::kCopyQualifierIndex, 0}, {GFeatureIds::kCopies, 3}, {GFeatureIds::kPrinterCopies, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GCopyPageFilter filter;
    EXPECT_TRUE(Run(filter, Start(c.settings), 2).empty());
    EXPECT_EQ(filter.IsActive(), 0);
  }
}

TEST_F(SpoolingFilterTest, ReverseFilterSendsTheLastPageFirst) {
  GReverseFilter filter;
  auto holders = Run(filter, Start({{GFeatureIds::kPageOrder, 1}}), 4);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "4", "3", "2", "1", "E"}));
  GReverseFilter front;
  EXPECT_TRUE(Run(front, Start({{GFeatureIds::kPageOrder, 0}}), 2).empty());
}

TEST_F(SpoolingFilterTest, ManualDuplexSendsBothPassesAroundTheBreak) {
  GManualDuplexFilter filter;
  auto holders = Run(filter, Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}}), 5, 5);
  ASSERT_EQ(holders.size(), 2u);
  // Without a matching output bin: the even sides first (with a blank back
  // for the odd count), the odd ones after the break.
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "2", "4", "blank", "B"}));
  EXPECT_EQ(Contents(holders[1]), (Contents_t{"1", "3", "5", "E"}));
  // The blank is the back of page 5: it is made with page 5's settings
  // (its paper), not with an earlier page's.
  int blankOf = -1;
  MPersistentIterator* it = dynamic_cast<GCommandComposite*>(holders[0].Pointee())->CreateIterator();
  while (it->Advance())
    if (it->Current()->ClassId() == GCommandCompositeClassId) blankOf = PageNumberOf(it->Current());
  delete it;
  EXPECT_EQ(blankOf, 5);
}

// A document break does not end the document: a filter that holds pages
// sends those before the break with it, takes up the pages after it and
// sends them at the document's end, whether they come one command at a
// time or whole in the composite of an earlier spooling filter (the second
// pass of manual duplex).
TEST_F(SpoolingFilterTest, ReverseFilterTakesUpThePagesAfterABreak) {
  GReverseFilter single;
  auto holders = Run(single, Start({{GFeatureIds::kPageOrder, 1}}), 4, 2);
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "2", "1", "B"}));
  EXPECT_EQ(Contents(holders[1]), (Contents_t{"4", "3", "E"}));

  GManualDuplexFilter duplex;
  auto passes = Run(duplex,
                    Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}, {GFeatureIds::kPageOrder, 1}}),
                    5, 5);
  ASSERT_EQ(passes.size(), 2u);
  GReverseFilter reverse;
  const GCountedPtr first = reverse.Send(dynamic_cast<GCommand*>(passes[0].Pointee()));
  EXPECT_EQ(Contents(first), (Contents_t{"S", "blank", "4", "2", "B"}));
  const GCountedPtr second = reverse.Send(dynamic_cast<GCommand*>(passes[1].Pointee()));
  EXPECT_EQ(Contents(second), (Contents_t{"5", "3", "1", "E"})) << "the second pass is printed too";
  EXPECT_EQ(reverse.GetEffectFlags(), 0) << "the document is over";
}

// Manual duplex of one page has no second pass: it sends its document in
// two parts, the start with the page at the break and the end alone. The
// next filter takes the first part in and lets nothing of it through, so
// that the document starts once downstream and the page prints once.
TEST_F(SpoolingFilterTest, APartOfAJobWithoutItsEndIsTakenInWhole) {
  GManualDuplexFilter duplex;
  auto passes = Run(duplex,
                    Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}, {GFeatureIds::kPageOrder, 1}}),
                    1, 1);
  ASSERT_EQ(passes.size(), 2u);
  ASSERT_EQ(Contents(passes[0]), (Contents_t{"S", "1"}));
  ASSERT_EQ(Contents(passes[1]), (Contents_t{"E"}));
  GReverseFilter reverse;
  const GCountedPtr first = reverse.Send(dynamic_cast<GCommand*>(passes[0].Pointee()));
  ASSERT_NE(first.Pointee(), nullptr);
  EXPECT_EQ(first.Pointee()->ClassId(), GNoCommandClassId) << "the first part went on as it came";
  GCountedPtr second = reverse.Send(dynamic_cast<GCommand*>(passes[1].Pointee()));
  // The end part goes through member by member: its end became the holder.
  auto* outer = dynamic_cast<GCommandComposite*>(second.Pointee());
  ASSERT_NE(outer, nullptr);
  if (outer->GetEntryCount() == 1)
    if (MPersistentObject* holder = outer->FindByClass(GCommandCompositeClassId)) second = GCountedPtr(holder);
  EXPECT_EQ(Contents(second), (Contents_t{"S", "1", "E"}));
}

// Back to front on both sides of the sheet: the sheets go out last first,
// each keeping its two sides; an odd last side gets a blank back of its
// own paper rather than the next page. (A printer whose manual duplex is
// on and that has no duplex unit prints one side a sheet: nothing is added
// there.)
TEST_F(SpoolingFilterTest, ReversedDuplexKeepsEachSheetsSidesTogether) {
  qvtest::PrinterConfiguredInstance duplexPrinter(new GConfiguration(GFeatureIds::kPeripheralConfiguration));
  struct Case {
    int pages;
    Contents_t sent;
  } cases[] = {{3, {"S", "blank", "3", "2", "1", "E"}}, {4, {"S", "4", "3", "2", "1", "E"}}, {1, {"S", "blank", "1", "E"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    GReverseFilter filter;
    auto holders =
        Run(filter, Start({{GFeatureIds::kPageOrder, 1}, {GFeatureIds::kDuplex, 2}}, &duplexPrinter), c.pages);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(Contents(holders[0]), c.sent);
    auto* holder = dynamic_cast<GCommandComposite*>(holders[0].Pointee());
    if (c.pages % 2 == 1) {
      auto* blank = dynamic_cast<GCommandComposite*>(holder->FindByClass(GCommandCompositeClassId));
      ASSERT_NE(blank, nullptr);
      EXPECT_EQ(PageNumberOf(blank), c.pages) << "the blank is the back of the last page, on its paper";
    }
  }
  // One side a sheet (a one-sided document, or a printer whose manual
  // duplex is on without a duplex unit): nothing is added.
  GDriverInstance* const printers[] = {&duplexPrinter, &instance_};
  for (GDriverInstance* instance : printers) {
    const int16_t duplex = instance == &instance_ ? 2 : 0;
    GReverseFilter oneSided;
    auto holders = Run(oneSided, Start({{GFeatureIds::kPageOrder, 1}, {GFeatureIds::kDuplex, duplex}}, instance), 3);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "3", "2", "1", "E"}));
  }
}

// The printer pairs sides as each page asks, whatever the document says: a
// one-sided document's letterhead pages go through the duplex path with
// their blank backs, and a back cover after them asks for duplex too. An
// odd last side that asks for duplex gets its blank back, so that reversed
// each page stays on its own sheet's side; one that asks for none gets none.
TEST_F(SpoolingFilterTest, ReversedSidesPairAsTheLastPageAsksDuplex) {
  qvtest::PrinterConfiguredInstance duplexPrinter(new GConfiguration(GFeatureIds::kPeripheralConfiguration));
  struct Case {
    int16_t documentDuplex, pageDuplex;
    GDriverInstance* instance;
    Contents_t sent;
  } cases[] = {
      {0, 2, &duplexPrinter, {"S", "blank", "3", "2", "1", "E"}},
      {2, 0, &duplexPrinter, {"S", "3", "2", "1", "E"}},
      {0, 0, &duplexPrinter, {"S", "3", "2", "1", "E"}},
      // A printer whose manual duplex is on is asked for duplex by the
      // document alone, never page by page.
      {0, 2, &instance_, {"S", "3", "2", "1", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.documentDuplex) + " " + std::to_string(c.pageDuplex));
    GReverseFilter filter;
    GCountedPtr holder;
    SendKeepingHolder(filter, Start({{GFeatureIds::kPageOrder, 1}, {GFeatureIds::kDuplex, c.documentDuplex}}, c.instance),
                      holder);
    for (int16_t n = 1; n <= 3; ++n) {
      SendKeepingHolder(
          filter, new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, n}, {GFeatureIds::kDuplex, c.pageDuplex}})),
          holder);
      SendKeepingHolder(filter, new GPageEnd, holder);
    }
    SendKeepingHolder(filter, new GDocumentEnd, holder);
    EXPECT_EQ(Contents(holder), c.sent);
  }
}

// The empty back that keeps a sheet whole belongs to a run of sides the
// printer pairs, not to the count of all sides: a side asking for no
// duplex is a sheet by itself. The reversed sides are the exact reverse
// of the forward sheets: a one-sided first page before two paired sides
// gets no blank; an odd run before a one-sided page gets its blank where
// the run ends, so that the one-sided page keeps a sheet of its own.
TEST_F(SpoolingFilterTest, ReversedSidesKeepTheBlankOfTheirOwnRun) {
  qvtest::PrinterConfiguredInstance duplexPrinter(new GConfiguration(GFeatureIds::kPeripheralConfiguration));
  struct Case {
    std::vector<int16_t> duplex;  // each page's
    Contents_t sent;
  } cases[] = {
      {{0, 2, 2}, {"S", "3", "2", "1", "E"}},
      {{0, 2, 2, 2, 2}, {"S", "5", "4", "3", "2", "1", "E"}},
      {{0, 2, 2, 2}, {"S", "blank", "4", "3", "2", "1", "E"}},
      {{2, 2, 2, 0}, {"S", "4", "blank", "3", "2", "1", "E"}},
      {{2, 0, 2}, {"S", "blank", "3", "2", "blank", "1", "E"}},
      {{2, 2, 0, 0}, {"S", "4", "3", "2", "1", "E"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (int16_t d : c.duplex) trace += std::to_string(d) + " ";
    SCOPED_TRACE(trace);
    GReverseFilter filter;
    GCountedPtr holder;
    SendKeepingHolder(filter, Start({{GFeatureIds::kPageOrder, 1}, {GFeatureIds::kDuplex, 0}}, &duplexPrinter), holder);
    for (size_t n = 1; n <= c.duplex.size(); ++n) {
      SendKeepingHolder(filter,
                        new GPageStart(Settings(GFeatureIds::kPageState,
                                                {{kPageMark, static_cast<int16_t>(n)}, {GFeatureIds::kDuplex, c.duplex[n - 1]}})),
                        holder);
      SendKeepingHolder(filter, new GPageEnd, holder);
    }
    SendKeepingHolder(filter, new GDocumentEnd, holder);
    EXPECT_EQ(Contents(holder), c.sent);
  }
}

// Collated copies of a manual-duplex job: the filter sends each pass once
// for every copy, so the document asks the printer for one copy.
TEST_F(SpoolingFilterTest, ManualDuplexMakesTheCopiesAndAsksThePrinterForNone) {
  GManualDuplexFilter filter;
  auto holders = Run(filter,
                     Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}, {GFeatureIds::kPrinterCopies, 2}}),
                     2, 2);
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "2", "2", "B"}));
  EXPECT_EQ(Contents(holders[1]), (Contents_t{"1", "1", "E"}));
  auto* holder = dynamic_cast<GCommandComposite*>(holders[0].Pointee());
  auto* start = dynamic_cast<GCommand*>(holder->FindByClass(GDocumentStartClassId));
  ASSERT_NE(start, nullptr);
  auto* copies = dynamic_cast<GValueAttribute*>(start->GetSettings()->FindById(GFeatureIds::kPrinterCopies));
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->GetValue(), 1) << "the copies are asked for once";
}

// A page that asks for duplex in a one-sided document (a letterhead page
// sent through the duplex path, its blank back after it) is the front of a
// sheet: its uncollated copies go out as sheets, each copy with its back,
// not the page's copies in a row and then its back's (which printed one
// letterhead page on the back of another). A page that asks for none is a
// sheet of its own; one without a Duplex of its own follows the document.
TEST_F(SpoolingFilterTest, CopyFilterRepeatsTheSheetsOfPagesThatAskForDuplex) {
  struct Page {
    int16_t mark;
    int16_t duplex;  // -1: the page start says nothing
  };
  struct Case {
    int16_t documentDuplex;
    std::vector<Page> pages;
    Contents_t sent;
  } cases[] = {
      {0, {{1, 2}, {10, 2}, {2, 0}, {3, -1}}, {"S", "1", "10", "1", "10", "1", "10", "2", "2", "2", "3", "3", "3", "E"}},
      {2, {{1, -1}, {2, -1}, {3, 0}}, {"S", "1", "2", "1", "2", "1", "2", "3", "3", "3", "E"}},
      {0, {{1, 2}}, {"S", "1", "blank", "1", "blank", "1", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages.size());
    GCopyPageFilter filter;
    GCountedPtr holder;
    auto send = [&](GCommand* command) { SendKeepingHolder(filter, command, holder); };
    send(Start({{GFeatureIds::kCopyQualifierIndex, 1},
                {GFeatureIds::kCopies, 3},
                {GFeatureIds::kPrinterCopies, 1},
                {GFeatureIds::kDuplex, c.documentDuplex}}));
    for (const Page& page : c.pages) {
      GState* settings = Settings(GFeatureIds::kPageState, {{kPageMark, page.mark}});
      if (page.duplex >= 0) {
        const int32_t duplexId = GFeatureIds::kDuplex;
        settings->AddChild(new GValueAttribute(page.duplex, &duplexId));
      }
      send(new GPageStart(settings));
      send(new GPageEnd);
    }
    send(new GDocumentEnd);
    EXPECT_EQ(Contents(holder), c.sent);
  }
}

// A page of several (an n-up sheet) passes the ends of its first pages on
// in null commands with their settings: the copy filter, which makes the
// copies, leaves none of them asking the printer for copies again.
TEST_F(SpoolingFilterTest, CopyFilterLeavesNoRecordedCommandAskingForCopies) {
  GCopyPageFilter filter;
  GCountedPtr holder;
  auto send = [&](GCommand* command) { SendKeepingHolder(filter, command, holder); };
  send(Start({{GFeatureIds::kCopyQualifierIndex, 1}, {GFeatureIds::kCopies, 3}, {GFeatureIds::kPrinterCopies, 1}}));
  send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, 1}, {GFeatureIds::kPageCopies, 3}})));
  auto* inner = new GNullCommand;
  inner->SetSettings(Settings(GFeatureIds::kPageState, {{GFeatureIds::kPageCopies, 3}}));
  send(inner);
  send(new GPageEnd);
  send(new GDocumentEnd);
  EXPECT_EQ(Contents(holder), (Contents_t{"S", "1", "1", "1", "E"}));
  auto* pages = dynamic_cast<GCommandComposite*>(holder.Pointee());
  ASSERT_NE(pages, nullptr);
  int asking = 0, nulls = 0;
  MPersistentIterator* it = pages->CreateIterator();
  while (it->Advance()) {
    auto* page = dynamic_cast<GCommandCompositeOnDisk*>(it->Current());
    if (page == nullptr) continue;
    MPersistentIterator* records = page->CreateIterator();
    auto* handles = dynamic_cast<MPersistentHandleIterator*>(records);
    while (handles != nullptr && handles->AdvanceHandle()) {
      GCountedRef record;
      handles->CurrentHandle(record);
      auto* command = dynamic_cast<GCommand*>(record.Pointee());
      GState* settings = command != nullptr ? command->GetSettings() : nullptr;
      if (command != nullptr && command->ClassId() == GNullCommandClassId && settings != nullptr) ++nulls;
      int32_t copies = 0;
      asking += settings != nullptr && GSettingQuery::NumberAt(settings, GFeatureIds::kPageCopies, &copies) && copies > 1;
    }
    delete records;
  }
  delete it;
  EXPECT_EQ(nulls, 3) << "each copy holds the page's inner null command";
  EXPECT_EQ(asking, 0) << "recorded commands that still ask the printer for copies";
}

TEST_F(SpoolingFilterTest, ManualDuplexWithoutABreakKeepsTheDocumentStartAndTheFirstPass) {
  GManualDuplexFilter filter;
  auto holders = Run(filter, Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}}), 4);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "2", "4", "1", "3", "E"}));
}

TEST_F(SpoolingFilterTest, AWholeJobCompositeIsUnpackedByTheNextFilter) {
  GCopyPageFilter copies;
  auto first = Run(copies,
                   Start({{GFeatureIds::kCopyQualifierIndex, 1},
                          {GFeatureIds::kCopies, 2},
                          {GFeatureIds::kPrinterCopies, 1},
                          {GFeatureIds::kPageOrder, 1}}),
                   3);
  ASSERT_EQ(first.size(), 1u);
  GReverseFilter reverse;
  GCountedPtr result = reverse.Send(dynamic_cast<GCommand*>(first[0].Pointee()));
  EXPECT_EQ(Contents(result), (Contents_t{"S", "3", "3", "2", "2", "1", "1", "E"}));
}

// A job that an earlier filter sends whole, its pages in parts (a page
// start in one member, the page end in a later one) and its end in one
// member with a last page of single commands (as a back cover comes): the
// copy filter copies every page, the last one too, asks for no copies in
// any page's settings again, and ends the document.
TEST_F(SpoolingFilterTest, CopyFilterCopiesPagesInPartsAndEndsTheDocumentThatComesWithAPage) {
  auto composite = [](std::initializer_list<GCommand*> members) {
    auto* c = new GCommandComposite;
    for (GCommand* m : members) c->AddChild(m);
    return c;
  };
  auto pageStart = [](int16_t n) {
    return new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, n}, {GFeatureIds::kPageCopies, 2}}));
  };
  // Another page's settings, passed on by a null command in the page's
  // second part, as an n-up sheet does.
  auto other = [] {
    auto* null = new GNullCommand;
    null->SetSettings(Settings(GFeatureIds::kPageState, {{GFeatureIds::kPageCopies, 2}}));
    return null;
  };
  auto* whole = composite({Start({{GFeatureIds::kCopyQualifierIndex, 1},
                                  {GFeatureIds::kCopies, 2},
                                  {GFeatureIds::kPrinterCopies, 1}}),
                           composite({pageStart(1)}),
                           composite({other(), new GPageEnd}),
                           composite({pageStart(2)}),
                           composite({new GPageEnd}),
                           composite({pageStart(3), new GPageEnd, new GDocumentEnd})});
  GCountedPtr held(whole);
  GCopyPageFilter filter;
  GCountedPtr result = filter.Send(whole);
  auto* holder = dynamic_cast<GCommandComposite*>(result.Pointee());
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder, whole) << "the job passed as it came";
  std::vector<std::string> seen;
  int asking = 0;
  std::function<void(MPersistentObject*)> count = [&](MPersistentObject* object) {
    auto* command = dynamic_cast<GCommand*>(object);
    if (command == nullptr) return;
    if (object->ClassId() == GCommandCompositeClassId) {
      MPersistentIterator* it = object->CreateIterator();
      while (it->Advance()) count(it->Current());
      delete it;
      return;
    }
    GState* settings = command->GetSettings();
    auto* copies = settings != nullptr ? dynamic_cast<GValueAttribute*>(settings->FindById(GFeatureIds::kPageCopies)) : nullptr;
    asking += copies != nullptr && copies->GetValue() > 1 ? 1 : 0;
  };
  MPersistentIterator* it = holder->CreateIterator();
  while (it->Advance()) {
    MPersistentObject* member = it->Current();
    switch (member->ClassId()) {
      case GDocumentStartClassId: seen.push_back("S"); break;
      case GDocumentEndClassId: seen.push_back("E"); break;
      default: seen.push_back(std::to_string(PageNumberOf(member))); count(member);
    }
  }
  delete it;
  EXPECT_EQ(seen, (Contents_t{"S", "1", "1", "2", "2", "3", "3", "E"}));
  EXPECT_EQ(asking, 0) << "commands that still ask the printer for copies";
}

// The orientation a spooled page's page start carries (-1: none).
int OrientationOf(MPersistentObject* page) {
  GCountedRef record;
  auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(page);
  if (disk == nullptr) return -1;
  disk->HandleByClass(record, GPageStartClassId);
  disk->Close();
  auto* start = dynamic_cast<GCommand*>(record.Pointee());
  GState* settings = start != nullptr ? start->GetSettings() : nullptr;
  auto* value = settings != nullptr ? dynamic_cast<GValueAttribute*>(settings->FindById(GFeatureIds::kOrientation)) : nullptr;
  return value != nullptr ? value->GetValue() : -1;
}

TEST_F(SpoolingFilterTest, UncollatedCopiesThroughManualDuplexAreTurnedOneByOne) {
  // Two uncollated copies of a sheet of two pages: the copies repeat the
  // sheet, each copy a page record of its own, so turning the back of one
  // copy must leave the other's alone.
  GCopyPageFilter copies;
  GCountedPtr holder;
  auto send = [&](GCommand* command) {
    GCountedPtr result = copies.Send(command);
    if (result.Pointee() != nullptr && result.Pointee()->ClassId() == GCommandCompositeClassId) holder = result;
  };
  send(Start({{GFeatureIds::kCopyQualifierIndex, 1},
              {GFeatureIds::kCopies, 2},
              {GFeatureIds::kPrinterCopies, 1},
              {GFeatureIds::kDuplex, 2},
              {GFeatureIds::kStraightPaperPath, 1}}));
  for (int16_t n = 1; n <= 2; ++n) {
    send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, n}, {GFeatureIds::kOrientation, 0}})));
    send(new GPageEnd);
  }
  send(new GDocumentEnd);
  ASSERT_NE(holder.Pointee(), nullptr);
  GManualDuplexFilter duplex;
  GCountedPtr result = duplex.Send(dynamic_cast<GCommand*>(holder.Pointee()));
  // The backs of both sheets first, then the fronts.
  ASSERT_EQ(Contents(result), (Contents_t{"S", "2", "2", "1", "1", "E"}));
  std::vector<int> orientations;
  std::vector<MPersistentObject*> seen;
  MPersistentIterator* it = dynamic_cast<GCommandComposite*>(result.Pointee())->CreateIterator();
  while (it->Advance()) {
    if (it->Current()->ClassId() != GCommandCompositeOnDiskClassId) continue;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), it->Current()), 0) << "each copy is a page of its own";
    seen.push_back(it->Current());
    orientations.push_back(OrientationOf(it->Current()));
  }
  delete it;
  // The backs (both copies of page 2) are turned; the fronts are not.
  EXPECT_EQ(std::count(orientations.begin(), orientations.end(), 180), 2);
  EXPECT_EQ(std::count(orientations.begin(), orientations.end(), 0), 2);
}

// What reaches the stage after a filter, in order, composites walked
// through: "S", "B", "E", each spooled page's number, and "blank" for a
// page a filter made in memory.
void Flatten(MPersistentObject* object, std::vector<std::string>& out) {
  if (object == nullptr) return;
  switch (object->ClassId()) {
    case GDocumentStartClassId: out.push_back("S"); return;
    case GDocumentEndClassId: out.push_back("E"); return;
    case GDocumentBreakClassId: out.push_back("B"); return;
    case GCommandCompositeOnDiskClassId: out.push_back(std::to_string(PageNumberOf(object))); return;
    case GCommandCompositeClassId: break;
    default: return;
  }
  if (object->FindByClass(GPageStartClassId) != nullptr && object->FindByClass(GDocumentStartClassId) == nullptr) {
    out.push_back("blank");
    return;
  }
  MPersistentIterator* it = object->CreateIterator();
  while (it->Advance()) Flatten(it->Current(), out);
  delete it;
}

// Sends each command through two filters in turn; what comes out of the
// second is flattened into `below`.
std::function<void(GCommand*)> ThroughBoth(GPeripheral& first, GPeripheral& second, std::vector<std::string>& below) {
  return [&first, &second, &below](GCommand* command) {
    GCountedPtr held(command);
    GCountedPtr passed = first.Send(command);
    GCountedPtr result = second.Send(dynamic_cast<GCommand*>(passed.Pointee()));
    Flatten(result.Pointee(), below);
  };
}

// The driver's uncollated copies of a sheet that ends at the document
// break (the n-up filter closes its last sheet with the page end and the
// break in one composite): the copy filter's whole first part comes to
// manual duplex inside that composite, and the document start goes on
// before any page, once.
TEST_F(SpoolingFilterTest, ManualDuplexOfCopiesEndedAtTheBreakStartsTheDocumentFirst) {
  GCopyPageFilter copies;
  GManualDuplexFilter duplex;
  std::vector<std::string> below;
  const auto send = ThroughBoth(copies, duplex, below);
  auto composite = [](std::initializer_list<GCommand*> members) {
    auto* c = new GCommandComposite;
    for (GCommand* m : members) c->AddChild(m);
    return c;
  };
  send(Start({{GFeatureIds::kCopyQualifierIndex, 1},
              {GFeatureIds::kCopies, 2},
              {GFeatureIds::kPrinterCopies, 1},
              {GFeatureIds::kDuplex, 2},
              {GFeatureIds::kStraightPaperPath, 1}}));
  send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, 1}, {GFeatureIds::kOrientation, 0}})));
  send(composite({new GNullCommand}));
  send(composite({new GPageEnd, new GDocumentBreak}));
  send(new GDocumentEnd);
  // Both copies of the lone front, each on a sheet of its own: the blank
  // backs in the first pass, the fronts in the second.
  EXPECT_EQ(below, (Contents_t{"S", "blank", "blank", "B", "1", "1", "E"}));
}

// A printer whose manual duplex is on asks for duplex once for the whole
// job, never page by page: a duplex job its unit takes (no straight paper
// path) has its sheets paired by the printer, so reversed an odd last side
// needs its blank back, or it lands on the back of the sheet before it.
// Where manual duplex takes the job over (the straight paper path, or no
// duplex unit), each side is a sheet of its own and nothing is added.
// The job goes through manual duplex, then reverse order, and ends with
// a document break as the job's producer sends it.
TEST_F(SpoolingFilterTest, ReversedSidesPairWhereTheDuplexUnitTakesAManualDuplexJob) {
  auto printer = [](int16_t unit) {
    GConfiguration* configuration = SpoolTestConfiguration();
    delete configuration->RemoveChildById(GFeatureIds::kDiscoveredDuplexUnit);
    const int32_t discoveredId = GFeatureIds::kDiscoveredDuplexUnit;
    configuration->AddChild(new GValueAttribute(unit, &discoveredId));
    return configuration;
  };
  qvtest::PrinterConfiguredInstance withUnit(printer(1));
  qvtest::PrinterConfiguredInstance withoutUnit(printer(0));
  struct Case {
    const char* what;
    GDriverInstance* instance;
    int16_t documentDuplex, straightPath;
    Contents_t sent;
  } cases[] = {
      {"the duplex unit takes the job", &withUnit, 2, 0, {"S", "blank", "3", "2", "1", "B", "E"}},
      {"one-sided", &withUnit, 0, 0, {"S", "3", "2", "1", "E"}},
      // Manual duplex: the backs, then the fronts, each pass reversed.
      {"the straight paper path", &withUnit, 2, 1, {"S", "blank", "2", "B", "3", "1", "E"}},
      {"no duplex unit", &withoutUnit, 2, 0, {"S", "blank", "2", "B", "3", "1", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GManualDuplexFilter duplex;
    GReverseFilter reverse;
    std::vector<std::string> below;
    const auto send = ThroughBoth(duplex, reverse, below);
    send(Start({{GFeatureIds::kPageOrder, 1},
                {GFeatureIds::kDuplex, c.documentDuplex},
                {GFeatureIds::kStraightPaperPath, c.straightPath}},
               c.instance));
    for (int16_t n = 1; n <= 3; ++n) {
      send(new GPageStart(Settings(GFeatureIds::kPageState,
                                   {{kPageMark, n}, {GFeatureIds::kDuplex, c.documentDuplex}, {GFeatureIds::kOrientation, 0}})));
      send(new GPageEnd);
    }
    if (c.documentDuplex != 0) send(new GDocumentBreak);
    send(new GDocumentEnd);
    EXPECT_EQ(below, c.sent);
  }
}

// ---- A booklet spooled again ----

// The bytes a numbered page draws: "P" and its number.
const uint8_t* PageBytes(int n) {
  static uint8_t bytes[32][2];
  bytes[n][0] = 'P';
  bytes[n][1] = static_cast<uint8_t>(n);
  return bytes[n];
}

// The sides the printer gets, as it gets them: each page start opens a
// side, and each numbered page drawn on it is read with the place its
// origin lands on the sheet by the transform in force ("<" the sheet's
// first half across, ">" its second), in the order of the sheet's cells
// from the left; a side without a drawn page (a blank) is "-". The
// composites of the filters are walked, records on disk read back.
class SideReader {
 public:
  explicit SideReader(int16_t halfWidth) : halfWidth_(halfWidth) {}
  void Read(MPersistentObject* object) {
    if (object == nullptr) return;
    const RWClassID id = object->ClassId();
    if (id == GCommandCompositeClassId) {
      MPersistentIterator* it = object->CreateIterator();
      while (it->Advance()) Read(it->Current());
      delete it;
      return;
    }
    if (id == GCommandCompositeOnDiskClassId) {
      MPersistentIterator* it = object->CreateIterator();
      auto* records = dynamic_cast<MPersistentHandleIterator*>(it);
      while (records != nullptr && records->AdvanceHandle()) {
        GCountedRef record;
        records->CurrentHandle(record);
        Read(record.Pointee());
      }
      delete it;
      return;
    }
    if (id == GPageStartClassId) {
      sides_.emplace_back();
      transform_ = GTransformAttribute();
    }
    auto* command = dynamic_cast<GCommand*>(object);
    GState* settings = command != nullptr ? command->GetSettings() : nullptr;
    if (auto* t = settings != nullptr ? dynamic_cast<GTransformAttribute*>(settings->FindByClass(GTransformAttributeClassId))
                                      : nullptr)
      transform_ = *t;
    if (auto* bytes = dynamic_cast<GPassThroughCommand*>(object);
        bytes != nullptr && bytes->GetLength() == 2 && bytes->GetData()[0] == 'P') {
      if (sides_.empty()) sides_.emplace_back();
      double x = 0, y = 0;
      qvtest::PlaceByTransform(transform_, 0, 0, &x, &y);
      sides_.back().push_back({x, bytes->GetData()[1]});
    }
  }
  std::string Summary() const {
    std::string out;
    for (auto side : sides_) {
      std::sort(side.begin(), side.end());
      if (!out.empty()) out += " ";
      if (side.empty()) out += "-";
      for (size_t i = 0; i < side.size(); ++i)
        out += (i != 0 ? "+" : "") + std::to_string(side[i].second) + (side[i].first < halfWidth_ ? "<" : ">");
    }
    return out;
  }

 private:
  int16_t halfWidth_;
  GTransformAttribute transform_;
  std::vector<std::vector<std::pair<double, int>>> sides_;
};

// Letter at 600 dpi with a margin of 120 pixels all round.
GMedia* LetterMedium(int32_t featureId) {
  const GShortPoint size{5100, 6600}, extent{4860, 6360}, origin{120, 120};
  auto* medium = new GMedia("Letter", &size, &extent, &origin, 0, 2, 600, 600, nullptr);
  medium->SetFeatureId(featureId);
  return medium;
}

// The start of a booklet job on Letter, bound at the edge given (1 left,
// 2 right), with the driver's copy qualifier and the further settings.
GDocumentStart* BookletStart(GDriverInstance* instance, int16_t binding,
                             std::initializer_list<std::pair<int32_t, int16_t>> values) {
  GState* job = Settings(GFeatureIds::kJobSettings, {{GFeatureIds::kBookletPrintingChoice, binding},
                                                     {GFeatureIds::kCopyQualifierIndex, 1},
                                                     {GFeatureIds::kPrinterCopies, 1},
                                                     {GFeatureIds::kOrientation, 0}});
  for (const auto& [id, value] : values) job->AddChild(new GValueAttribute(value, &id));
  job->AddChild(LetterMedium(GFeatureIds::kPageMedia));
  job->AddChild(LetterMedium(GFeatureIds::kBookletMedia));
  return new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, job);
}

// A numbered Letter page up to its end (not sent when ended is false).
template <typename Send>
void SendNumberedPage(Send&& send, int n, bool ended = true) {
  GState* page = Settings(GFeatureIds::kPageState, {{GFeatureIds::kOrientation, 0}});
  page->AddChild(LetterMedium(GFeatureIds::kPageMedia));
  send(new GPageStart(page));
  send(new GPassThroughCommand(PageBytes(n), 2, 0, nullptr));
  if (ended) send(new GPageEnd);
}

// A booklet of numbered Letter pages, bound at the left, through the
// filters after it that spool its sheets again: the driver's copies, then
// reverse order or manual duplex (whose document break follows the last
// page). The sheets of the booklet come to those filters as pages the
// inner n-up pass rewrote (a sheet's first page without its end, its
// second without its start, blanks in memory): each side must keep its two
// pages, each where the booklet put it.
TEST_F(SpoolingFilterTest, ABookletsSidesSpooledAgainKeepTheirPagesAndPlaces) {
  struct Case {
    const char* name;
    int pages;
    std::initializer_list<std::pair<int32_t, int16_t>> job;
    bool manualDuplex;
    const char* sides;
  } cases[] = {
      {"reverse", 5, {{GFeatureIds::kPageOrder, 1}}, false, "4<+5> 3> 2< 1>"},
      {"copies", 6, {{GFeatureIds::kCopies, 2}}, false, "1> 2< 1> 2< 6<+3> 4<+5> 6<+3> 4<+5>"},
      {"manual duplex", 5, {}, true, "2< 4<+5> 1> 3>"},
      {"manual duplex, no blank", 4, {}, true, "2<+3> 4<+1>"},
      {"manual duplex, eight", 8, {}, true, "2<+7> 4<+5> 8<+1> 6<+3>"},
      {"copies, reverse", 5, {{GFeatureIds::kCopies, 2}, {GFeatureIds::kPageOrder, 1}}, false,
       "4<+5> 3> 4<+5> 3> 2< 1> 2< 1>"},
      {"copies, manual duplex", 5, {{GFeatureIds::kCopies, 2}}, true, "2< 2< 4<+5> 4<+5> 1> 1> 3> 3>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GBookletFilter booklet;
    GCopyPageFilter copies;
    GReverseFilter reverse;
    GManualDuplexFilter duplex;
    SideReader reader(2550);
    auto send = [&](GCommand* command) {
      GCountedPtr held(command);
      GCountedPtr result = booklet.Send(command);
      result = copies.Send(dynamic_cast<GCommand*>(result.Pointee()));
      if (c.manualDuplex) result = duplex.Send(dynamic_cast<GCommand*>(result.Pointee()));
      else result = reverse.Send(dynamic_cast<GCommand*>(result.Pointee()));
      reader.Read(result.Pointee());
    };
    send(BookletStart(&instance_, 1, c.job));
    for (int n = 1; n <= c.pages; ++n) SendNumberedPage(send, n);
    if (c.manualDuplex) send(new GDocumentBreak);
    send(new GDocumentEnd);
    EXPECT_EQ(reader.Summary(), c.sides);
  }
}

// The companion font files the spooled parts of a holder's pages name, in
// order (each part on disk, each copy too).
void CompanionFiles(MPersistentObject* object, std::vector<std::string>& out) {
  if (object == nullptr) return;
  if (auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(object)) {
    GState* settings = disk->GetSettings();
    auto* path = settings != nullptr
                     ? dynamic_cast<GStringAttribute*>(settings->FindById(GFeatureIds::kSpoolCompanionFilePath))
                     : nullptr;
    out.push_back(path != nullptr ? std::string(path->GetString().Data()) : "");
    return;
  }
  if (object->ClassId() != GCommandCompositeClassId) return;
  MPersistentIterator* it = object->CreateIterator();
  while (it->Advance()) CompanionFiles(it->Current(), out);
  delete it;
}

// The booklet's holder comes to the copy filter inside the composite its
// last page end came in (an n-up sheet closed at the document's end): the
// copy filter takes the booklet's spooled sheets as they are, each with
// the fonts saved beside it, rather than recording each side again as one
// page with the fonts of its last sheet only.
TEST_F(SpoolingFilterTest, CopiesOfABookletKeepEachSpooledSheetsFonts) {
  GBookletFilter booklet;
  GCopyPageFilter copies;
  GCountedPtr last;
  auto send = [&](GCommand* command) {
    GCountedPtr held(command);
    GCountedPtr result = booklet.Send(command);
    last = copies.Send(dynamic_cast<GCommand*>(result.Pointee()));
  };
  send(BookletStart(&instance_, 2, {{GFeatureIds::kCopies, 2}}));
  for (int n = 1; n <= 3; ++n) SendNumberedPage(send, n, n < 3);
  auto* closing = new GCommandComposite;
  closing->AddChild(new GPageEnd);
  closing->AddChild(new GDocumentEnd);
  send(closing);
  SideReader reader(2550);
  reader.Read(last.Pointee());
  // Bound at the right: 1 | 4 (blank) backed by 3 | 2, the sheet twice.
  EXPECT_EQ(reader.Summary(), "1< 3<+2> 1< 3<+2>");
  std::vector<std::string> fonts;
  CompanionFiles(last.Pointee(), fonts);
  ASSERT_EQ(fonts.size(), 6u);
  for (const std::string& path : fonts) EXPECT_NE(path.find(".fnt"), std::string::npos) << path << ": the booklet's fonts";
  EXPECT_NE(fonts[2], fonts[3]) << "the side's two sheets each name their own fonts";
}

TEST_F(SpoolingFilterTest, SpoolFileNamesHoldTheProcessTheInstanceAndThePage) {
  const RWWString name = GSpoolingFilter::BaseName(0x2a, 7, 3);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%x-2a-7-3", static_cast<unsigned>(getpid()));
  EXPECT_EQ(std::string(name.NarrowAscii().Data()), expected);
  EXPECT_NE(GSpoolingFilter::BaseName(1, 1, 2).NarrowAscii(), GSpoolingFilter::BaseName(2, 1, 1).NarrowAscii())
      << "both numbers are kept, not folded into one";

  // Two jobs of one process, both of an instance without a server handle,
  // keep apart: the second job's pages do not take the first's files.
  GReverseFilter a, b;
  a.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  b.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  a.Send(new GPageStart(Settings(GFeatureIds::kPageState, {})));
  const RWWString first = a.GetPageFilePath();
  a.Send(new GPageEnd);
  b.Send(new GPageStart(Settings(GFeatureIds::kPageState, {})));
  EXPECT_NE(b.GetPageFilePath().NarrowAscii(), first.NarrowAscii());
  b.Send(new GPageEnd);
  EXPECT_TRUE(w32test::FileContents(first.Data()).has_value()) << "the first job's page is still there";
  a.Send(new GJobAbort);
  b.Send(new GJobAbort);
  EXPECT_FALSE(w32test::FileContents(first.Data()).has_value()) << "an aborted job's pages go with it";
}

TEST_F(SpoolingFilterTest, AStoreThatCannotBeCreatedFailsThePageStartAndLetsTheJobThrough) {
  factory_.directory = RWWString(u"C:\\NoSuchDirectory");
  GReverseFilter filter;
  filter.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  GCountedPtr result = filter.Send(new GPageStart(Settings(GFeatureIds::kPageState, {})));
  auto* error = dynamic_cast<GErrorCommand*>(result.Pointee());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 2);
  EXPECT_EQ(filter.IsActive(), 0);
  EXPECT_EQ(SpoolLock::IsHeldByThisThread(), 0) << "the reset lets go of the lock";
  GCountedPtr end = filter.Send(new GPageEnd);
  ASSERT_NE(end.Pointee(), nullptr);
  EXPECT_EQ(end.Pointee()->ClassId(), GPageEndClassId) << "the rest of the job passes unchanged";
}

TEST_F(SpoolingFilterTest, ReverseFilterHoldsSpoolLockForAPageAndAnAbortLetsGo) {
  GReverseFilter filter;
  filter.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  filter.Send(new GPageStart(Settings(GFeatureIds::kPageState, {})));
  EXPECT_EQ(SpoolLock::IsHeldByThisThread(), 1);
  int otherThreadGotIt = -1;
  std::thread other([&] {
    // Another job's thread waits until the page is done.
    SpoolLock::Leave();  // not its lock: nothing happens
    otherThreadGotIt = SpoolLock::IsHeldByThisThread();
  });
  other.join();
  EXPECT_EQ(otherThreadGotIt, 0);
  EXPECT_EQ(SpoolLock::IsHeldByThisThread(), 1);
  GCountedPtr abort = filter.Send(new GJobAbort);
  EXPECT_EQ(abort.Pointee()->ClassId(), GJobAbortClassId);
  EXPECT_EQ(SpoolLock::IsHeldByThisThread(), 0);
}

// A document that ends inside a page: the pages recorded whole go on, and
// the lock the unfinished page took is let go, so that the jobs of other
// threads are not held up by a document that is over.
TEST_F(SpoolingFilterTest, ReverseFilterLetsGoOfSpoolLockWhenTheDocumentEndsInsideAPage) {
  GReverseFilter filter;
  filter.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  filter.Send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, 1}})));
  filter.Send(new GPageEnd);
  filter.Send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, 2}})));
  GCountedPtr holder = filter.Send(new GDocumentEnd);
  EXPECT_EQ(Contents(holder), (Contents_t{"S", "1", "E"}));
  ASSERT_EQ(SpoolLock::IsHeldByThisThread(), 0);
  int otherThreadGotIt = 0;
  std::thread other([&] {
    SpoolLock::Scope lock;
    otherThreadGotIt = SpoolLock::IsHeldByThisThread();
  });
  other.join();
  EXPECT_EQ(otherThreadGotIt, 1);
}

// A temporary directory whose name is not in Latin-1 (a user profile in
// Cyrillic under its own code page): each further copy is still a page
// file of its own, copied from the page file the store wrote.
TEST_F(SpoolingFilterTest, CopiesAreFilesOfTheirOwnInADirectoryNamedInTheCodePage) {
  SpoolCyrillicCodePage codePage;
  factory_.directory = RWWString(kCyrillicSpoolDir);
  w32test::MakeDirectories(factory_.directory.Data());
  GCopyPageFilter filter;
  auto holders = Run(filter,
                     Start({{GFeatureIds::kCopyQualifierIndex, 1},
                            {GFeatureIds::kCopies, 2},
                            {GFeatureIds::kPrinterCopies, 1}}),
                     1);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(Contents(holders[0]), (Contents_t{"S", "1", "1", "E"}));
  auto* holder = dynamic_cast<GCommandComposite*>(holders[0].Pointee());
  std::vector<MPersistentObject*> pages;
  MPersistentIterator* it = holder->CreateIterator();
  while (it->Advance())
    if (it->Current()->ClassId() == GCommandCompositeOnDiskClassId) pages.push_back(it->Current());
  delete it;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0], pages[1]) << "the copy has a page file of its own";
}

TEST_F(SpoolingFilterTest, ThePageSettingsNameTheCompanionFontFileThatWasSaved) {
  GReverseFilter filter;
  filter.Send(Start({{GFeatureIds::kPageOrder, 1}}));
  filter.Send(new GPageStart(Settings(GFeatureIds::kPageState, {})));
  const RWWString companion = filter.GetCompanionFilePath();
  filter.Send(new GPageEnd);
  EXPECT_EQ(std::u16string(companion.Data() + companion.Length() - 4), u".rft");
  filter.Send(new GJobAbort);
}

TEST_F(SpoolingFilterTest, LetterheadFilterAsksForBackToFrontAndTurnsPages) {
  GLetterheadFilter filter;
  GDocumentStart* start = Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kPageOrder, 0}});
  auto* media = new GMedia;
  media->SetMediaTypeName(RWCString("Letterhead"));
  media->SetFeatureId(GFeatureIds::kPageMedia);
  start->GetSettings()->AddChild(media);
  GCountedPtr held(start);
  filter.Send(start);
  EXPECT_EQ(filter.IsActive(), 1);
  auto* order = dynamic_cast<GValueAttribute*>(start->GetSettings()->FindById(GFeatureIds::kPageOrder));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetValue(), 1);
  for (auto [before, after] : {std::pair{0, 180}, {90, 270}, {180, 0}, {270, 90}, {45, 45}}) {
    auto* page = new GPageStart(Settings(GFeatureIds::kPageState, {{GFeatureIds::kOrientation, static_cast<int16_t>(before)}}));
    GCountedPtr heldPage(page);
    filter.Send(page);
    auto* turned = dynamic_cast<GValueAttribute*>(page->GetSettings()->FindById(GFeatureIds::kOrientation));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->GetValue(), after) << before;
  }
  GLetterheadFilter plain;
  plain.Send(Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kPageOrder, 0}}));
  EXPECT_EQ(plain.IsActive(), 0) << "not letterhead media";
}

// The filter changes a page order the job states and adds none: a job
// without one (settings that do not carry the feature) and a job that is
// not two-sided are left alone; a job that asks for back to front itself
// keeps its order and has its pages turned all the same.
TEST_F(SpoolingFilterTest, LetterheadFilterChangesOnlyAStatedFrontToBackOrder) {
  struct Case {
    std::vector<std::pair<int32_t, int16_t>> settings;
    int active;
    int order;  // PageOrder after the document start, -1 for none
  } cases[] = {
      {{{GFeatureIds::kDuplex, 2}, {GFeatureIds::kPageOrder, 0}}, 1, 1},
      {{{GFeatureIds::kDuplex, 2}}, 0, -1},
      {{{GFeatureIds::kDuplex, 2}, {GFeatureIds::kPageOrder, 1}}, 1, 1},
      {{{GFeatureIds::kDuplex, 0}, {GFeatureIds::kPageOrder, 0}}, 0, 0},
      {{{GFeatureIds::kDuplex, 2}, {GFeatureIds::kPageOrder, 0}, {GFeatureIds::kStraightPaperPath, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.size());
    GLetterheadFilter filter;
    const int32_t jobId = GFeatureIds::kJobSettings;
    auto* settings = new GState(&jobId);
    for (const auto& [id, value] : c.settings) settings->AddChild(new GValueAttribute(value, &id));
    auto* start = new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &instance_, settings);
    auto* media = new GMedia;
    media->SetMediaTypeName(RWCString("Letterhead"));
    media->SetFeatureId(GFeatureIds::kPageMedia);
    start->GetSettings()->AddChild(media);
    GCountedPtr held(start);
    filter.Send(start);
    EXPECT_EQ(filter.IsActive(), c.active);
    auto* order = dynamic_cast<GValueAttribute*>(start->GetSettings()->FindById(GFeatureIds::kPageOrder));
    EXPECT_EQ(order != nullptr ? order->GetValue() : -1, c.order);
  }
}

}  // namespace

// ---- The back cover ----

namespace {

// Page settings with a medium (paper id 1, the media type) and a tray.
GState* CoverPage(int16_t mark, int16_t tray, const char* mediaType) {
  GState* settings = Settings(GFeatureIds::kPageState, {{kPageMark, mark}, {GFeatureIds::kInputBin, tray}});
  const GShortPoint size{5100, 6600}, extent{4860, 6360}, origin{120, 120};
  const int32_t mediaId = GFeatureIds::kPageMedia;
  settings->AddChild(new GMedia("Letter", &size, &extent, &origin, 0, 1, 600, 600, &mediaId, 0, nullptr, mediaType));
  return settings;
}

// What the document end came back as: "E" the end, and each page start as
// "page:<tray>:<media type>" (a page end follows each: no drawing).
std::vector<std::string> EndContents(const GCountedPtr& result) {
  MPersistentObject* object = result.Pointee();
  if (object != nullptr && object->ClassId() == GDocumentEndClassId) return {"E"};
  if (object != nullptr && object->ClassId() == GDocumentBreakClassId) return {"B"};
  auto* composite = dynamic_cast<GCommandComposite*>(object);
  if (composite == nullptr) return {"?"};
  std::vector<GCommand*> members;
  MPersistentIterator* it = composite->CreateIterator();
  while (it->Advance()) members.push_back(dynamic_cast<GCommand*>(it->Current()));
  delete it;
  std::vector<std::string> out;
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i]->ClassId() == GDocumentEndClassId) out.push_back("E");
    if (members[i]->ClassId() == GDocumentBreakClassId) out.push_back("B");
    if (members[i]->ClassId() != GPageStartClassId) continue;
    EXPECT_TRUE(i + 1 < members.size() && members[i + 1]->ClassId() == GPageEndClassId);
    GState* settings = members[i]->GetSettings();
    auto* medium = dynamic_cast<GMedia*>(settings->FindById(GFeatureIds::kPageMedia));
    auto* tray = dynamic_cast<GValueAttribute*>(settings->FindById(GFeatureIds::kInputBin));
    out.push_back("page:" + std::to_string(tray != nullptr ? tray->GetValue() : -1) + ":" +
                  (medium != nullptr ? medium->GetMediaTypeName().Data() : ""));
  }
  return out;
}

TEST_F(SpoolingFilterTest, BackCoverEndsTheDocumentOnItsOwnSheet) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int32_t, int16_t>> job;
    std::vector<int16_t> trays;  // one page each
    std::vector<std::string> end;
  } cases[] = {
      // The first page's tray and media type, after page 3.
      {"simplex, first page's paper", {{GFeatureIds::kBackCoverChoice, 1}}, {2, 2, 2}, {"page:2:Plain", "E"}},
      // Duplex, the last page on a front: a blank back first.
      {"duplex, odd", {{GFeatureIds::kBackCoverChoice, 1}, {GFeatureIds::kDuplex, 2}}, {2, 2, 2},
       {"page:2:Plain", "page:2:Plain", "E"}},
      {"duplex, even", {{GFeatureIds::kBackCoverChoice, 1}, {GFeatureIds::kDuplex, 2}}, {2, 2, 2, 2}, {"page:2:Plain", "E"}},
      // Another tray starts a new sheet: page 4 is a front, and the blank
      // behind it repeats its settings.
      {"duplex, last from another tray", {{GFeatureIds::kBackCoverChoice, 1}, {GFeatureIds::kDuplex, 2}}, {2, 2, 2, 3},
       {"page:3:Plain", "page:2:Plain", "E"}},
      // Its own tray and media type, the media type missing: no back cover.
      {"own paper without a media type", {{GFeatureIds::kBackCoverChoice, 2}, {GFeatureIds::kBackCoverTrayChoice, 4}}, {2},
       {"E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GBackCoverFilter filter;
    filter.RebuildCurrentState();
    auto send = [&](GCommand* command) {
      GCountedPtr held(command);
      return filter.Send(command);
    };
    send(Start(c.job));
    int16_t n = 0;
    for (int16_t tray : c.trays) {
      send(new GPageStart(CoverPage(++n, tray, "Plain")));
      send(new GPageEnd);
    }
    EXPECT_EQ(EndContents(send(new GDocumentEnd)), c.end);
  }
}

// Manual duplex sends its first pass at the document break: the back
// cover, on a sheet of its own, goes before the break so that the passes
// print it (after the break it would be lost or land on a page's back),
// and the document end passes alone.
TEST_F(SpoolingFilterTest, BackCoverComesBeforeTheDocumentBreak) {
  struct Case {
    const char* name;
    int pages;
    std::vector<std::string> atBreak;
  } cases[] = {
      {"one page: a blank back first", 1, {"page:2:Plain", "page:2:Plain", "B"}},
      {"two pages", 2, {"page:2:Plain", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A printer whose manual duplex is on and prompts.
    GConfiguration* configuration = SpoolTestConfiguration();
    const int32_t promptId = GFeatureIds::kManualDuplexPrompt;
    configuration->AddChild(new GValueAttribute(1, &promptId));
    qvtest::PrinterConfiguredInstance manual(configuration);
    GBackCoverFilter filter;
    filter.RebuildCurrentState();
    auto send = [&](GCommand* command) {
      GCountedPtr held(command);
      return filter.Send(command);
    };
    send(Start({{GFeatureIds::kBackCoverChoice, 1}, {GFeatureIds::kDuplex, 2}}, &manual));
    for (int16_t n = 1; n <= c.pages; ++n) {
      send(new GPageStart(CoverPage(n, 2, "Plain")));
      send(new GPageEnd);
    }
    EXPECT_EQ(EndContents(send(new GDocumentBreak)), c.atBreak);
    EXPECT_EQ(EndContents(send(new GDocumentEnd)), (std::vector<std::string>{"E"}));
  }
}

TEST_F(SpoolingFilterTest, BackCoverOfItsOwnPaperAndOfADocumentWithoutPages) {
  GBackCoverFilter filter;
  filter.RebuildCurrentState();
  auto send = [&](GCommand* command) {
    GCountedPtr held(command);
    return filter.Send(command);
  };
  GDocumentStart* start = Start({{GFeatureIds::kBackCoverChoice, 2}, {GFeatureIds::kBackCoverTrayChoice, 4}});
  const int32_t mediaTypeId = GFeatureIds::kBackCoverMediaTypeSetting;
  start->GetSettings()->AddChild(new GStringAttribute("Cardstock", &mediaTypeId));
  send(start);
  EXPECT_EQ(filter.GetMode(), 2);
  send(new GPageStart(CoverPage(1, 2, "Plain")));
  send(new GPageEnd);
  EXPECT_EQ(EndContents(send(new GDocumentEnd)), (std::vector<std::string>{"page:4:Cardstock", "E"}));
  // A document with no page has no paper for a cover: it just ends.
  send(Start({{GFeatureIds::kBackCoverChoice, 1}}));
  EXPECT_EQ(EndContents(send(new GDocumentEnd)), (std::vector<std::string>{"E"}));
}

// The driver's uncollated copies in manual duplex, back to front: each pass
// is reversed by itself, the second too, which comes to the reverse filter
// inside the composite manual duplex sends at the document end (its pages
// spooled, the document end among them). A second pass let through in its
// order put each front on the back of another sheet.
TEST_F(SpoolingFilterTest, ManualDuplexOfDriverCopiesInReverseReversesBothPasses) {
  GCopyPageFilter copies;
  GManualDuplexFilter duplex;
  GReverseFilter reverse;
  std::vector<std::string> below;
  auto send = [&](GCommand* command) {
    GCountedPtr held(command);
    GCountedPtr copied = copies.Send(command);
    GCountedPtr paired = duplex.Send(dynamic_cast<GCommand*>(copied.Pointee()));
    GCountedPtr result = reverse.Send(dynamic_cast<GCommand*>(paired.Pointee()));
    Flatten(result.Pointee(), below);
  };
  send(Start({{GFeatureIds::kCopyQualifierIndex, 1},
              {GFeatureIds::kCopies, 3},
              {GFeatureIds::kPrinterCopies, 1},
              {GFeatureIds::kDuplex, 2},
              {GFeatureIds::kPageOrder, 1},
              {GFeatureIds::kStraightPaperPath, 1}}));
  for (int16_t n = 1; n <= 3; ++n) {
    send(new GPageStart(Settings(GFeatureIds::kPageState, {{kPageMark, n}, {GFeatureIds::kOrientation, 0}})));
    send(new GPageEnd);
  }
  send(new GDocumentBreak);
  send(new GDocumentEnd);
  // The copies of sheets (1, 2) and (3, blank): the backs, then the fronts,
  // each pass last sheet first.
  EXPECT_EQ(below, (Contents_t{"S", "blank", "blank", "blank", "2", "2", "2", "B", "3", "3", "3", "1", "1", "1", "E"}));
}

}  // namespace

namespace {

// The fonts of a spooled page are reloaded from the companion file they
// were saved to, also when the temporary directory is named outside ASCII
// in the system's code page (a user profile in Cyrillic).
class SpoolCompanionPathTest : public qvtest::DriverServerTest {
 protected:
  class CyrillicTempFactory : public qvtest::ServerFactory {
   public:
    RWWString GetTempDirectory(GDriverInstance*) override {
      return RWWString(kCyrillicSpoolDir);
    }
  };
  // A member: it outlives the server, which the fixture deletes last.
  CyrillicTempFactory cyrillic;
};

TEST_F(SpoolCompanionPathTest, FontsAreReloadedFromTheFileTheyWereSavedTo) {
  SpoolCyrillicCodePage codePage;
  cyrillic.dataFile = factory->dataFile;
  services_.Change([&](GUpwardServices& s) { s.factory = &cyrillic; });
  ASSERT_TRUE(w32test::MakeDirectories(cyrillic.GetTempDirectory(nullptr).Data()));
  int handle = 0;
  ASSERT_NE(server->OpenRenderInstance(Key(u"A", u"Quarrin"), &handle), nullptr);
  GDriverInstance* instance = server->FindRenderDriverInstance(handle);
  ASSERT_NE(instance, nullptr);
  // The job's fonts, found under the instance's handle.
  GFontDatabase database(static_cast<uint32_t>(handle));

  GReverseFilter filter;
  const int32_t orderId = GFeatureIds::kPageOrder;
  auto* settings = new GState(&GFeatureIds::kJobSettings);
  settings->AddChild(new GValueAttribute(1, &orderId));
  filter.Send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, settings));
  filter.Send(new GPageStart(new GState(&GFeatureIds::kPageState)));
  filter.Send(new GPageEnd);
  GCountedPtr holder = filter.Send(new GDocumentEnd);
  ASSERT_EQ(database.GetSavedFiles().size(), 1u);
  const RWWString saved = database.GetSavedFiles()[0];
  EXPECT_NE(GetFileAttributesW(saved.Data()), INVALID_FILE_ATTRIBUTES);
  auto* composite = dynamic_cast<GCommandComposite*>(holder.Pointee());
  ASSERT_NE(composite, nullptr);
  MPersistentIterator* it = composite->CreateIterator();
  while (it->Advance()) {
    auto* page = dynamic_cast<GCommandCompositeOnDisk*>(it->Current());
    if (page == nullptr) continue;
    // Replaying the page reloads its fonts first.
    delete page->CreateIterator();
  }
  delete it;
  EXPECT_EQ(database.GetCurrentFile(), saved);
}

}  // namespace
