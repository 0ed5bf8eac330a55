// The concrete output channels: the spooler channel turns a document into
// a spooler job of the stand-in (started, written, completed or
// cancelled), the file channel writes a file; neither writes after it was
// closed, and a second close is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "printpath/GFileOutputChannel.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "win32/File.h"
#include "win32/Kernel.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

namespace {

using Status = w32test::PrintJob::Status;

// Each test starts with one printer registered under the name the spooler channels below are
// given; a channel built with any other name finds no printer.
class OutputChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset comes first so that jobs and open printer handles left by an earlier test do not show
    // up in this test's job lists or in OpenPrinterCount.
    w32test::Reset();
    w32test::PrinterSetup printer;
    printer.name = u"Quarrin 4700";
    printer.driverName = u"Quarrin 4700 Series";
    w32test::AddPrinter(printer);
  }
  // Out-parameter shared by every write in a test, so each check reads only the count from the
  // latest write.
  uint32_t written = 0;
};

TEST_F(OutputChannelTest, ADocumentBecomesACompleteSpoolerJob) {
  {
    // The channel lives in its own block so that its destructor has run before the job list is
    // read at the end.
    GSpoolerOutputChannel channel(RWWString(u"Quarrin 4700"));
    EXPECT_EQ(channel.IsReady(), 1);
    ASSERT_EQ(channel.Open(RWWString(u"Quarterly report")), 0);
    EXPECT_EQ(w32test::OpenPrinterCount(), 1u);
    // No BeginDocument is called before this write. The string is 9 bytes: the escape byte, '%',
    // '-', five digits and 'X'.
    EXPECT_EQ(channel.WriteString(RWCString("\x1b%-12345X"), &written), 0) << "the document begins on the first write";
    EXPECT_EQ(written, 9u);
    const uint8_t body[] = {0, 1, 2, 0xFF};
    EXPECT_EQ(channel.Write(body, 4, &written), 0);
    // The byte count adds up across writes: 9 from the string plus 4 from body gives 13.
    EXPECT_EQ(channel.GetBytesWritten(), 13u);
    EXPECT_NE(channel.GetJobId(), 0u);
    EXPECT_EQ(channel.Close(), 0) << "ends the document and closes in one call";
    EXPECT_EQ(channel.Close(), 1) << "a second close is refused";
    // The refused write sets written to 0, so the 4 left by the earlier write does not linger.
    EXPECT_EQ(channel.Write(body, 4, &written), 1) << "nothing is written after the close";
    EXPECT_EQ(written, 0u);
  }
  // No printer handle is left open once the channel is gone, so the close released it.
  EXPECT_EQ(w32test::OpenPrinterCount(), 0u);
  const auto jobs = w32test::PrintJobs(u"Quarrin 4700");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].documentName, u"Quarterly report");
  EXPECT_EQ(jobs[0].datatype, u"RAW");
  // The second part is built with an explicit length of 4 because it begins with a zero byte,
  // which would end a plain literal.
  EXPECT_EQ(jobs[0].bytes, std::string("\x1b%-12345X") + std::string("\x00\x01\x02\xFF", 4));
  EXPECT_EQ(jobs[0].status, Status::kComplete);
}

// A document break ends the channel's document and the next page begins
// it again: the bytes on both sides of it are one spooler job, completed
// at the close, or cancelled as a whole by an abort after the break.
TEST_F(OutputChannelTest, ADocumentEndedAndBegunAgainStaysOneSpoolerJob) {
  const uint8_t first[] = {'1', '2'}, second[] = {'3'};
  // Both endings run against the same printer, and 'before' counts the jobs already there, so each
  // pass checks only the job it made.
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "closed");
    const size_t before = w32test::PrintJobs(u"Quarrin 4700").size();
    GSpoolerOutputChannel channel(RWWString(u"Quarrin 4700"));
    ASSERT_EQ(channel.Open(RWWString(u"Two passes")), 0);
    ASSERT_EQ(channel.BeginDocument(), 0);
    // The job id from the first BeginDocument is compared after each later step, which shows that
    // no second job is started.
    const DWORD id = channel.GetJobId();
    ASSERT_EQ(channel.Write(first, 2, &written), 0);
    ASSERT_EQ(channel.EndDocument(), 0);
    EXPECT_EQ(channel.GetState(), GOutputChannel::kOpen);
    EXPECT_EQ(channel.GetJobId(), id) << "the spooler job goes on";
    // Between EndDocument and the next BeginDocument a write is refused with 1, so "3" goes into
    // the job only once.
    EXPECT_EQ(channel.Write(second, 1, &written), 1) << "nothing is written between the documents";
    ASSERT_EQ(channel.BeginDocument(), 0);
    EXPECT_EQ(channel.GetJobId(), id);
    ASSERT_EQ(channel.Write(second, 1, &written), 0);
    if (abort) {
      // The document is ended before the abort, so the abort comes with no document open and still
      // cancels the job, bytes from both sides of the break included.
      EXPECT_EQ(channel.EndDocument(), 0);
      EXPECT_EQ(channel.Abort(), 0);
    } else {
      EXPECT_EQ(channel.Close(), 0);
    }
    EXPECT_EQ(w32test::OpenPrinterCount(), 0u);
    const auto jobs = w32test::PrintJobs(u"Quarrin 4700");
    ASSERT_EQ(jobs.size(), before + 1) << "one spooler job";
    EXPECT_EQ(jobs.back().documentName, u"Two passes");
    EXPECT_EQ(jobs.back().status, abort ? Status::kCancelled : Status::kComplete);
    if (!abort) {
      // Bytes are checked only when the job completes: "12" from before the break, then "3" from
      // after it.
      EXPECT_EQ(jobs.back().bytes, "123");
    }
  }
}

