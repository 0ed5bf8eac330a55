// The PJL line writer: the bytes of each line format, and what it does with
// a text that could end its quotes or its line, or that is too long.
#include "pdl/GPjlLineWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/shared/PythonJudge.h"
#include "w32test/Testing.h"

namespace {

// Text copies by pointer and length, so a NUL or ESC inside the bytes survives; Bytes turns the
// writer's text back into a std::string for comparison.
RWCString Text(const std::string& bytes) { return RWCString(bytes.data(), bytes.size()); }
std::string Bytes(const RWCString& text) { return std::string(text.Data(), text.Length()); }

// k100 is longer than the 80-byte bound on quoted values, and kPjlLineWriter80 is what survives
// the cut: a 100-byte name is written as its first 80 bytes.
const std::string k100(100, 'x');
const std::string kPjlLineWriter80(80, 'x');

// One writer call and the exact bytes it must append; empty bytes mean the call is expected to
// write nothing at all.
struct LineCase {
  const char* name;
  std::function<void(GPjlLineWriter&)> write;
  std::string bytes;
};

class GPjlLineWriterFormatTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(GPjlLineWriterFormatTest, WritesItsBytes) {
  // The buffer starts non-empty so that every case also shows the writer appends after existing
  // text instead of replacing it.
  RWCString text("before|");
  GPjlLineWriter out(text);
  GetParam().write(out);
  EXPECT_EQ(Bytes(text), "before|" + GetParam().bytes) << "lines are appended to what is there";
}

// Each case's name becomes its test name through the last lambda, so names must be unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, GPjlLineWriterFormatTest,
    ::testing::Values(
        LineCase{"Uel", [](GPjlLineWriter& out) { out.AppendUel(); }, "\x1b%-12345X"},
        LineCase{"JobLine", [](GPjlLineWriter& out) { out.AppendJobLine("Memo"); }, "@PJL JOB NAME=\"Memo\"\r\n"},
        LineCase{"JobLineOfAnUnquotableName", [](GPjlLineWriter& out) { out.AppendJobLine("a\"b"); },
                 "@PJL JOB NAME=\"\"\r\n"},
        LineCase{"EojLine", [](GPjlLineWriter& out) { out.AppendEojLine("Memo"); }, "@PJL EOJ NAME=\"Memo\"\r\n"},
        LineCase{"EojLineOfALongName", [](GPjlLineWriter& out) { out.AppendEojLine(Text(k100)); },
                 "@PJL EOJ NAME=\"" + kPjlLineWriter80 + "\"\r\n"},
        LineCase{"SetLine", [](GPjlLineWriter& out) { out.AppendSetLine("QTY=2"); }, "@PJL SET QTY=2\r\n"},
        LineCase{"SetWord", [](GPjlLineWriter& out) { out.AppendSetWord("PROCESSINGTYPE=", "NONE"); },
                 "@PJL SET PROCESSINGTYPE=\"NONE\"\r\n"},
        LineCase{"SetQuoted", [](GPjlLineWriter& out) { out.AppendSetQuoted("USERNAME=", "ada"); },
                 "@PJL SET USERNAME=\"ada\"\r\n"},
        LineCase{"SetQuotedThatWouldEndItsLine",
                 [](GPjlLineWriter& out) { out.AppendSetQuoted("JOBNAME=", "x\"\r\n@PJL SET COPIES=9"); },
                 "@PJL SET JOBNAME=\"\"\r\n"},
        LineCase{"SetQuotedCut", [](GPjlLineWriter& out) { out.AppendSetQuoted("HOLDKEY=", Text(k100)); },
                 "@PJL SET HOLDKEY=\"" + kPjlLineWriter80 + "\"\r\n"},
        LineCase{"Comment", [](GPjlLineWriter& out) { out.AppendQuotedLine("@PJL COMMENT ", "tab\there"); },
                 "@PJL COMMENT \"tab\there\"\r\n"},
        LineCase{"CommentWithAnEscape", [](GPjlLineWriter& out) { out.AppendQuotedLine("@PJL COMMENT ", "a\x1b" "E"); },
                 "@PJL COMMENT \"\"\r\n"},
        LineCase{"JobAttribute", [](GPjlLineWriter& out) { out.AppendJobAttribute("JobAcct1=", "ada"); },
                 "@PJL SET JOBATTR=\"JobAcct1=ada\"\r\n"},
        LineCase{"JobAttributeThatWouldEndItsLine",
                 [](GPjlLineWriter& out) { out.AppendJobAttribute("JobAcct2=", "a\r\nb"); },
                 "@PJL SET JOBATTR=\"JobAcct2=\"\r\n"},
        LineCase{"JobAttributeCutAfterItsKey",
                 [](GPjlLineWriter& out) { out.AppendJobAttribute("JobAcct3=", Text(k100)); },
                 "@PJL SET JOBATTR=\"JobAcct3=" + kPjlLineWriter80 + "\"\r\n"},
        LineCase{"PrintableLine", [](GPjlLineWriter& out) { out.AppendPrintableLine("@PJL SET HOLD=OFF"); },
                 "@PJL SET HOLD=OFF\r\n"},
        LineCase{"PrintableLineWithDel", [](GPjlLineWriter& out) { out.AppendPrintableLine("@PJL SET A=1\x7f"); }, ""},
        LineCase{"PrintableLineWithAQuote", [](GPjlLineWriter& out) { out.AppendPrintableLine("@PJL A=\"1"); }, ""},
        LineCase{"PrintableLineWithALineBreak",
                 [](GPjlLineWriter& out) { out.AppendPrintableLine("@PJL SET A=1\n@PJL SET B=2"); }, ""},
        LineCase{"TrustedLinesKeepTheirQuotes",
                 [](GPjlLineWriter& out) { out.AppendTrustedLines("@PJL SET JOBNAME=\"Pay\"\r\n"); },
                 "@PJL SET JOBNAME=\"Pay\"\r\n"},
        LineCase{"TrustedLinesAreCutAtEveryLineEnd",
                 [](GPjlLineWriter& out) { out.AppendTrustedLines("@PJL SET A=1\r@PJL SET B=2\n\n\r\n@PJL SET C=3"); },
                 "@PJL SET A=1\r\n@PJL SET B=2\r\n@PJL SET C=3\r\n"},
        LineCase{"TrustedLinesLoseALineWithAnEscape",
                 [](GPjlLineWriter& out) { out.AppendTrustedLines("@PJL SET A=1\n\x1b%-12345X\n@PJL SET B=2"); },
                 "@PJL SET A=1\r\n@PJL SET B=2\r\n"},
        LineCase{"NoTrustedLines", [](GPjlLineWriter& out) { out.AppendTrustedLines(""); }, ""},
        LineCase{"Language", [](GPjlLineWriter& out) { out.AppendEnterLanguage("PCLXL"); },
                 "@PJL ENTER LANGUAGE=PCLXL\r\n"},
        LineCase{"LanguageOfTwoWords", [](GPjlLineWriter& out) { out.AppendEnterLanguage("PCL XL"); }, ""},
        LineCase{"LanguageWithAnEqualsSign", [](GPjlLineWriter& out) { out.AppendEnterLanguage("A=B"); }, ""},
        LineCase{"NoLanguage", [](GPjlLineWriter& out) { out.AppendEnterLanguage(""); }, ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The bound is 80 bytes: 80 stay whole, 81 lose their last byte, but a quote at byte 101, past the
// cut, still empties the value.
TEST(GPjlLineWriterTest, QuotedValuesAreCutToTheirBound) {
  EXPECT_EQ(Bytes(GPjlLineWriter::QuotedValue(Text(kPjlLineWriter80))), kPjlLineWriter80);
  EXPECT_EQ(Bytes(GPjlLineWriter::QuotedValue(Text(kPjlLineWriter80 + "y"))), kPjlLineWriter80);
  EXPECT_EQ(Bytes(GPjlLineWriter::QuotedValue(Text(k100 + "\""))), "") << "a long text with a quote is left out";
  EXPECT_EQ(Bytes(GPjlLineWriter::QuotedValue(Text("caf\xe9"))), "caf\xe9") << "bytes from 128 stay";
}

// Each byte is masked to its low seven bits and written in lowercase hex without its leading zero:
// 0xB2 becomes 0x32, giving "32", and 0x01 0x0F gives "1" and "f", so "1f".
TEST(GPjlLineWriterTest, HexDigitsAreTheLowSevenBitsWithoutLeadingZeros) {
  EXPECT_EQ(Bytes(GPjlLineWriter::HexDigits("2026")), "32303236");
  EXPECT_EQ(Bytes(GPjlLineWriter::HexDigits("\xb2")), "32");
  EXPECT_EQ(Bytes(GPjlLineWriter::HexDigits(Text(std::string("\x01\x0f", 2)))), "1f");
  EXPECT_EQ(Bytes(GPjlLineWriter::HexDigits("")), "");
}

TEST(GPjlLineWriterTest, Utf8NamesAreCutTo16Characters) {
  // Reset comes first so that a code page set by another test does not change what ToUtf8 reads.
  w32test::Reset();
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8("ada")), "ada");
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8("\xe9")), "\xc3\xa9");
  // The input is 21 characters (é and 20 letters); the cut keeps 16, so é and 15 letters remain,
  // 17 bytes.
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8("\xe9" "abcdefghijklmnopqrst")), "\xc3\xa9" "abcdefghijklmno");
}

