/*
 * Tests RWBinaryFile, a binary file wrapper with fopen-style mode strings, against the w32test
 * simulated Windows file system, which is reset before and after each test. Each test opens files
 * under a Windows path that the simulator maps to host storage, then drives typed reads and
 * writes, arrays, C strings, seeks, erasure, existence checks and offset writes. It checks the
 * bytes through the simulator and the end and error indicators after each step. The last test
 * covers a process-wide record of the most recent failed write, which RWBinaryFile keeps across
 * objects.
 */
#include "rw/RWBinaryFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "win32/File.h"
#include "w32test/Testing.h"

namespace {

// Both constants name one file: the narrow form goes to RWBinaryFile, the UTF-16 form to the
// w32test helpers.
const char* const kPath = "C:\\Spool\\Values.dat";
const char16_t* const kWidePath = u"C:\\Spool\\Values.dat";

class RWBinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MakeDirectories must succeed, or every open of kPath for writing would fail for want of the
    // folder.
    w32test::Reset();
    ASSERT_TRUE(w32test::MakeDirectories(u"C:\\Spool"));
  }
  void TearDown() override { w32test::Reset(); }

  // value_or("<missing>") lets an absent file compare unequal to any expected contents, the empty
  // string included, instead of ending the test.
  static std::string Contents() { return w32test::FileContents(kWidePath).value_or("<missing>"); }
};

// Each value is narrowed to char, so values above 127 keep their bit pattern.
std::string Bytes(std::initializer_list<unsigned> values) {
  std::string s;
  for (unsigned v : values) s.push_back(static_cast<char>(v));
  return s;
}

// With no mode given, the constructor tries "rb+" and falls back to "wb+"; GetMode reports the
// mode that succeeded.
TEST_F(RWBinaryFileTest, WithoutModeCreatesAMissingFileThenOpensItForUpdate) {
  {
    RWBinaryFile file(kPath);
    EXPECT_STREQ(file.GetMode(), "wb+");  // "rb+" failed first
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_FALSE(file.HasError());
    EXPECT_TRUE(file.WriteInt(7));
  }
  // The second open finds the file and keeps its contents.
  RWBinaryFile again("c:/SPOOL/values.DAT");
  // The path differs in case and separators from kPath yet finds the same file, which is reopened
  // "rb+" with its contents.
  EXPECT_STREQ(again.GetMode(), "rb+");
  EXPECT_FALSE(again.IsEmpty());
  int32_t value = 0;
  EXPECT_TRUE(again.ReadInt(value));
  EXPECT_EQ(value, 7);
}

