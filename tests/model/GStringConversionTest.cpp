// Tests of the narrow/wide string conversions under the C runtime's code page.
#include "model/GStringConversion.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "win32/CRuntime.h"
#include "w32test/Testing.h"

namespace {

class GStringConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { w32test::Reset(); }
  void TearDown() override { w32test::Reset(); }
};

std::u16string Wide(const RWWString& s) { return std::u16string(s.Data(), s.Length()); }
std::string Narrow(const RWCString& s) { return std::string(s.Data(), s.Length()); }

TEST_F(GStringConversionTest, ToWideStringConvertsUnderTheCurrentCodePage) {
  RWWString out(u"stale");
  EXPECT_EQ(ToWideString(RWCString(""), out), 1);
  EXPECT_EQ(Wide(out), u"");

  ASSERT_NE(crt::setlocale(".1252"), nullptr);
  EXPECT_EQ(ToWideString(RWCString("caf\xE9 \x80"), out), 1);
  EXPECT_EQ(Wide(out), u"caf\u00E9 \u20AC");

  // Shift-JIS: two double-byte characters.
  ASSERT_NE(crt::setlocale(".932"), nullptr);
  EXPECT_EQ(ToWideString(RWCString("\x93\xFA\x96\x7B"), out), 1);
  EXPECT_EQ(Wide(out), u"\u65E5\u672C");
}

TEST_F(GStringConversionTest, ToWideStringOfAnUnconvertibleTextIsEmpty) {
  ASSERT_NE(crt::setlocale(".932"), nullptr);
  RWWString out(u"stale");
  // A lead byte without its trail byte.
  EXPECT_EQ(ToWideString(RWCString("ab\x93"), out), 1);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(GStringConversionTest, ToNarrowStringKeepsAsciiCharactersAsTheyAre) {
  // An ASCII text is taken byte for byte under any code page, 0s included;
  // the runtime's conversion would stop at the first 0.
  ASSERT_NE(crt::setlocale(".932"), nullptr);
  const WCHAR chars[] = {u'a', 0, u'b', 0x7F};
  RWCString out("stale");
  EXPECT_EQ(ToNarrowString(RWWString(chars, 4), out), 1);
  EXPECT_EQ(Narrow(out), std::string("a\0b\x7F", 4));

  EXPECT_EQ(ToNarrowString(RWWString(), out), 1);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(GStringConversionTest, ToNarrowStringConvertsOtherTextUnderTheCurrentCodePage) {
  RWCString out;
  ASSERT_NE(crt::setlocale(".1252"), nullptr);
  EXPECT_EQ(ToNarrowString(RWWString(u"caf\u00E9 \u20AC"), out), 1);
  EXPECT_EQ(Narrow(out), "caf\xE9 \x80");

  // Not the low bytes: each character may take the code page's longest form.
  ASSERT_NE(crt::setlocale(".932"), nullptr);
  EXPECT_EQ(ToNarrowString(RWWString(u"x\u65E5\u672Cy"), out), 1);
  EXPECT_EQ(Narrow(out), "x\x93\xFA\x96\x7By");

  ASSERT_NE(crt::setlocale(".65001"), nullptr);
  EXPECT_EQ(ToNarrowString(RWWString(u"\u00E9\u65E5\U0001F600"), out), 1);
  EXPECT_EQ(Narrow(out), "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
}

// A text with a character the code page lacks converts to nothing, and the
// conversion says so: the caller keeps its old value or refuses the text,
// rather than storing an empty one as if it were the text.
TEST_F(GStringConversionTest, ToNarrowStringOfAnUnrepresentableTextIsEmptyAndReported) {
  ASSERT_NE(crt::setlocale(".1252"), nullptr);
  struct Case {
    const char16_t* text;
    int whole;
  } cases[] = {
      {u"ab\u65E5", 0},                  // CJK in the Western code page
      {u"\u0421\u0435\u043A\u0440\u0435\u0442\u043D\u043E", 0},  // Cyrillic
      {u"\U0001F600", 0},                // a pair of surrogates
      {u"caf\u00E9", 1},                 // Latin-1 is in 1252
      {u"", 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    RWCString out("stale");
    EXPECT_EQ(ToNarrowString(RWWString(c.text), out), c.whole);
    EXPECT_EQ(IsNarrowable(RWWString(c.text)), c.whole);
    if (c.whole == 0) EXPECT_TRUE(out.IsEmpty());
  }
  // The same Cyrillic text is whole under the Cyrillic code page.
  ASSERT_NE(crt::setlocale(".1251"), nullptr);
  RWCString out;
  EXPECT_EQ(ToNarrowString(RWWString(u"\u041A\u0430\u0440\u0442\u0430 1"), out), 1);
  EXPECT_EQ(Narrow(out), "\xCA\xE0\xF0\xF2\xE0 1");
}

// The replacing conversion keeps what the code page holds and marks each
// character it lacks (a surrogate pair is one) with '?'.
TEST_F(GStringConversionTest, ToNarrowStringReplacingMarksOnlyTheCharactersTheCodePageLacks) {
  ASSERT_NE(crt::setlocale(".1252"), nullptr);
  struct Case {
    const char16_t* text;
    const char* narrow;
    int whole;
  } cases[] = {
      {u"Report \u041A\u0430\u0440\u0442\u0430 \u20AC1", "Report ????? \x80" "1", 0},
      {u"x\U0001F600y", "x?y", 0},
      {u"caf\u00E9", "caf\xE9", 1},
      {u"plain", "plain", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    RWCString out("stale");
    EXPECT_EQ(ToNarrowStringReplacing(RWWString(c.text), out), c.whole);
    EXPECT_EQ(Narrow(out), c.narrow);
  }
  // Under Shift-JIS the same CJK text is whole, double-byte.
  ASSERT_NE(crt::setlocale(".932"), nullptr);
  RWCString out;
  EXPECT_EQ(ToNarrowStringReplacing(RWWString(u"\u540D\u7247"), out), 1);
  EXPECT_EQ(out.Length(), 4u);
}

TEST_F(GStringConversionTest, RoundTripUnderACodePage) {
  ASSERT_NE(crt::setlocale(".1252"), nullptr);
  std::string all;
  for (int c = 1; c < 256; ++c) {
    // Bytes that 1252 leaves undefined have no wide form.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    all.push_back(static_cast<char>(c));
  }
  RWWString wide;
  RWCString back;
  ToWideString(RWCString(all.data(), all.size()), wide);
  EXPECT_EQ(wide.Length(), all.size());
  ToNarrowString(wide, back);
  EXPECT_EQ(Narrow(back), all);
}

}  // namespace
