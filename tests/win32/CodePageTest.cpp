/*
 * Checks MultiByteToWideChar, WideCharToMultiByte, GetACP and the test layout query against known
 * characters, against Python's codecs, and against buffer-size, invalid-input, parameter and
 * injected-failure cases. Every test resets the shared test state before and after it runs, so an
 * ANSI code page set by SetAnsiCodePage or a failure queued by FailCall cannot reach the next
 * test. ToWide and ToBytes call each converter twice: first with no buffer to learn the size, then
 * into a string of exactly that size. The Python test builds one script with one printed hex line
 * per case and matches those lines to the cases by position.
 */
#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shared/PythonJudge.h"
#include "win32/Kernel.h"
#include "w32test/Testing.h"

namespace {

class CodePageTest : public ::testing::Test {
 protected:
  // Reset runs on both sides of each test because the ANSI code page and queued failures live in
  // shared state that outlasts a test.
  void SetUp() override { w32test::Reset(); }
  void TearDown() override { w32test::Reset(); }
};

// The byte count is passed explicitly, so embedded NULs are converted and no terminator is
// counted. A sizing result of 0, from failure or from empty input, returns an empty string without
// a second call.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  }
  return out;
}

// defaultChar and used go to both calls, so when the text converts to at least one byte, used
// holds what the writing call reported.
std::string ToBytes(UINT cp, const std::u16string& text, LPCSTR defaultChar = nullptr, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, used);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                  used),
              n);
  }
  return out;
}

// ---- Results judged by Python's codecs ----------------------------------

struct DecodeCase {
  // The converter receives cp, while pythonName is the codec the judge script uses for the same
  // bytes.
  UINT cp;
  const char* pythonName;
  std::string bytes;
};

struct EncodeCase {
  UINT cp;
  const char* pythonName;
  std::u16string text;
};

// Decode cases print first and encode cases after them, so encode case i is compared with line
// decode.size() + i.
TEST_F(CodePageTest, ConversionsAgreeWithPython) {
  const std::vector<DecodeCase> decode = {
      {1252, "cp1252", "plain ASCII"},
      {1252, "cp1252", "\x80\x8A\x9F\xA0\xE9\xFF"},
      {1252, "cp1252", std::string("a\x81" "b\x8D\x8F\x90\x9D", 7)},  // undefined bytes
      {932, "cp932", "\x82\xA0\x82\xA2 kana \x93\xFA\x96\x7B\xB1\xDF"},
      {932, "cp932", "\x82\x20x"},                                     // lead byte with a bad trail
      {932, "cp932", "ab\x82"},                                         // cut after a lead byte
      {936, "gbk", "\xC4\xE3\xBA\xC3"},
      {1251, "cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {65001, "utf-8", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9"},
      {65001, "utf-8", "\xE2\x82" "A\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF"},  // ill-formed pieces
  };
  const std::vector<EncodeCase> encode = {
      {1252, "cp1252", u"\u20AC\u0160\u00FF abc"},
      {1252, "cp1252", u"\u3042\u0100x"},  // not in 1252
      {932, "cp932", u"\u3042\u65E5\uFF71 x"},
      {932, "cp932", u"\u00E9"},
      {65001, "utf-8", u"\u20AC\U0001F600\u00E9"},
      {1251, "cp1251", u"\u041F\u0440\u0438"},
  };
  // Decoding uses Python's 'replace' handler, which matches the lenient flags-0 conversion that
  // puts U+FFFD for each invalid piece; the text is re-encoded as UTF-16LE hex so it compares
  // directly with HexUtf16 of the result.
  std::string script = "import sys\n";
  for (const auto& c : decode)
    script += "print(bytes.fromhex('" + qvtest::Hex(c.bytes) + "').decode('" + c.pythonName +
              "','replace').encode('utf-16-le').hex())\n";
  for (const auto& c : encode)
    script += "print(bytes.fromhex('" + qvtest::HexUtf16(c.text) + "').decode('utf-16-le').encode('" +
              c.pythonName + "','replace').hex())\n";
  std::string output;
  QV_NEED_JUDGE(qvtest::RunPython(script, &output), "python3 is not available");
  std::vector<std::string> lines = qvtest::Lines(output);
  // A missing or extra line would shift every later comparison onto the wrong case, so the count
  // is checked before any comparison.
  ASSERT_EQ(lines.size(), decode.size() + encode.size());
  for (size_t i = 0; i < decode.size(); ++i)
    EXPECT_EQ(qvtest::HexUtf16(ToWide(decode[i].cp, decode[i].bytes)), lines[i])
        << "decoding case " << i << " in " << decode[i].pythonName;
  for (size_t i = 0; i < encode.size(); ++i)
    EXPECT_EQ(qvtest::Hex(ToBytes(encode[i].cp, encode[i].text)), lines[decode.size() + i])
        << "encoding case " << i << " in " << encode[i].pythonName;
}