// Opening a missing file with "rb" leaves no handle, so every call below returns false.
TEST_F(RWBinaryFileTest, AFileThatDoesNotOpenFailsEveryOperation) {
  RWBinaryFile file("C:\\Spool\\Missing.dat", "rb");
  EXPECT_STREQ(file.GetMode(), "rb");
  EXPECT_FALSE(file.Exists());
  int32_t i = 5;
  char chars[4] = {'x', 'x', 'x', 'x'};
  char text[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(file.ReadInt(i));
  // A failed read leaves its output untouched, but ReadCString still empties its buffer.
  EXPECT_EQ(i, 5);
  EXPECT_FALSE(file.ReadChars(chars, 4));
  EXPECT_FALSE(file.ReadCString(text, sizeof text));
  EXPECT_EQ(text[0], '\0');
  EXPECT_FALSE(file.WriteInt(1));
  EXPECT_FALSE(file.WriteChars("ab", 2));
  EXPECT_FALSE(file.WriteCString("ab"));
  EXPECT_FALSE(file.SeekTo(0));
  EXPECT_FALSE(file.SeekToEnd());
  EXPECT_FALSE(file.Flush());
  // -1 is the offset reported without a handle.
  EXPECT_EQ(file.CurrentOffset(), -1);
  // Callers that stop on the indicators stop.
  EXPECT_TRUE(file.HasError());
  EXPECT_TRUE(file.IsAtEnd());
  // IsEmpty stays false, so an unopened file is never taken for an empty one.
  EXPECT_FALSE(file.IsEmpty());
  file.ClearError();
  // The failed read-only open created nothing on disk.
  EXPECT_FALSE(w32test::FileContents(u"C:\\Spool\\Missing.dat").has_value());
}

TEST_F(RWBinaryFileTest, ValuesAreStoredLittleEndianWithFixedWidths) {
  {
    RWBinaryFile file(kPath, "wb+");
    EXPECT_TRUE(file.WriteChar('A'));
    EXPECT_TRUE(file.WriteUChar(0xFE));
    EXPECT_TRUE(file.WriteShort(-2));
    EXPECT_TRUE(file.WriteUShort(0x1234));
    EXPECT_TRUE(file.WriteInt(-3));
    EXPECT_TRUE(file.WriteUInt(0x89ABCDEF));
    EXPECT_TRUE(file.WriteLong(0x01020304));
    EXPECT_TRUE(file.WriteULong(0xFFFFFFFE));
    EXPECT_TRUE(file.WriteFloat(1.0f));
    EXPECT_TRUE(file.WriteDouble(-2.0));
    // 1+1+2+2+4+4+4+4+4+8 = 34 bytes, so Long and ULong are written as 32 bits, the same width as
    // Int.
    EXPECT_EQ(file.CurrentOffset(), 1 + 1 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 8);
  }
  // The expected bytes are the ten values in write order, each with its least significant byte
  // first.
  EXPECT_EQ(Contents(), Bytes({0x41, 0xFE, 0xFE, 0xFF, 0x34, 0x12, 0xFD, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
                               0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}));

  RWBinaryFile file(kPath);
  char c = 0;
  unsigned char uc = 0;
  int16_t s = 0;
  uint16_t us = 0;
  int32_t i = 0, l = 0;
  uint32_t ui = 0, ul = 0;
  float f = 0;
  double d = 0;
  EXPECT_TRUE(file.ReadChar(c) && file.ReadUChar(uc) && file.ReadShort(s) && file.ReadUShort(us) &&
              file.ReadInt(i) && file.ReadUInt(ui) && file.ReadLong(l) && file.ReadULong(ul) && file.ReadFloat(f) &&
              file.ReadDouble(d));
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(uc, 0xFE);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(us, 0x1234);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(ui, 0x89ABCDEFu);
  EXPECT_EQ(l, 0x01020304);
  EXPECT_EQ(ul, 0xFFFFFFFEu);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.0);
}

