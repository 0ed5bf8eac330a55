// The booklet filter's page order: which pages share a side of a folded
// sheet, for either binding edge and either sheet order. The booklet as it
// prints (padding, the inner n-up pass, the rendered sides) is judged by
// the PCL interpreter in the host's tests.
#include "printpath/filters/GBookletFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/SpoolLock.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "w32test/Testing.h"

namespace {

using Order = std::vector<uint32_t>;

TEST(GBookletFilterTest, PagesAreOrderedForTheFoldedSheets) {
  struct Case {
    const char* name;
    bool innermostFirst;
    uint32_t pages;
    int16_t binding;
    Order sides;
  } cases[] = {
      {"eight, left edge, outermost first", false, 8, 1, {8, 1, 2, 7, 6, 3, 4, 5}},
      {"eight, left edge, innermost first", true, 8, 1, {6, 3, 4, 5, 8, 1, 2, 7}},
      {"four, right edge, outermost first", false, 4, 2, {1, 4, 3, 2}},
      {"eight, right edge, innermost first", true, 8, 2, {3, 6, 5, 4, 1, 8, 7, 2}},
      {"twelve, left edge, outermost first", false, 12, 1, {12, 1, 2, 11, 10, 3, 4, 9, 8, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.innermostFirst ? GBookletFilter::InnermostFirst(c.pages, c.binding)
                               : GBookletFilter::OutermostFirst(c.pages, c.binding),
              c.sides);
  }
}

TEST(GBookletFilterTest, WithoutABookletJobItStaysOutAndAsksNoScale) {
  GBookletFilter filter;
  EXPECT_EQ(filter.GetEffectFlags(), 0);
  int32_t code = 0;
  EXPECT_EQ(filter.GetScale(nullptr, nullptr, 1, &code), GRealPair(0.0f, 0.0f));
  EXPECT_EQ(code, 0);
}

class BookletSpoolFactory : public qvtest::ScriptedFactory {
 public:
  RWWString GetTempDirectory(GDriverInstance*) override { return RWWString(u"C:\\BookletSpool"); }
};

// The pages the holder carries, spooled (on disk) or blank (in memory).
int CountPages(const GCountedPtr& result, int* blanks) {
  auto* holder = dynamic_cast<GCommandComposite*>(result.Pointee());
  if (holder == nullptr) return -1;
  int pages = 0;
  MPersistentIterator* it = holder->CreateIterator();
  while (it->Advance()) {
    const RWClassID id = it->Current()->ClassId();
    if (id == GCommandCompositeOnDiskClassId) ++pages;
    if (id == GCommandCompositeClassId) ++*blanks;
  }
  delete it;
  return pages;
}

// A booklet job's surroundings: a temporary directory for the spool files
// and the job's instance.
class BookletJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    w32test::MakeDirectories(u"C:\\BookletSpool");
    services_.Change([&](GUpwardServices& s) { s.factory = &factory_; });
  }
  // The document start of a booklet job, bound at the left edge.
  void StartBooklet(GBookletFilter& filter) {
    const int32_t jobId = GFeatureIds::kJobSettings;
    const int32_t choiceId = GFeatureIds::kBookletPrintingChoice;
    auto* settings = new GState(&jobId);
    settings->AddChild(new GValueAttribute(1, &choiceId));
    filter.Send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &instance_, settings));
  }

  BookletSpoolFactory factory_;
  qvtest::ScopedUpwardServices services_;
  qvtest::PrinterConfiguredInstance instance_{new GConfiguration(GFeatureIds::kPeripheralConfiguration)};
};

