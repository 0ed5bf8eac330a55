// The stored forms of RWCString and RWWString on the typed binary file and on
// the three kinds of virtual stream, and their restores from damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "rw/RWBinaryFile.h"
#include "rw/RWBinaryStream.h"
#include "rw/RWCString.h"
#include "rw/RWEndianStream.h"
#include "rw/RWMemoryStreamBuf.h"
#include "rw/RWPortableStream.h"
#include "rw/RWWString.h"
#include "support/shared/ErrorCapture.h"
#include "win32/File.h"
#include "w32test/Testing.h"

namespace {

// Builds a byte string from a list of values, each cut to one char, so expected stored forms can
// be written byte by byte, zeros included.
std::string StringPersistenceBytes(std::initializer_list<unsigned> values) {
  std::string s;
  for (unsigned v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Narrow passes the length explicitly so embedded NULs survive, and Std copies Length bytes back
// for the same reason.
RWCString Narrow(const std::string& s) { return RWCString(s.data(), s.size()); }
std::string Std(const RWCString& s) { return std::string(s.Data(), s.Length()); }

// A narrow text of n bytes with every byte value, NULs included.
std::string AllBytes(size_t n) {
  std::string s(n, '\0');
  // Multiplying by 7, which shares no factor with 256, steps through all 256 byte values before
  // any repeats, so a 10000-byte text holds each value many times.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

RWWString WideOf(size_t n) {
  RWWString s;
  // Each code unit is the product cut to the width of WCHAR, which spreads the values widely, and
  // AppendRepeated with count 1 adds one unit at a time.
  for (size_t i = 0; i < n; ++i) s.AppendRepeated(static_cast<WCHAR>(i * 40503u + 1), 1);
  return s;
}

// ---- On the typed binary file ----

class StringFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset clears the w32test state so each test starts with no files; the spool directory must
    // exist before a file can be made in it.
    w32test::Reset();
    ASSERT_TRUE(w32test::MakeDirectories(u"C:\\Spool"));
  }
  void TearDown() override { w32test::Reset(); }

  static constexpr const char* kPath = "C:\\Spool\\Strings.dat";
  // An absent file yields the text <missing>, which matches no expected byte string, so a missing
  // file fails the comparison instead of stopping the test.
  static std::string Contents() { return w32test::FileContents(u"C:\\Spool\\Strings.dat").value_or("<missing>"); }
  static void Store(const std::string& bytes) { ASSERT_TRUE(w32test::PutFile(u"C:\\Spool\\Strings.dat", bytes)); }
};

TEST_F(StringFileTest, StoredFormsAreTheLengthThenTheCharacters) {
  {
    // Each block opens with mode wb+, which empties the file, and closes it when the block ends so
    // that Contents sees what was written. Here that is a four-byte length, least significant byte
    // first, followed by the three characters.
    RWBinaryFile file(kPath, "wb+");
    EXPECT_TRUE(RWCString("abc").SaveToFile(file));
  }
  EXPECT_EQ(Contents(), StringPersistenceBytes({0x03, 0, 0, 0, 0x61, 0x62, 0x63}));
  {
    RWBinaryFile file(kPath, "wb+");
    EXPECT_TRUE(RWCString().SaveToFile(file));
  }
  EXPECT_EQ(Contents(), StringPersistenceBytes({0, 0, 0, 0}));
  {
    RWBinaryFile file(kPath, "wb+");
    // A wide string stores its length in characters, 2, then each 16-bit unit low byte first: A as
    // 41 00 and the euro sign as AC 20. The empty string after it adds only a zero length.
    EXPECT_TRUE(RWWString(u"A\u20AC").SaveToFile(file));
    EXPECT_TRUE(RWWString().SaveToFile(file));
  }
  EXPECT_EQ(Contents(), StringPersistenceBytes({0x02, 0, 0, 0, 0x41, 0x00, 0xAC, 0x20, 0, 0, 0, 0}));
}

TEST_F(StringFileTest, StringsRoundTripInSequence) {
  const RWCString narrow[] = {RWCString(), RWCString("abc"), Narrow(AllBytes(10000))};
  const RWWString wide[] = {RWWString(), RWWString(u"\u00E9t\u00E9"), WideOf(5000)};
  {
    RWBinaryFile file(kPath, "wb+");
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(narrow[k].SaveToFile(file));
      EXPECT_TRUE(wide[k].SaveToFile(file));
    }
  }
  RWBinaryFile file(kPath);
  for (int k = 0; k < 3; ++k) {
    // The targets start as old so a restore that did nothing would be noticed; the checks after it
    // also require a terminating zero just past Length.
    RWCString n("old");
    RWWString w(u"old");
    EXPECT_TRUE(n.RestoreFromFile(file));
    EXPECT_TRUE(w.RestoreFromFile(file));
    EXPECT_EQ(Std(n), Std(narrow[k]));
    EXPECT_TRUE(w == wide[k]) << k;
    EXPECT_EQ(n.Data()[n.Length()], '\0');
    EXPECT_EQ(w.Data()[w.Length()], 0);
  }
  EXPECT_FALSE(file.HasError());
}

TEST_F(StringFileTest, ADamagedFileLeavesTheStringAsItWas) {
  struct Case {
    const char* name;
    std::string bytes;
    bool narrowToo = true;  // also damaged for a narrow string
  } cases[] = {
      {"no length at all", ""},
      {"length cut short", StringPersistenceBytes({0x03, 0x00})},
      {"body cut short", StringPersistenceBytes({0x0A, 0, 0, 0, 'a', 'b', 'c'})},
      {"huge length", StringPersistenceBytes({0xF0, 0xFF, 0xFF, 0xFF, 'a', 'b'})},
      {"odd byte of a wide character", StringPersistenceBytes({0x02, 0, 0, 0, 'a', 0, 'b'}), false},
  };
  // The last case is damage only for a wide string. Read as narrow, its length of 2 is met by the
  // bytes a and 0, but as wide it needs four body bytes and finds three. For every case the
  // restore must fail, keep the old text and leave the file at its end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.bytes);
    if (c.narrowToo) {
      RWBinaryFile file(kPath);
      RWCString s("kept");
      EXPECT_FALSE(s.RestoreFromFile(file));
      EXPECT_EQ(Std(s), "kept");
      EXPECT_TRUE(file.IsAtEnd());
      EXPECT_FALSE(file.HasError());
    }
    RWBinaryFile file(kPath);
    RWWString w(u"kept");
    EXPECT_FALSE(w.RestoreFromFile(file));
    EXPECT_TRUE(w == u"kept");
    EXPECT_TRUE(file.IsAtEnd());
  }
}