TEST_F(RWBinaryFileTest, ArraysRoundTripAcrossManyBuffersAndAShortReadKeepsWholeItems) {
  std::vector<int16_t> shorts(5000);
  std::vector<int32_t> ints(3000);
  std::vector<double> doubles(1100);
  for (size_t k = 0; k < shorts.size(); ++k) shorts[k] = static_cast<int16_t>(k * 37 - 20000);
  for (size_t k = 0; k < ints.size(); ++k) ints[k] = static_cast<int32_t>(k * 1000003);
  for (size_t k = 0; k < doubles.size(); ++k) doubles[k] = static_cast<double>(k) / 3.0;
  const float floats[3] = {0.5f, -1.25f, 3e10f};
  {
    RWBinaryFile file(kPath, "wb+");
    EXPECT_TRUE(file.WriteShorts(shorts.data(), shorts.size()));
    EXPECT_TRUE(file.WriteInts(ints.data(), ints.size()));
    // WriteLongs takes int32_t, so the first two ints are simply written again.
    EXPECT_TRUE(file.WriteLongs(ints.data(), 2));
    EXPECT_TRUE(file.WriteFloats(floats, 3));
    EXPECT_TRUE(file.WriteDoubles(doubles.data(), doubles.size()));
    EXPECT_TRUE(file.WriteChars("xyz", 3));
  }
  // 10000 + 12000 + 8 + 12 + 8800 + 3 = 30823 bytes, with no headers or padding between the
  // arrays.
  EXPECT_EQ(Contents().size(), 5000 * 2 + 3000 * 4 + 2 * 4 + 3 * 4 + 1100 * 8 + 3u);
  EXPECT_EQ(Contents().substr(0, 4), Bytes({0xE0, 0xB1, 0x05, 0xB2}));  // -20000, -19963

  RWBinaryFile file(kPath);
  std::vector<int16_t> s2(shorts.size());
  std::vector<int32_t> i2(ints.size());
  std::vector<double> d2(doubles.size());
  int32_t l2[2];
  float f2[3];
  EXPECT_TRUE(file.ReadShorts(s2.data(), s2.size()));
  EXPECT_TRUE(file.ReadInts(i2.data(), i2.size()));
  EXPECT_TRUE(file.ReadLongs(l2, 2));
  EXPECT_TRUE(file.ReadFloats(f2, 3));
  EXPECT_TRUE(file.ReadDoubles(d2.data(), d2.size()));
  EXPECT_EQ(s2, shorts);
  EXPECT_EQ(i2, ints);
  EXPECT_EQ(d2, doubles);
  EXPECT_EQ(l2[1], ints[1]);
  EXPECT_EQ(f2[2], 3e10f);
  // Three bytes left: one whole short is read, the second is cut short.
  int16_t tail[3] = {9, 9, 9};
  EXPECT_FALSE(file.ReadShorts(tail, 3));
  // The first short takes 'x' as its low byte and 'y' as its high byte; the lone 'z' fills
  // nothing, so tail[1] and tail[2] keep 9.
  EXPECT_EQ(tail[0], static_cast<int16_t>('x' | 'y' << 8));
  EXPECT_EQ(tail[1], 9);
  EXPECT_EQ(tail[2], 9);
  // Running out of input sets only the end indicator, not the error one.
  EXPECT_TRUE(file.IsAtEnd());
  EXPECT_FALSE(file.HasError());
}

TEST_F(RWBinaryFileTest, ReadIntAtEndSetsTheEndIndicatorButNoError) {
  RWBinaryFile file(kPath);
  EXPECT_TRUE(file.WriteShort(1));
  EXPECT_TRUE(file.SeekTo(0));
  int32_t value = 42;
  // The mode-less open created the file as "wb+", so the same handle can be read after the seek.
  EXPECT_FALSE(file.ReadInt(value));  // only two bytes there
  EXPECT_TRUE(file.IsAtEnd());
  EXPECT_FALSE(file.HasError());
  // ClearError resets the end indicator too.
  file.ClearError();
  EXPECT_FALSE(file.IsAtEnd());
}

TEST_F(RWBinaryFileTest, SeeksAndOffsets) {
  RWBinaryFile file(kPath);
  // The temporary vector lives until the end of the full expression, so its data pointer stays
  // valid during the call.
  EXPECT_TRUE(file.WriteInts(std::vector<int32_t>{10, 11, 12}.data(), 3));
  EXPECT_EQ(file.CurrentOffset(), 12);
  EXPECT_TRUE(file.SeekTo(4));
  int32_t value = 0;
  EXPECT_TRUE(file.ReadInt(value));
  EXPECT_EQ(value, 11);
  EXPECT_TRUE(file.SeekToEnd());
  EXPECT_EQ(file.CurrentOffset(), 12);
  // A negative offset is refused and the position stays at 12.
  EXPECT_FALSE(file.SeekTo(-1));
  EXPECT_TRUE(file.Flush());
}

TEST_F(RWBinaryFileTest, EraseLeavesAnEmptyFileOpenForWriting) {
  RWBinaryFile file(kPath);
  EXPECT_TRUE(file.WriteCString("contents"));
  EXPECT_FALSE(file.IsEmpty());  // counts what is still buffered
  // Erase empties the file on disk and reopens it "wb+", so writes still work after it.
  EXPECT_TRUE(file.Erase());
  EXPECT_TRUE(file.IsEmpty());
  EXPECT_STREQ(file.GetMode(), "wb+");
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(file.WriteUShort(0xABCD));
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(Contents(), Bytes({0xCD, 0xAB}));
}

