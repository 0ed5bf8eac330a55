/*
 * Tests drive GJobAccountingHook through BeginJob, EndPage, EndJob and AbortJob against a fake
 * accounting library. They check which library entries were called, with what texts and record
 * bytes, and whether the module is loaded. The fixture clears w32test state and the recorded
 * accounting calls before each test, so call lists and load counts start from nothing. The
 * settings helpers build attribute trees that put copies in chosen groups, which is how the billed
 * copy count is steered. Across the tests the hook holds the library only from a begin that
 * succeeds until the matching end or abort.
 */
#include "driver/GJobAccountingHook.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/FakeCompanionModules.h"
#include "w32test/Testing.h"

namespace {

using GFeatureIds::kDocumentSettings;
using GFeatureIds::kDocumentSettings2;
using GFeatureIds::kCopies;

// Reads a little-endian 16-bit value from the two bytes at offset at; bytes 0x03 0x00 give 3. The
// caller must keep at + 1 inside the string.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// Joins two little-endian halves with the low half first, so bytes 04 00 00 00 give 4.
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

class JobAccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    // A fresh FakeAccounting replaces the previous test's one, so Entries() and the job handle
    // start from their defaults.
    qvtest::Accounting() = qvtest::FakeAccounting();
  }
  void TearDown() override { w32test::Reset(); }

  // Settings with the copies in the job group, where the driver's settings
  // keep them.
  static GAttributeComposite* SettingsWithCopies(int16_t copies) {
    return Settings({{kDocumentSettings, copies}});
  }
  // Settings with groups that hold copies: (group, copies) in order.
  static GAttributeComposite* Settings(const std::vector<std::pair<int32_t, int16_t>>& groups) {
    auto* settings = new GAttributeComposite();
    for (const auto& [id, copies] : groups) {
      // Groups are added in the order given, which the "both" case below relies on when the
      // options group comes first.
      auto* group = new GAttributeComposite(&id);
      group->AddChild(new GValueAttribute(copies, &kCopies));
      settings->AddChild(group);
    }
    return settings;
  }

  // Entry names of the recorded calls in call order, so a whole sequence can be compared at once.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (auto& c : qvtest::Accounting().calls) out.push_back(c.entry);
    return out;
  }

  qvtest::TestDriverInstance instance;
  GJobAccountingHook hook;
};

TEST_F(JobAccountingTest, AFullJobReportsBeginPagesAndEndAndUnloads) {
  qvtest::InstallAccountingLibrary();
  instance.InstallSettings(SettingsWithCopies(3));
  // Document name, then output file; the output file fills both of the last two begin texts.
  DOCINFOW doc{sizeof(DOCINFOW), u"Report.txt", u"C:\\out.prn", nullptr, 0};
  hook.BeginJob(&instance, instance.GetDocumentSettings(), &doc);
  ASSERT_NE(hook.GetLibrary(), nullptr);
  // The library is loaded once for the job and released at its end, so the count drops back to 0
  // after EndJob.
  EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 1u);
  hook.EndPage(&instance, nullptr);
  hook.EndPage(&instance, nullptr);
  hook.EndJob(&instance, nullptr);
  EXPECT_EQ(hook.GetLibrary(), nullptr);
  EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 0u);

  const auto& calls = qvtest::Accounting().calls;
  ASSERT_EQ(Entries(), (std::vector<std::string>{"ksBeginJobEx", "ksEndPage", "ksEndPage", "ksEndJob"}));
  // The extended begin gets five texts in this order: application, document, printer name, then
  // the output twice.
  EXPECT_EQ(calls[0].texts, (std::vector<std::u16string>{u"Application", u"Report.txt", u"Test Printer",
                                                         u"C:\\out.prn", u"C:\\out.prn"}));
  const std::string& job = calls[0].record;
  // The job record is read at fixed little-endian offsets; the comparison of everything from
  // offset 14 to 14 zero bytes also fixes its length at 28.
  EXPECT_EQ(U32(job, 4), 4u);
  EXPECT_EQ(U16(job, 8), 4u);   // driver major version
  EXPECT_EQ(U16(job, 10), 3u);  // copies
  EXPECT_EQ(U16(job, 12), 2u);  // configuration value absent
  EXPECT_EQ(job.substr(14), std::string(14, '\0'));
  // 77 is the handle the fake's begin hands out by default (see nextJob below); page and end calls
  // must carry it back.
  EXPECT_EQ(calls[1].job, 77u);
  // The page record begins with 16, its own length here, since the zero tail from offset 4 is 12
  // bytes long.
  EXPECT_EQ(U16(calls[1].record, 0), 16u);
  EXPECT_EQ(calls[1].record.substr(4), std::string(12, '\0'));
  EXPECT_EQ(calls[3].job, 77u);
  // 0 marks a normal end; AbortJob passes 1 in the same field.
  EXPECT_EQ(calls[3].aborted, 0);
}