TEST_F(StringFileTest, ASaveOnAFileThatCannotBeWrittenFails) {
  Store("x");
  // Opening with rb gives a file that can be read but not written, so both saves report failure.
  RWBinaryFile file(kPath, "rb");
  EXPECT_FALSE(RWCString("abc").SaveToFile(file));
  EXPECT_FALSE(RWWString(u"abc").SaveToFile(file));
}

// ---- On the virtual streams ----

enum class Kind { Portable, Binary, Endian };

std::unique_ptr<RWVirtualOutStream> MakeOut(Kind kind, std::stringbuf& buffer) {
  switch (kind) {
    case Kind::Portable: return std::make_unique<RWPortableOutStream>(&buffer);
    case Kind::Binary: return std::make_unique<RWBinaryOutStream>(&buffer);
    case Kind::Endian: return std::make_unique<RWEndianOutStream>(&buffer, RWEndianOutStream::BigEndian);
  }
  // Reached only for a value outside the enumeration.
  return nullptr;
}

std::unique_ptr<RWVirtualInStream> MakeIn(Kind kind, std::streambuf* buffer) {
  switch (kind) {
    case Kind::Portable: return std::make_unique<RWPortableInStream>(buffer);
    case Kind::Binary: return std::make_unique<RWBinaryInStream>(buffer);
    case Kind::Endian: return std::make_unique<RWEndianInStream>(buffer);
  }
  return nullptr;
}

const char* KindName(Kind kind) {
  // The instantiation below keeps only the first word of this name, since a parameter name must
  // not contain a space.
  return kind == Kind::Portable ? "portable" : kind == Kind::Binary ? "binary" : "tagged big-endian";
}