TEST_F(RWBinaryFileTest, EraseOfAFileThatCannotBeRemovedFailsAndCloses) {
  // Never opened and not there: the removal fails and nothing is created.
  RWBinaryFile file("C:\\Spool\\Gone.dat", "rb");
  EXPECT_FALSE(file.Erase());
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(file.WriteInt(1));
  EXPECT_TRUE(file.HasError());
}

TEST_F(RWBinaryFileTest, ExistsChecksTheMappedPath) {
  RWBinaryFile file(kPath);
  EXPECT_TRUE(RWBinaryFile::Exists(kPath));
  // The second argument is an access mode, 0 asking only whether the path exists; 1 is refused.
  EXPECT_TRUE(RWBinaryFile::Exists("c:\\spool\\VALUES.DAT", 4));
  EXPECT_TRUE(RWBinaryFile::Exists("C:\\Spool", 0));  // a directory is there too
  EXPECT_FALSE(RWBinaryFile::Exists("C:\\Spool\\Other.dat"));
  EXPECT_FALSE(RWBinaryFile::Exists(kPath, 1));  // not an access mode
  // Null and empty paths report false.
  EXPECT_FALSE(RWBinaryFile::Exists(nullptr));
  EXPECT_FALSE(RWBinaryFile::Exists(""));
}

TEST_F(RWBinaryFileTest, CStringsCarryTheirTerminatorAndReadsAreBounded) {
  RWBinaryFile file(kPath);
  EXPECT_TRUE(file.WriteCString("hello"));
  EXPECT_TRUE(file.WriteCString("world"));
  EXPECT_TRUE(file.WriteChars("end", 3));  // no terminator before the end of the file
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(Contents(), std::string("hello\0world\0end", 15));

  EXPECT_TRUE(file.SeekTo(0));
  char big[16];
  // The terminator is consumed, so the next read starts at "world".
  EXPECT_TRUE(file.ReadCString(big, sizeof big));
  EXPECT_STREQ(big, "hello");
  // A text longer than the buffer is cut and consumed whole.
  char small[4];
  // Three characters and a terminator fit the four bytes; the call returns false but reads through
  // the terminator of "world".
  EXPECT_FALSE(file.ReadCString(small, sizeof small));
  EXPECT_STREQ(small, "wor");
  // The last text ends at the end of the file with no terminator and still counts as read.
  EXPECT_TRUE(file.ReadCString(big, sizeof big));
  EXPECT_STREQ(big, "end");
  EXPECT_TRUE(file.IsAtEnd());
  // A buffer of size zero is refused.
  EXPECT_FALSE(file.ReadCString(big, 0));
}

TEST_F(RWBinaryFileTest, TheModeKeptIsAtMostEightCharacters) {
  // Ten characters are given; only the first eight are kept, cutting " D".
  RWBinaryFile file(kPath, "w+bcnSRT D");
  EXPECT_TRUE(file.WriteChar('z'));
  EXPECT_STREQ(file.GetMode(), "w+bcnSRT");
}

}  // namespace