// ---- MultiByteToWideChar ------------------------------------------------

TEST_F(CodePageTest, MultiByteKnownCharacters) {
  EXPECT_EQ(ToWide(1252, "\x80"), u"\u20AC");
  EXPECT_EQ(ToWide(932, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(ToWide(CP_UTF8, "\xE3\x81\x82"), u"\u3042");
}

TEST_F(CodePageTest, MultiByteWholeTextCountsTheNul) {
  // With -1 the terminator is converted and counted: 3 characters plus the NUL gives 4.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  WCHAR out[8];
  for (auto& c : out) c = u'#';
  // The two-byte character becomes one unit, so 3 bytes plus the NUL give 3 units; out[3] keeping
  // '#' shows nothing is written past the returned count.
  ASSERT_EQ(MultiByteToWideChar(932, 0, "\x82\xA0z", -1, out, 8), 3);
  EXPECT_EQ(out[0], u'\u3042');
  EXPECT_EQ(out[1], u'z');
  EXPECT_EQ(out[2], u'\0');
  EXPECT_EQ(out[3], u'#');
  // An explicit count converts exactly that many bytes, NULs included.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\0b", 3, out, 8), 3);
  EXPECT_EQ(out[1], u'\0');
  EXPECT_EQ(out[2], u'b');
}

TEST_F(CodePageTest, MultiByteBufferSizes) {
  WCHAR out[4];
  for (auto& c : out) c = u'#';
  SetLastError(0);
  // Four units are needed and only 3 fit, so the call returns 0 rather than a partial count.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcd", 4, out, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // With -1 the NUL needs a fifth unit, so a capacity of 4 fails the same way.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcd", -1, out, 4), 0);  // the NUL does not fit
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcd", 4, out, 4), 4);  // exactly enough
  EXPECT_EQ(std::u16string(out, 4), u"abcd");
}

TEST_F(CodePageTest, MultiByteInvalidInput) {
  // Lenient: each invalid piece becomes U+FFFD.
  EXPECT_EQ(ToWide(1252, "a\x81z"), u"a\uFFFDz");
  EXPECT_EQ(ToWide(932, "\x82"), u"\uFFFD");
  // Strict: the call fails.
  struct Case {
    UINT cp;
    std::string bytes;
  };
  // Each case passes no buffer, so the result depends only on whether the bytes are valid under
  // the strict flag.
  const Case strict[] = {{1252, "a\x81z"}, {932, "\x82"}, {932, "\x82\x20"}, {CP_UTF8, "\xC3"}, {CP_UTF8, "\xED\xA0\x80"}};
  for (const auto& c : strict) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                  nullptr, 0),
              0)
        << qvtest::Hex(c.bytes);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << qvtest::Hex(c.bytes);
  }
  // Valid input converts normally under the strict flag.
  EXPECT_EQ(ToWide(932, "\x82\xA0", MB_ERR_INVALID_CHARS), u"\u3042");
}