// The copies billed are those the settings keep in the job group; settings
// that keep them in the options group are read there; none is one copy.
TEST_F(JobAccountingTest, TheCopiesBilledAreFoundWhereTheSettingsKeepThem) {
  // Each case gives the groups in order and the copies expected at record offset 10.
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int16_t>> groups;
    uint16_t billed;
  } cases[] = {
      {"job group", {{kDocumentSettings, 4}}, 4},
      {"options group", {{kDocumentSettings2, 6}}, 6},
      {"both, the options group first", {{kDocumentSettings2, 6}, {kDocumentSettings, 4}}, 4},
      {"neither", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::InstallAccountingLibrary();
    instance.InstallSettings(Settings(c.groups));
    // No output file here, so only the copies in the record matter for this test.
    DOCINFOW doc{sizeof(DOCINFOW), u"Report.txt", nullptr, nullptr, 0};
    hook.BeginJob(&instance, instance.GetDocumentSettings(), &doc);
    hook.EndJob(&instance, nullptr);
    ASSERT_FALSE(qvtest::Accounting().calls.empty());
    EXPECT_EQ(U16(qvtest::Accounting().calls[0].record, 10), c.billed);
  }
}

TEST_F(JobAccountingTest, AbortPassesOneAndWithoutDocInfoOutputThePortIsReportedTwice) {
  qvtest::InstallAccountingLibrary();
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  // Null settings leave no copies to read, so the record bills one copy.
  hook.BeginJob(&instance, nullptr, &doc);
  hook.AbortJob(&instance, nullptr);
  const auto& calls = qvtest::Accounting().calls;
  ASSERT_EQ(Entries(), (std::vector<std::string>{"ksBeginJobEx", "ksEndJob"}));
  EXPECT_EQ(calls[0].texts[3], u"LPT1:");
  EXPECT_EQ(calls[0].texts[4], u"LPT1:");
  EXPECT_EQ(U16(calls[0].record, 10), 1u);  // copies absent
  EXPECT_EQ(calls[1].aborted, 1);
  EXPECT_EQ(hook.GetLibrary(), nullptr);
}

TEST_F(JobAccountingTest, ALibraryWithoutTheExtendedBeginIsUsedThroughThePlainOne) {
  // This library lacks ksBeginJobEx, so the plain begin is used and gets only three texts:
  // document, then the port twice.
  qvtest::InstallAccountingLibrary({"ksBeginJob", "ksEndPage", "ksEndJob"});
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  hook.BeginJob(&instance, nullptr, &doc);
  hook.EndJob(&instance, nullptr);
  ASSERT_EQ(Entries(), (std::vector<std::string>{"ksBeginJob", "ksEndJob"}));
  EXPECT_EQ(qvtest::Accounting().calls[0].texts,
            (std::vector<std::u16string>{u"Doc", u"LPT1:", u"LPT1:"}));
}

// Libraries that cannot serve a job are never called and stay unloaded.
TEST_F(JobAccountingTest, IncompleteLibrariesAreNotUsed) {
  // Each list lacks one entry the hook needs, so each case must end with no library held and no
  // call made.
  const std::vector<std::vector<std::string>> cases = {
      {"ksBeginJob", "ksBeginJobEx", "ksEndJob"},   // no ksEndPage
      {"ksBeginJob", "ksBeginJobEx", "ksEndPage"},  // no ksEndJob
      {"ksEndPage", "ksEndJob"},                    // no begin entry
  };
  for (const auto& entries : cases) {
    qvtest::InstallAccountingLibrary(entries);
    // A null DOCINFOW is accepted here without any call reaching the library.
    hook.BeginJob(&instance, nullptr, nullptr);
    EXPECT_EQ(hook.GetLibrary(), nullptr);
    hook.EndPage(&instance, nullptr);
    hook.EndJob(&instance, nullptr);
    EXPECT_TRUE(qvtest::Accounting().calls.empty());
    EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 0u);
  }
}

TEST_F(JobAccountingTest, AZeroJobHandleLeavesTheJobWithoutAccounting) {
  qvtest::InstallAccountingLibrary();
  // A begin that returns job 0 is still recorded, but the hook then drops the library, so no page
  // or end call follows it.
  qvtest::Accounting().nextJob = 0;
  hook.BeginJob(&instance, nullptr, nullptr);
  EXPECT_EQ(hook.GetLibrary(), nullptr);
  hook.EndPage(&instance, nullptr);
  hook.AbortJob(&instance, nullptr);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ksBeginJobEx"}));
  EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 0u);
}

// Without the library (the normal case) every call is harmless, ends
// included, and also without any job begun.
TEST_F(JobAccountingTest, WithoutTheLibraryEveryCallIsHarmless) {
  // Ends come before any begin and with no library installed, and must still record no calls.
  hook.EndJob(&instance, nullptr);
  hook.AbortJob(&instance, nullptr);
  hook.BeginJob(&instance, nullptr, nullptr);
  EXPECT_EQ(hook.GetLibrary(), nullptr);
  hook.EndPage(&instance, nullptr);
  hook.EndJob(&instance, nullptr);
  hook.AbortJob(&instance, nullptr);
  EXPECT_TRUE(qvtest::Accounting().calls.empty());
}

TEST_F(JobAccountingTest, EachJobLoadsTheLibraryAfresh) {
  qvtest::InstallAccountingLibrary();
  hook.BeginJob(&instance, nullptr, nullptr);
  // The second begin releases the first load before loading again, so the count stays 1 and the
  // first job never gets ksEndJob.
  hook.BeginJob(&instance, nullptr, nullptr);  // a job left open is dropped
  EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 1u);
  hook.EndJob(&instance, nullptr);
  EXPECT_EQ(w32test::ModuleLoadCount(u"qvkeys32.dll"), 0u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ksBeginJobEx", "ksBeginJobEx", "ksEndJob"}));
}

}  // namespace