namespace {

// Writes at offsets, continuing runs and breaking them with reads, seeks and
// typed writes between: the file holds every write where it was asked for.
TEST_F(RWBinaryFileTest, WritesAtOffsetsLandWhereAskedWhateverCameBetween) {
  RWBinaryFile file(kPath);
  ASSERT_TRUE(file.WriteChars("..........", 10));
  ASSERT_TRUE(file.WriteAtOffset(2, "ab", 2));
  ASSERT_TRUE(file.WriteAtOffset(4, "cd", 2));  // continues the run
  char got[2] = {};
  ASSERT_TRUE(file.SeekTo(0));
  ASSERT_TRUE(file.ReadChars(got, 2));          // a read between
  EXPECT_EQ(std::string(got, 2), "..");
  // The read moved the position to 2, yet the write lands at 6 as asked.
  ASSERT_TRUE(file.WriteAtOffset(6, "ef", 2));  // where the run would have gone on
  ASSERT_TRUE(file.WriteAtOffset(0, "AB", 2));  // back to the front
  // WriteChars goes on from offset 2, just after "AB", replacing "ab".
  ASSERT_TRUE(file.WriteChars("CD", 2));        // a typed write goes on from there
  // Writing at 12 past the ten-byte end leaves bytes 10 and 11 as zeros.
  ASSERT_TRUE(file.WriteAtOffset(12, "gh", 2)); // past the end
  ASSERT_TRUE(file.Flush());
  // Traced: "AB" at 0, "CD" at 2, "cd" at 4, "ef" at 6, dots at 8 and 9, zeros at 10 and 11, "gh"
  // at 12.
  EXPECT_EQ(Contents(), std::string("ABCDcdef..\0\0gh", 14));
  ASSERT_TRUE(file.SeekTo(2));
  ASSERT_TRUE(file.ReadChars(got, 2));
  EXPECT_EQ(std::string(got, 2), "CD");
}

// A write that fails is noted with the file's name and the C library's
// cause, whichever step meets it: the file's creation, a write or flush
// into a full disk (/dev/full answers ENOSPC), or the close.
TEST_F(RWBinaryFileTest, AFailedWriteIsNotedWithTheFileAndItsCause) {
  // The failure record is static, so it is cleared first, dropping anything left from earlier
  // tests.
  RWBinaryFile::ForgetWriteFailure();
  std::string name;
  int error = 0;
  {
    RWBinaryFile file(kPath);
    ASSERT_TRUE(file.WriteInt(7));
    ASSERT_TRUE(file.Flush());
  }
  // A successful write, flush and close record nothing.
  EXPECT_FALSE(RWBinaryFile::LastWriteFailure(&name, &error)) << "nothing failed";

  {
    // Opened for reading only: a failed open is no failed write.
    RWBinaryFile missing("C:\\Spool\\Missing.dat", "rb");
  }
  EXPECT_FALSE(RWBinaryFile::LastWriteFailure(&name, &error));
  {
    // The folder is missing, so the "wb" open fails and is recorded with ENOENT.
    RWBinaryFile nowhere("C:\\NoSuchFolder\\Values.dat", "wb");
  }
  ASSERT_TRUE(RWBinaryFile::LastWriteFailure(&name, &error));
  EXPECT_EQ(name, "C:\\NoSuchFolder\\Values.dat");
  EXPECT_EQ(error, ENOENT);

  const char* const kFull = "C:\\Spool\\Full.dat";
  // MapPath gives the host path behind the simulated one; a symlink there sends the open to
  // /dev/full.
  const std::string host = w32test::MapPath(u"C:\\Spool\\Full.dat");
  // Where no link can be made the rest is skipped; the ENOENT check above has already run.
  if (symlink("/dev/full", host.c_str()) != 0) GTEST_SKIP() << "no /dev/full to point at";
  RWBinaryFile::ForgetWriteFailure();
  {
    RWBinaryFile full(kFull, "wb");
    ASSERT_NE(full.Handle(), nullptr);
    // 4096 ints are 16384 bytes, so the flush at the latest reaches the device and fails.
    const std::vector<int32_t> values(4096, 1);
    const bool written = full.WriteInts(values.data(), values.size()) && full.Flush();
    EXPECT_FALSE(written);
  }
  // By the end of the scope, after the close, the failure has been recorded with the name as given
  // to the constructor.
  ASSERT_TRUE(RWBinaryFile::LastWriteFailure(&name, &error));
  EXPECT_EQ(name, kFull);
  EXPECT_EQ(error, ENOSPC);
  // Forgetting empties the record, so the next query returns false.
  RWBinaryFile::ForgetWriteFailure();
  EXPECT_FALSE(RWBinaryFile::LastWriteFailure(&name, &error));
}

}  // namespace