TEST_F(CodePageTest, MultiByteBadParameters) {
  WCHAR out[4];
  struct Case {
    UINT cp;
    const char* src;
    int bytes;
    WCHAR* dst;
    int chars;
  };
  // Each case breaks exactly one parameter, so each must fail alone with ERROR_INVALID_PARAMETER.
  const Case cases[] = {
      {1252, nullptr, 3, out, 4},  // no source
      {1252, "abc", 0, out, 4},    // empty source
      {1252, "abc", -2, out, 4},   // negative count other than -1
      {1252, "abc", 3, out, -1},   // negative buffer size
      {1252, "abc", 3, nullptr, 4},
      {12345, "abc", 3, out, 4},   // unknown code page
  };
  for (const auto& c : cases) {
    // The error is cleared first so the check sees the error set by this call, not one left by an
    // earlier case.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.src, c.bytes, c.dst, c.chars), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// ---- WideCharToMultiByte ------------------------------------------------

TEST_F(CodePageTest, WideKnownCharacters) {
  EXPECT_EQ(ToBytes(1252, u"\u20AC"), "\x80");
  EXPECT_EQ(ToBytes(932, u"\u3042"), "\x82\xA0");
  EXPECT_EQ(ToBytes(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST_F(CodePageTest, WideDefaultCharacter) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(1252, u"a\u3042b", nullptr, &used), "a?b");
  EXPECT_TRUE(used);
  // used is reset to FALSE when nothing is substituted; the call does not only ever set it.
  EXPECT_EQ(ToBytes(1252, u"a\u00E9b", nullptr, &used), "a\xE9" "b");
  EXPECT_FALSE(used);
  EXPECT_EQ(ToBytes(1252, u"x\u3042", "*", &used), "x*");
  EXPECT_TRUE(used);
  // An unpaired surrogate: the default character, or U+FFFD in UTF-8; a pair
  // the code page cannot hold is one default character.
  EXPECT_EQ(ToBytes(1252, std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b");
  // The surrogate pair is treated as one character, so it becomes a single '?' rather than two.
  EXPECT_EQ(ToBytes(1252, u"\U0001F600"), "?");
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, char16_t(0xDC00)) + u"z"), "\xEF\xBF\xBDz");
}

TEST_F(CodePageTest, WideSizesAndParameters) {
  const WCHAR text[] = u"\u3042b";
  EXPECT_EQ(WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr), 4);  // 2 + 1 + NUL
  char out[8] = "#######";
  SetLastError(0);
  // Four bytes are needed, so a capacity of 3 fails outright rather than writing a shortened
  // result.
  EXPECT_EQ(WideCharToMultiByte(932, 0, text, -1, out, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(WideCharToMultiByte(932, 0, text, -1, out, 4, nullptr, nullptr), 4);
  // The fifth byte stays '#', so exactly the counted 4 bytes, NUL included, were written.
  EXPECT_EQ(std::string(out, 5), std::string("\x82\xA0" "b\0#", 5));

  BOOL used = FALSE;
  struct Case {
    UINT cp;
    const WCHAR* src;
    int chars;
    char* dst;
    int bytes;
    LPCSTR defaultChar;
    LPBOOL used;
  };
  // The first six cases are the same kinds of bad parameters as for MultiByteToWideChar; the last
  // two pass a default character or a used pointer with CP_UTF8, which these calls reject.
  const Case cases[] = {
      {1252, nullptr, 2, out, 8, nullptr, nullptr},
      {1252, text, 0, out, 8, nullptr, nullptr},
      {1252, text, -3, out, 8, nullptr, nullptr},
      {1252, text, 2, out, -1, nullptr, nullptr},
      {1252, text, 2, nullptr, 8, nullptr, nullptr},
      {4242, text, 2, out, 8, nullptr, nullptr},
      {CP_UTF8, text, 2, out, 8, "?", nullptr},  // UTF-8 takes no default character
      {CP_UTF8, text, 2, out, 8, nullptr, &used},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, c.src, c.chars, c.dst, c.bytes, c.defaultChar, c.used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// ---- The ANSI code page -------------------------------------------------

TEST_F(CodePageTest, AnsiCodePageIsSettableAndReset) {
  // After Reset the ANSI code page is 1252, and CP_ACP converts with whichever ANSI code page is
  // current.
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(ToWide(CP_ACP, "\x80"), u"\u20AC");
  w32test::SetAnsiCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(ToWide(CP_ACP, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(ToBytes(CP_ACP, u"\u3042"), "\x82\xA0");
  w32test::Reset();
  EXPECT_EQ(GetACP(), 1252u);
}

// lead marks the bytes that start a two-byte character, single marks the bytes that are a
// character on their own, and unicode gives the character for such a byte; an unknown code page
// yields false.
TEST_F(CodePageTest, CodePageLayout) {
  w32test::CodePageLayout layout;
  ASSERT_TRUE(w32test::GetCodePageLayout(932, &layout));
  EXPECT_EQ(layout.maxCharSize, 2);
  EXPECT_TRUE(layout.lead[0x82]);
  EXPECT_TRUE(layout.lead[0xE0]);
  EXPECT_FALSE(layout.lead[0x41]);  // 'A'
  EXPECT_TRUE(layout.single[0xB1]);  // half-width katakana stand alone
  EXPECT_EQ(layout.unicode[0xB1], u'\uFF71');
  ASSERT_TRUE(w32test::GetCodePageLayout(1252, &layout));
  EXPECT_EQ(layout.maxCharSize, 1);
  EXPECT_EQ(layout.unicode[0x80], u'\u20AC');
  EXPECT_FALSE(layout.single[0x81]);
  ASSERT_TRUE(w32test::GetCodePageLayout(CP_UTF8, &layout));
  EXPECT_EQ(layout.maxCharSize, 4);
  EXPECT_FALSE(w32test::GetCodePageLayout(4242, &layout));
}

TEST_F(CodePageTest, InjectedFailure) {
  // FailCall makes the next call to the named function fail with the given error; the call on the
  // next line shows it affects only one call.
  w32test::FailCall("MultiByteToWideChar", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 1);
}

}  // namespace