TEST_F(OutputChannelTest, AnAbortCancelsTheJobAndFinishesTheChannel) {
  GSpoolerOutputChannel channel(RWWString(u"Quarrin 4700"));
  ASSERT_EQ(channel.Open(RWWString(u"Doc")), 0);
  ASSERT_EQ(channel.BeginDocument(), 0);
  // Abort leaves the channel in kFinished, and from there Open and every write return 1.
  EXPECT_EQ(channel.Abort(), 0);
  EXPECT_EQ(channel.GetState(), GOutputChannel::kFinished);
  EXPECT_EQ(channel.Open(RWWString(u"Doc")), 1) << "a finished channel takes nothing further";
  EXPECT_EQ(channel.WriteString(RWCString("x"), &written), 1);
  EXPECT_EQ(w32test::OpenPrinterCount(), 0u);
  const auto jobs = w32test::PrintJobs(u"Quarrin 4700");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, Status::kCancelled);
  // Nothing was written before the abort, so the cancelled job holds no bytes.
  EXPECT_TRUE(jobs[0].bytes.empty());
}

TEST_F(OutputChannelTest, DeletingAChannelInADocumentCompletesTheJob) {
  auto channel = std::make_unique<GSpoolerOutputChannel>(RWWString(u"Quarrin 4700"));
  ASSERT_EQ(channel->Open(RWWString(u"Doc")), 0);
  ASSERT_EQ(channel->WriteString(RWCString("abc"), &written), 0);
  // The destructor runs while the document is still open. The job comes out complete with its 3
  // bytes, not cancelled, and the handle is released.
  channel.reset();
  const auto jobs = w32test::PrintJobs(u"Quarrin 4700");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, Status::kComplete);
  EXPECT_EQ(jobs[0].bytes, "abc");
  EXPECT_EQ(w32test::OpenPrinterCount(), 0u);
}

TEST_F(OutputChannelTest, SpoolerFailuresComeBackAsStatusesWithTheirErrorCodes) {
  // An unknown printer name makes IsReady return 0 and Open return kSpoolerFailed, with the
  // spooler's error code kept and the channel left closed.
  GSpoolerOutputChannel unknown(RWWString(u"No such printer"));
  EXPECT_EQ(unknown.IsReady(), 0);
  EXPECT_EQ(unknown.Open(RWWString(u"Doc")), GSpoolerOutputChannel::kSpoolerFailed);
  EXPECT_EQ(unknown.GetLastErrorCode(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(unknown.GetState(), GOutputChannel::kClosed);

  GSpoolerOutputChannel channel(RWWString(u"Quarrin 4700"));
  ASSERT_EQ(channel.Open(RWWString(u"Doc")), 0);
  // The injected failure hits only one call, as the retry two lines down shows. A failed
  // BeginDocument leaves the channel open.
  w32test::FailCall("StartDocPrinterW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(channel.BeginDocument(), GSpoolerOutputChannel::kSpoolerFailed);
  EXPECT_EQ(channel.GetState(), GOutputChannel::kOpen);
  ASSERT_EQ(channel.BeginDocument(), 0);
  w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(channel.WriteString(RWCString("abc"), &written), GSpoolerOutputChannel::kSpoolerFailed);
  EXPECT_EQ(channel.GetLastErrorCode(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // A failed write adds nothing to the byte count, and Close still returns 0 afterward.
  EXPECT_EQ(channel.GetBytesWritten(), 0u);
  EXPECT_EQ(channel.Close(), 0);
}

TEST_F(OutputChannelTest, TheFileChannelWritesTheDocumentToItsFile) {
  // The directory must already exist: opening under a missing directory fails, as the second
  // channel below shows.
  ASSERT_TRUE(w32test::MakeDirectories(u"C:\\Out"));
  {
    GFileOutputChannel channel(RWWString(u"C:\\Out\\job.prn"));
    EXPECT_EQ(channel.IsReady(), 1);
    ASSERT_EQ(channel.Open(RWWString(u"Doc")), 0);
    EXPECT_EQ(channel.WriteString(RWCString("PCL bytes"), &written), 0);
    EXPECT_EQ(channel.Close(), 0);
    EXPECT_EQ(channel.Close(), 1);
    EXPECT_EQ(channel.WriteString(RWCString("late"), &written), 1);
  }
  // value_or("?") makes a missing file fail the comparison instead of throwing.
  EXPECT_EQ(w32test::FileContents(u"C:\\Out\\job.prn").value_or("?"), "PCL bytes");

  GFileOutputChannel nowhere(RWWString(u"C:\\Missing\\job.prn"));
  EXPECT_EQ(nowhere.Open(RWWString(u"Doc")), GFileOutputChannel::kFileFailed);
  EXPECT_EQ(nowhere.GetState(), GOutputChannel::kClosed);
  // An empty path makes IsReady return 0.
  EXPECT_EQ(GFileOutputChannel(RWWString()).IsReady(), 0);
}

}  // namespace