TEST(StringStreamTest, NativeBinaryFormsCarryTheNarrowLengthTwice) {
  std::stringbuf buffer;
  {
    RWBinaryOutStream out(&buffer);
    // On the native binary stream a narrow string writes its length twice before its characters,
    // so abc takes 4 + 4 + 3 = 11 bytes and the empty string eight zero bytes. A wide string
    // writes its length once.
    RWCString("abc").SaveTo(out);
    RWWString(u"A\u20AC").SaveTo(out);
    RWCString().SaveTo(out);
    EXPECT_TRUE(out.Good());
  }
  EXPECT_EQ(buffer.str(), StringPersistenceBytes({0x03, 0, 0, 0, 0x03, 0, 0, 0, 0x61, 0x62, 0x63,  //
                                 0x02, 0, 0, 0, 0x41, 0x00, 0xAC, 0x20,           //
                                 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(StringStreamTest, PortableFormIsTheLengthAndTheQuotedText) {
  std::stringbuf buffer;
  {
    RWPortableOutStream out(&buffer);
    // The portable form is text: the narrow length on its own line, then the quoted characters.
    // The one-unit wide string U+0101 appears as its length 1 and then the unit's decimal value
    // 257, one per line.
    RWCString("ab").SaveTo(out);
    RWWString(u"\u0101").SaveTo(out);
  }
  EXPECT_EQ(buffer.str().substr(0, 2), "2\n");
  EXPECT_NE(buffer.str().find("\"ab\""), std::string::npos);
  EXPECT_NE(buffer.str().find("1\n257\n"), std::string::npos);
}

class StringStreamKindTest : public ::testing::TestWithParam<Kind> {};

TEST_P(StringStreamKindTest, StringsRoundTripInSequence) {
  // The middle narrow text holds a quote, a newline and a backslash, which a quoted text form has
  // to carry through. The long strings are 9000 bytes and 5000 units.
  const RWCString narrow[] = {RWCString(), RWCString("a \"quoted\"\n\\ text"), Narrow(AllBytes(9000))};
  const RWWString wide[] = {RWWString(), RWWString(u"\u00E9t\u00E9 \uFFFF"), WideOf(5000)};
  std::stringbuf buffer;
  {
    auto out = MakeOut(GetParam(), buffer);
    for (int k = 0; k < 3; ++k) {
      narrow[k].SaveTo(*out);
      wide[k].SaveTo(*out);
    }
    EXPECT_TRUE(out->Good());
  }
  auto in = MakeIn(GetParam(), &buffer);
  for (int k = 0; k < 3; ++k) {
    RWCString n("old");
    RWWString w(u"old");
    n.RestoreFrom(*in);
    w.RestoreFrom(*in);
    EXPECT_EQ(Std(n), Std(narrow[k])) << k;
    EXPECT_TRUE(w == wide[k]) << k;
    EXPECT_EQ(n.Data()[n.Length()], '\0');
    EXPECT_EQ(w.Data()[w.Length()], 0);
  }
  EXPECT_FALSE(in->Fail());
}

TEST_P(StringStreamKindTest, ATruncatedStreamLeavesTheStringsAsTheyWere) {
  std::stringbuf buffer;
  size_t narrowEnd = 0;
  {
    auto out = MakeOut(GetParam(), buffer);
    RWCString("abcdefgh").SaveTo(*out);
    // narrowEnd is the byte count after the narrow string alone. On the binary stream abcdefgh
    // takes 4 + 4 + 8 = 16 bytes, so cuts of 16 or more restore the narrow string, while the wide
    // one, never complete, keeps its old text.
    narrowEnd = buffer.str().size();
    RWWString(u"abcdefgh").SaveTo(*out);
  }
  const std::string whole = buffer.str();
  // Every cut of the stream, at every length up to the whole.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    qvtest::ScopedErrorCapture errors;  // a cut header raises STREAM
    // The memory buffer is given only cut bytes, so the reader runs out there instead of reaching
    // the rest of whole.
    RWMemoryStreamBuf bytes(RWMemoryStreamBuf::ForReading{}, whole.data(), cut);
    auto in = MakeIn(GetParam(), &bytes);
    RWCString n("kept");
    RWWString w(u"kept");
    n.RestoreFrom(*in);
    w.RestoreFrom(*in);
    EXPECT_EQ(Std(n), cut >= narrowEnd ? "abcdefgh" : "kept");
    EXPECT_TRUE(w == u"kept");
    EXPECT_TRUE(in->Fail());
  }
}

TEST_P(StringStreamKindTest, AHugeStoredLengthFailsWithoutReadingOrAllocatingIt) {
  std::stringbuf buffer;
  {
    auto out = MakeOut(GetParam(), buffer);
    // The two UInt values sit where a string's stored length is read, followed by only three
    // characters. The restore must fail on the length instead of making room for it.
    out->PutUInt(0xFFFFFFF0u);
    out->PutUInt(0xFFFFFFF0u);
    out->PutChars("abc", 3);
  }
  const std::string stored = buffer.str();
  // Each pass reads a fresh copy of the same bytes, first into the narrow string and then into the
  // wide one, and the string not restored must also keep its text.
  for (int wide = 0; wide < 2; ++wide) {
    RWMemoryStreamBuf bytes(RWMemoryStreamBuf::ForReading{}, stored.data(), stored.size());
    auto in = MakeIn(GetParam(), &bytes);
    RWCString n("kept");
    RWWString w(u"kept");
    if (wide)
      w.RestoreFrom(*in);
    else
      n.RestoreFrom(*in);
    EXPECT_TRUE(in->Fail());
    EXPECT_EQ(Std(n), "kept");
    EXPECT_TRUE(w == u"kept");
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, StringStreamKindTest,
                         ::testing::Values(Kind::Portable, Kind::Binary, Kind::Endian),
                         [](const auto& info) {
                           // The parameters are named portable, binary and tagged.
                           std::string name = KindName(info.param);
                           return name.substr(0, name.find(' '));
                         });

TEST(StringStreamTest, AStreamStringWhoseLengthDisagreesIsRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      // The stored length promises 5 characters, the string holds 3: the
      // last two were never read.
      {"shorter", StringPersistenceBytes({5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 'x', 'y'})},
      {"longer", StringPersistenceBytes({2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'})},
      {"empty but holding one", StringPersistenceBytes({0, 0, 0, 0, 1, 0, 0, 0, 'a'})},
  };
  // Every case is read on the binary stream, whose narrow form carries the length twice; when the
  // two disagree, the restore fails and keeps the old text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RWMemoryStreamBuf bytes(RWMemoryStreamBuf::ForReading{}, c.bytes.data(), c.bytes.size());
    RWBinaryInStream in(&bytes);
    RWCString s("kept");
    s.RestoreFrom(in);
    EXPECT_TRUE(in.Fail());
    EXPECT_EQ(Std(s), "kept");
  }
}

TEST(StringStreamTest, AStreamStringAboveTheLimitIsRefusedBeforeItsBody) {
  std::string bytes = StringPersistenceBytes({0, 0, 0, 0, 'r', 'e', 's', 't'});
  const uint32_t n = static_cast<uint32_t>(RWCString::kMaxStreamStringLength + 1);
  // The limit plus one is written into the first four bytes low byte first, the binary stream's
  // length order shown earlier.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
  RWMemoryStreamBuf buffer(RWMemoryStreamBuf::ForReading{}, bytes.data(), bytes.size());
  RWBinaryInStream in(&buffer);
  RWCString s("kept");
  s.RestoreFrom(in);
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(Std(s), "kept");
  // Position 4 shows that only the first length was read before the refusal, so the second length
  // and the body stay unread.
  EXPECT_EQ(buffer.Position(), 4u);
}

// Over a block in memory, a binary stream string longer than the bytes
// left in the block is damage: refused before anything is made for it or
// read of its body, in either stream format.
TEST(StringStreamTest, AStreamStringLongerThanItsBlockIsRefusedBeforeItsBody) {
  std::string bytes = StringPersistenceBytes({0, 0, 0, 0, 'r', 'e', 's', 't'});
  // 1 << 20 is 1048576 bytes, far more than the 8 bytes of the block, which MostStringLength
  // reports as its bound.
  const uint32_t n = 1u << 20;
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
  RWMemoryStreamBuf buffer(RWMemoryStreamBuf::ForReading{}, bytes.data(), bytes.size());
  RWBinaryInStream in(&buffer);
  EXPECT_EQ(in.MostStringLength(), bytes.size());
  RWCString s("kept");
  s.RestoreFrom(in);
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(Std(s), "kept");
  EXPECT_EQ(buffer.Position(), 4u);
}

TEST(StringStreamTest, AStreamAlreadyFailedRestoresNothing) {
  std::stringbuf buffer;
  {
    RWBinaryOutStream out(&buffer);
    RWCString("abc").SaveTo(out);
    RWWString(u"abc").SaveTo(out);
  }
  RWBinaryInStream in(&buffer);
  // Clear sets the state to exactly the bits given, so the stream starts failed and both restores
  // leave their strings alone.
  in.Clear(RW_STREAM_FAIL);
  RWCString n("kept");
  RWWString w(u"kept");
  n.RestoreFrom(in);
  w.RestoreFrom(in);
  EXPECT_EQ(Std(n), "kept");
  EXPECT_TRUE(w == u"kept");
}

}  // namespace