// A page that was started but never ended (a second page start, or the
// document end, comes first) is not one of the booklet's pages: the
// booklet is made of the pages that were recorded whole, padded to a
// multiple of four.
TEST_F(BookletJobTest, APageThatNeverEndedIsLeftOutOfTheBooklet) {
  struct Case {
    const char* name;
    bool restartedPage;  // a page start follows an unfinished page
    int wholePages;
  } cases[] = {{"document end inside a page", false, 1}, {"page start inside a page", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GBookletFilter filter;
    StartBooklet(filter);
    ASSERT_EQ(filter.IsActive(), 1);
    const int32_t pageId = GFeatureIds::kPageState;
    filter.Send(new GPageStart(new GState(&pageId)));
    if (c.restartedPage) {
      filter.Send(new GPageStart(new GState(&pageId)));
      filter.Send(new GPageEnd);
    } else {
      filter.Send(new GPageEnd);
    }
    filter.Send(new GPageStart(new GState(&pageId)));
    GCountedPtr result = filter.Send(new GDocumentEnd);
    int blanks = 0;
    const int pages = CountPages(result, &blanks);
    ASSERT_GE(pages, 0) << "the document end brings the booklet";
    EXPECT_EQ(pages, c.wholePages);
    EXPECT_EQ(pages + blanks, 4);
    EXPECT_EQ(SpoolLock::IsHeldByThisThread(), 0) << "the unfinished page's lock is let go";
  }
}

// The covers take page 1's tray when it has one; when no page asks for a
// tray, no cover asks for one either (tray 0 is no tray of any printer).
TEST_F(BookletJobTest, CoversAskForPageOnesTrayOrNone) {
  struct Case {
    const char* name;
    int firstTray;  // 0: page 1 asks for none
    int otherTray;  // of the other pages; 0: none
    int pages;
  } cases[] = {{"no tray anywhere", 0, 0, 4},
               {"no tray anywhere, two sheets", 0, 0, 8},
               {"page 1's tray only", 3, 0, 4},
               {"page 1 and the rest differ", 3, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GBookletFilter filter;
    const int32_t binId = GFeatureIds::kInputBin;
    StartBooklet(filter);
    ASSERT_EQ(filter.IsActive(), 1);
    const int32_t pageId = GFeatureIds::kPageState;
    for (int n = 1; n <= c.pages; ++n) {
      auto* page = new GState(&pageId);
      const int tray = n == 1 ? c.firstTray : c.otherTray;
      if (tray != 0) page->AddChild(new GValueAttribute(tray, &binId));
      filter.Send(new GPageStart(page));
      filter.Send(new GPageEnd);
    }
    GCountedPtr result = filter.Send(new GDocumentEnd);
    auto* holder = dynamic_cast<GCommandComposite*>(result.Pointee());
    ASSERT_NE(holder, nullptr);
    int seen = 0;
    MPersistentIterator* it = holder->CreateIterator();
    while (it->Advance()) {
      auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(it->Current());
      if (disk == nullptr) continue;
      GCountedRef record;
      disk->HandleByClass(record, GPageStartClassId);
      auto* start = dynamic_cast<GCommand*>(record.Pointee());
      disk->Close();
      ASSERT_NE(start, nullptr);
      ++seen;
      int32_t tray = 0;
      const bool asks = GSettingQuery::NumberAt(start->GetSettings(), GFeatureIds::kInputBin, &tray);
      if (asks) {
        EXPECT_NE(tray, 0) << "side " << seen << " asks for tray 0";
      } else {
        EXPECT_EQ(c.firstTray == 0 || c.otherTray == 0, true) << "side " << seen << " lost its tray";
      }
    }
    delete it;
    EXPECT_EQ(seen, c.pages);
  }
}

// A document break sends the booklet of the pages before it; pages that
// come after the break are the document's too, and make a booklet of
// their own that the document's end carries. A document end right after
// the break passes as it came.
TEST_F(BookletJobTest, PagesAfterADocumentBreakMakeABookletOfTheirOwn) {
  struct Case {
    int before, after;
    int sentAfter;  // pages (blanks included) the end carries; 0: the end alone
  } cases[] = {{3, 2, 4}, {4, 5, 8}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.after));
    GBookletFilter filter;
    StartBooklet(filter);
    const int32_t pageId = GFeatureIds::kPageState;
    auto pages = [&](int count) {
      for (int n = 0; n < count; ++n) {
        filter.Send(new GPageStart(new GState(&pageId)));
        filter.Send(new GPageEnd);
      }
    };
    pages(c.before);
    GCountedPtr first = filter.Send(new GDocumentBreak);
    int blanks = 0;
    EXPECT_EQ(CountPages(first, &blanks), c.before);
    EXPECT_EQ((c.before + blanks) % 4, 0);
    pages(c.after);
    GCountedPtr second = filter.Send(new GDocumentEnd);
    if (c.sentAfter == 0) {
      ASSERT_NE(second.Pointee(), nullptr);
      EXPECT_EQ(second.Pointee()->ClassId(), GDocumentEndClassId);
      continue;
    }
    blanks = 0;
    EXPECT_EQ(CountPages(second, &blanks), c.after) << "the pages after the break are printed";
    EXPECT_EQ(c.after + blanks, c.sentAfter);
    auto* holder = dynamic_cast<GCommandComposite*>(second.Pointee());
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->FindByClass(GDocumentEndClassId), nullptr);
    EXPECT_EQ(holder->FindByClass(GDocumentStartClassId), nullptr) << "the document started once";
  }
}

}  // namespace