// A name is read in the ANSI code page: every byte from 0x80 to 0x9F of
// code page 1252 (the euro sign at 0x80, the curly quotes, the dashes)
// comes out as Python's cp1252 codec reads it, and the bytes that code
// page leaves undefined as U+FFFD, as the platform's conversion gives them.
TEST(GPjlLineWriterTest, Utf8NamesAreReadInCodePage1252) {
  w32test::Reset();
  // The script prints one hex line for each byte from 0x80 to 0x9F, with 'replace' turning
  // undefined bytes into U+FFFD.
  std::string script;
  for (int b = 0x80; b < 0xA0; ++b)
    script += "print(bytes([" + std::to_string(b) + "]).decode('cp1252','replace').encode('utf-8').hex())\n";
  std::string output;
  // Without python3 the test cannot get its expected values and stops here with that message.
  QV_NEED_JUDGE(qvtest::RunPython(script, &output), "python3 is not available");
  const std::vector<std::string> lines = qvtest::Lines(output);
  // 32 lines, one for each byte from 0x80 to 0x9F.
  ASSERT_EQ(lines.size(), 32u);
  for (int b = 0x80; b < 0xA0; ++b) {
    // Byte b is compared with line b - 0x80: byte 0x85 with lines[5].
    EXPECT_EQ(qvtest::Hex(Bytes(GPjlLineWriter::ToUtf8(Text(std::string(1, static_cast<char>(b)))))),
              lines[static_cast<size_t>(b - 0x80)])
        << "byte " << b;
  }
  // 0x80 becomes e2 82 ac, and the space and digit after it pass through unchanged.
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8("\x80 5")), "\xe2\x82\xac 5");
}

// Another ANSI code page reads the same bytes as its own characters, and
// the cut counts characters, not bytes.
TEST(GPjlLineWriterTest, Utf8NamesFollowTheAnsiCodePage) {
  w32test::Reset();
  w32test::SetAnsiCodePage(1251);
  // Under code page 1251 each of the two bytes is one Cyrillic letter, each two bytes in UTF-8.
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8("\xcf\xf0")), "\xd0\x9f\xd1\x80");
  w32test::SetAnsiCodePage(932);
  std::string kana;
  for (int i = 0; i < 20; ++i) kana += "\x82\xa0";  // U+3042, two bytes each
  std::string expected;
  for (int i = 0; i < 16; ++i) expected += "\xe3\x81\x82";
  // Twenty two-byte characters are 40 input bytes; the cut keeps 16 characters, three UTF-8 bytes
  // each, so 48 bytes, which shows the cut counts characters.
  EXPECT_EQ(Bytes(GPjlLineWriter::ToUtf8(Text(kana))), expected);
  // Reset again so that later tests do not run under code page 932.
  w32test::Reset();
}

}  // namespace
