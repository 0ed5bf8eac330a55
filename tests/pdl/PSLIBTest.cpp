// The PostScript writer on its own: the buffer and its raw writes, the
// tagged binary protocol, the hexadecimal writers, the page-device block
// with its duplex and page-size rules, the halftone block, the procset
// bookkeeping, the page frames, the trailer and the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdl/GOutputSink.h"
#include "pdl/postscript/PSLIB.h"

namespace {

// Keeps what the writer hands over, and how often.
class PsCaptureSink : public GOutputSink {
 public:
  int16_t Write(const uint8_t* data, uint32_t length) override {
    bytes.append(reinterpret_cast<const char*>(data), length);
    ++writes;
    return 0;
  }
  std::string bytes;
  int writes = 0;
};

class PSLIBTest : public ::testing::Test {
 protected:
  // What the writer wrote so far, flushed.
  std::string Out() {
    writer.Flush();
    return sink.bytes;
  }
  // Only what the next step writes.
  template <typename Step>
  std::string Written(Step step) {
    writer.Flush();
    const size_t before = sink.bytes.size();
    step();
    writer.Flush();
    return sink.bytes.substr(before);
  }

  PsCaptureSink sink;
  PSLIB writer{sink};
};

// The text is twice the buffer's capacity plus 17, so it cannot be held; the sink must still get
// it whole and after the "head " still waiting in the buffer.
TEST_F(PSLIBTest, TextLongerThanTheBufferGoesThroughWhole) {
  const std::string longText(PSLIB::kCapacity * 2 + 17, 'x');
  writer.WriteText("head ");
  writer.WriteText(longText);
  EXPECT_EQ(Out(), "head " + longText);
}

TEST_F(PSLIBTest, ATextThatDoesNotFitFlushesFirstAndStaysInOnePiece) {
  // This leaves 3 bytes of room, and nothing has reached the sink yet.
  writer.WriteText(std::string(PSLIB::kCapacity - 3, 'a'));
  EXPECT_EQ(sink.writes, 0);
  // "bcdef" needs 5 bytes against the 3 free, so the full buffer goes out first and the text is
  // not split 3 + 2 across two writes.
  writer.WriteText("bcdef");
  EXPECT_EQ(sink.writes, 1) << "the buffer went out before the text";
  EXPECT_EQ(sink.bytes, std::string(PSLIB::kCapacity - 3, 'a'));
  // All five bytes of "bcdef" now wait alone in the emptied buffer.
  EXPECT_EQ(writer.GetFill(), 5u);
}

// The sink keeps a refused write (and answers it to the generator): the
// writer hands each buffer on once and goes on, neither keeping a refused
// buffer to send again nor losing what follows it.
TEST(PSLIBRefusingSinkTest, ARefusedBufferGoesOnceAndTheWriterGoesOn) {
  // Refuses every write by answering 7, while counting the calls and the bytes offered so the test
  // can tell what was handed over.
  struct RefusingSink : GOutputSink {
    int16_t Write(const uint8_t*, uint32_t length) override {
      ++writes;
      bytes += length;
      return 7;
    }
    int writes = 0;
    uint32_t bytes = 0;
  } sink;
  PSLIB writer(sink);
  // A text of exactly the capacity fills the buffer without sending it.
  writer.WriteText(std::string(PSLIB::kCapacity, 'a'));
  // "b" no longer fits, so the full buffer is handed on and refused.
  writer.WriteText("b");
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(writer.GetFill(), 1u) << "the refused buffer is not kept";
  // After "c" the buffer holds "bc". The flush sends those 2 bytes as the second write, for
  // kCapacity + 2 in all.
  writer.WriteBytes("c", 1);
  writer.Flush();
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.bytes, PSLIB::kCapacity + 2);
}

TEST_F(PSLIBTest, TaggedBinaryProtocolEscapesItsControlBytes) {
  const uint8_t data[] = {0x00, 0x01, 0x03, 0x04, 0x05, 0x11, 0x13, 0x14, 0x1B, 0x1C, 0x1D, 0x41};
  // The expected length 21 is passed explicitly because the text holds a zero byte, which would
  // end a plain C string.
  writer.WriteTbcpBytes(data, sizeof data);
  EXPECT_EQ(Out(), std::string("\x00\x01\x41\x01\x43\x01\x44\x01\x45\x01\x51\x01\x53\x01\x54\x01\x5B\x01\x5C\x1D\x41",
                               21));
}

TEST_F(PSLIBTest, PassThroughIsTaggedOnlyUnderBinaryTransfer) {
  const uint8_t data[] = {'a', 0x04};
  // Without binary transfer the bytes go out unchanged, 2 in and 2 out.
  EXPECT_EQ(Written([&] { writer.WritePassThrough(data, 2); }), std::string("a\x04", 2));
  writer.SetBinaryTransfer(1);
  // Once binary transfer is set, the last byte is escaped as a pair, so 2 bytes become 3.
  EXPECT_EQ(Written([&] { writer.WritePassThrough(data, 2); }), std::string("a\x01\x44", 3));
}

TEST_F(PSLIBTest, HexadecimalWritersBreakTheirLines) {
  std::vector<uint8_t> bytes(40, 0xAB);
  // A leading 0x0F checks that a byte below 0x10 still gives two digits.
  bytes[0] = 0x0F;
  const std::string hex = Written([&] { writer.WriteHex(bytes.data(), 40); });
  std::string expected = "0F";
  for (int i = 0; i < 38; ++i) expected += "AB";
  // 40 bytes make 80 digits. The line breaks after 78 digits, 39 bytes, so only the last byte
  // follows the CRLF.
  EXPECT_EQ(hex, expected + "\r\nAB");
  // The continued form carries its column: 30 + 10 bytes break after 39.
  const std::string continued = Written([&] {
    // The two calls give 30 + 10 bytes, and the break lands 78 digits in, inside the second call.
    // That shows the second call starts counting at the first call's column rather than at zero.
    writer.WriteHexContinued(bytes.data() + 1, 30);
    writer.WriteHexContinued(bytes.data() + 1, 10);
  });
  EXPECT_EQ(continued.find("\r\n"), 78u);
  const uint16_t wide[] = {0x1234, 0x00FF};
  // Each 16-bit value gives four digits, and the string is bracketed and followed by a space.
  EXPECT_EQ(Written([&] { writer.WriteHexString16(wide, 2); }), "<123400FF> ");
  const uint8_t two[] = {0x00, 0xFE};
  EXPECT_EQ(Written([&] { writer.WriteHexString(two, 2); }), "<00FE> ");
}

TEST_F(PSLIBTest, PageDeviceBlockWritesChangedFeaturesInOrder) {
  writer.PageDevice().SetPageSize(612, 792);
  writer.PageDevice().SetResolution(600, 600);
  // Two features were changed yet this reads 1, so it tells that something waits rather than
  // counting features.
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 1);
  // Resolution is written before page size although it was set after, so the block's order is
  // fixed, not the order of the calls.
  EXPECT_EQ(Written([&] { writer.PageDevice().WritePageDeviceBlock(); }),
            "[{\r\n"
            "<</HWResolution [600 600]\r\n"
            "/PageSize [612 792] /ImagingBBox null\r\n"
            ">> setpagedevice\r\n"
            "} stopped cleartomark\r\n");
  // Writing the block clears what was pending. A second block with nothing changed still writes an
  // empty dictionary.
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0);
  // Nothing changed: an empty dictionary.
  EXPECT_EQ(Written([&] { writer.PageDevice().WritePageDeviceBlock(); }),
            "[{\r\n<<>> setpagedevice\r\n} stopped cleartomark\r\n");
}

TEST_F(PSLIBTest, EveryFeatureHasItsText) {
  writer.PageDevice().SetDeferredMediaSelection(1);
  writer.PageDevice().SetPreRenderingEnhance(2);
  // An empty media type is written as null. The value 2 given to SetPreRenderingEnhance is written
  // as true, so any nonzero value reads as true.
  writer.PageDevice().SetMediaType("");
  writer.PageDevice().SetManualFeed(1);
  writer.PageDevice().SetMediaPosition(2);
  // SetOutputBin(1, 2) leaves no line in the expected block below.
  writer.PageDevice().SetOutputBin(1, 2);
  writer.PageDevice().SetCopyCount(3);
  writer.PageDevice().SetCollate(1);
  writer.PageDevice().SetDuplex(0);
  writer.PageDevice().SetPostRenderingEnhance(0);
  writer.PageDevice().SetSparetone(1);
  writer.PageDevice().SetExtendedPrintArea(0);
  EXPECT_EQ(Written([&] { writer.PageDevice().WritePageDeviceBlock(); }),
            "[{\r\n"
            "<</DeferredMediaSelection true\r\n"
            "/PreRenderingEnhance true\r\n"
            "/MediaType null\r\n"
            "/ManualFeed true\r\n"
            "/MediaPosition 2\r\n"
            "/NumCopies 3\r\n"
            "/Collate true\r\n"
            "/Duplex false\r\n"
            "/PostRenderingEnhance false\r\n"
            "/Sparetone true\r\n"
            "/ExtendedPrintArea false\r\n"
            ">> setpagedevice\r\n"
            "} stopped cleartomark\r\n");
}

TEST_F(PSLIBTest, IgnoredValuesMarkNothing) {
  // Copy counts of 0 and -2, and media positions 254 and 255, are ignored without marking a
  // change.
  writer.PageDevice().SetCopyCount(0);
  writer.PageDevice().SetCopyCount(-2);
  writer.PageDevice().SetMediaPosition(254);
  writer.PageDevice().SetMediaPosition(255);
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0);
  // Neither keeping portrait nor the tumble flag marks anything on its own. They act only through
  // page size and duplex.
  writer.PageDevice().SetKeepPortrait(1);
  writer.PageDevice().SetTumbleFlag();
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0);
}

TEST_F(PSLIBTest, AMediaTypeNameCannotLeaveItsString) {
  writer.PageDevice().SetMediaType("Glossy) pop (x\r\n");
  const std::string block = Written([&] { writer.PageDevice().WritePageDeviceBlock(); });
  // Both parentheses gain a backslash, and CR and LF each become a space, so the name cannot close
  // its string early.
  EXPECT_NE(block.find("/MediaType (Glossy\\) pop \\(x  )\r\n"), std::string::npos) << block;
}

TEST_F(PSLIBTest, PageSizeFollowsTheOrientationUnlessKeptPortrait) {
  struct Case {
    uint8_t orientation;
    int32_t keepPortrait;
    int16_t width;
    int16_t height;
  };
  // For example, orientation 1 without keep-portrait gives 792 wide by 612 high. With
  // keep-portrait the same orientation stays 612 by 792.
  const Case cases[] = {{0, 0, 612, 792}, {1, 0, 792, 612}, {2, 0, 612, 792},
                        {3, 0, 792, 612}, {1, 1, 612, 792}, {3, 1, 612, 792}};
  for (const Case& c : cases) {
    PsCaptureSink caseSink;
    PSLIB w(caseSink);
    w.PageDevice().SetKeepPortrait(c.keepPortrait);
    w.PageDevice().SetOrientation(c.orientation);
    // Orientation 0 still yields 612 by 792 from this landscape-ordered pair, so the writer orders
    // the two sides itself.
    w.PageDevice().SetPageSize(792, 612);  // either order in
    EXPECT_EQ(w.PageDevice().GetPageWidth(), c.width) << int(c.orientation) << " keep " << c.keepPortrait;
    EXPECT_EQ(w.PageDevice().GetPageHeight(), c.height) << int(c.orientation) << " keep " << c.keepPortrait;
  }
}

TEST_F(PSLIBTest, SamePageSizeMarksOnceAndATurnMarksAgain) {
  writer.PageDevice().SetPageSize(612, 792);
  writer.PageDevice().WritePageDeviceBlock();
  // Repeating the page size already written marks nothing.
  writer.PageDevice().SetPageSize(612, 792);
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0);
  // Turning to orientation 1 marks a change, and the block swaps the page size to 792 by 612.
  writer.PageDevice().SetOrientation(1);
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 1);
  EXPECT_NE(Written([&] { writer.PageDevice().WritePageDeviceBlock(); }).find("/PageSize [792 612]"), std::string::npos);
  writer.PageDevice().SetOrientation(1);
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0) << "an equal orientation changes nothing";
}

TEST_F(PSLIBTest, DuplexTextFollowsEdgeOrientationAndTumble) {
  struct Case {
    int16_t duplex;
    uint8_t orientation;
    bool tumble;
    const char* text;
  };
  const char* fieryShort =
      "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
  const char* fieryLong = "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
  // Duplex 0 and 3 both write /Duplex false. With duplex 1 in orientation 0 or 2, the tumble flag
  // turns Tumble from true to false. Some landscape cases instead get a conditional that tests a
  // userdict key.
  const Case cases[] = {
      {1, 1, false, fieryShort},
      {1, 3, true, fieryShort},
      {1, 0, false, "/Duplex true /Tumble true"},
      {1, 2, true, "/Duplex true /Tumble false"},
      {2, 1, false, fieryLong},
      {2, 3, true, "/Duplex true /Tumble false"},
      {2, 0, false, "/Duplex true /Tumble false"},
      {2, 0, true, "/Duplex true /Tumble false"},
      {0, 0, false, "/Duplex false"},
      {3, 1, true, "/Duplex false"},
  };
  for (const Case& c : cases) {
    PsCaptureSink caseSink;
    PSLIB w(caseSink);
    w.PageDevice().SetOrientation(c.orientation);
    // The orientation and the tumble flag are set before the duplex value in every case.
    if (c.tumble) w.PageDevice().SetTumbleFlag();
    w.PageDevice().SetDuplex(c.duplex);
    w.PageDevice().WritePageDeviceBlock();
    w.Flush();
    EXPECT_EQ(caseSink.bytes, std::string("[{\r\n<<") + c.text + "\r\n>> setpagedevice\r\n} stopped cleartomark\r\n")
        << "duplex " << c.duplex << " orientation " << int(c.orientation) << " tumble " << c.tumble << ":\n"
        << caseSink.bytes;
  }
}

TEST_F(PSLIBTest, HalftoneBlockOnlyForACustomScreen) {
  writer.PageDevice().SetHalftone(0);
  // A halftone value of 0 writes no block.
  EXPECT_EQ(Written([&] { writer.PageDevice().WriteHalftoneBlock(); }), "");
  writer.PageDevice().SetHalftone(1);
  const std::string block = Written([&] { writer.PageDevice().WriteHalftoneBlock(); });
  EXPECT_EQ(block.substr(0, 45), "[{\r\n<</PostRenderingEnhance false\r\n/Install\r\n");
  // With no frequency or angle given, the screen line carries 106.0 and 45.0.
  EXPECT_NE(block.find("\r\n106.0 45.0 currentscreen exch pop exch pop setscreen\r\n"), std::string::npos) << block;
  // The block is written once, and a second call writes nothing until SetHalftone is called again.
  EXPECT_EQ(Written([&] { writer.PageDevice().WriteHalftoneBlock(); }), "") << "written once";
  writer.PageDevice().SetHalftone(1);
  // Frequency and angle are given in tenths: 853 becomes 85.3 and 150 becomes 15.0.
  writer.PageDevice().SetScreenFrequency(853);
  writer.PageDevice().SetScreenAngle(150);
  EXPECT_NE(Written([&] { writer.PageDevice().WriteHalftoneBlock(); }).find("\r\n85.3 15.0 currentscreen"), std::string::npos);
}

TEST_F(PSLIBTest, ProcSetsAreWrittenOnceAndEndedInReverse) {
  const std::string first = Written([&] { writer.WriteProcSet(PSLIB::kStandardProcSet); });
  EXPECT_EQ(first.rfind("%%BeginResource: procset QV_Standard_Proc 1.0 0\r\n/QV_Standard_Proc 200 dict dup begin", 0),
            0u);
  // This checks the final 15 characters, exactly "%%EndResource\r\n".
  EXPECT_EQ(first.substr(first.size() - 15), "%%EndResource\r\n");
  // A procset already written is not written again.
  EXPECT_EQ(Written([&] { writer.WriteProcSet(PSLIB::kStandardProcSet); }), "");
  // The forced id writes the same text once more.
  EXPECT_EQ(Written([&] { writer.WriteProcSet(PSLIB::kForcedStandardProcSet); }), first) << "forced: written again";

  const std::string begun = Written([&] {
    writer.BeginProcSet(PSLIB::kStandardProcSet);
    writer.BeginProcSet(PSLIB::kWin35ProcSet);
  });
  // Procset 0 was written already: only begun.
  EXPECT_EQ(begun.rfind(
                "QV_Standard_Proc begin\r\n"
                "%%BeginResource: procset MS_Win35_Proc 3 1\r\n/MS_Win35_Proc 94 dict def MS_Win35_Proc begin\r\n",
                0),
            0u);
  // The second procset is defined, then begun after its resource ends.
  EXPECT_EQ(begun.substr(begun.size() - 41), "end\r\n%%EndResource\r\nMS_Win35_Proc begin\r\n");
  // Procset 0 is not the last begun: ending it now does nothing.
  EXPECT_EQ(Written([&] { writer.EndProcSet(PSLIB::kStandardProcSet); }), "");

  // The trailer lists both supplied procsets and closes each one still begun with its own "end".
  const std::string trailer = Written([&] { writer.WriteTrailer(1); });
  EXPECT_EQ(trailer,
            "%%Trailer\r\n%%BoundingBox: TBD - Max of all pages\r\n%%DocumentNeededResources:\r\n"
            "%%DocumentSuppliedResources:\r\n"
            "%%+ procset QV_Standard_Proc 1.0 0\r\n%%+ procset MS_Win35_Proc 3 1\r\n"
            "end\r\nend\r\n%%Pages: 0\r\n(%%[LastPage]%%) =\r\n%%EOF\r\n\x04");
}

TEST_F(PSLIBTest, ProcSetNames) {
  // GetProcSetName replaces the whole name. For the forced id the "x" is not kept but emptied.
  RWCString name("x");
  PSLIB::GetProcSetName(PSLIB::kStandardProcSet, name);
  EXPECT_EQ(std::string(name.Data(), name.Length()), "QV_Standard_Proc");
  PSLIB::GetProcSetName(PSLIB::kWin35ProcSet, name);
  EXPECT_EQ(std::string(name.Data(), name.Length()), "MS_Win35_Proc");
  PSLIB::GetProcSetName(PSLIB::kForcedStandardProcSet, name);
  EXPECT_EQ(name.Length(), 0u);
}

TEST_F(PSLIBTest, TitleControlBytesAreBlanked) {
  // The length 14 is explicit. CR, LF and the 0x04 byte each become a space in the title line.
  writer.SetTitle(RWCString("Q3\r\n%%EOF\x04quit", 14));
  const std::string header = Written([&] { writer.WriteJobHeader(0); });
  EXPECT_NE(header.find("%%Title: Q3  %%EOF quit\r\n"), std::string::npos);
  EXPECT_EQ(header.find('\x04'), std::string::npos);
}

TEST_F(PSLIBTest, ResetDropsTheJobButKeepsPageNumberAndErrorHandler) {
  writer.SetErrorHandler(1);
  writer.SetTitle("Memo");
  writer.SetBinaryTransfer(1);
  writer.SetNegative(1);
  writer.WriteJobHeader(0);
  writer.WritePageSetup();
  writer.PageDevice().SetPageSize(612, 792);
  writer.WriteText("unflushed");
  // The sink is cleared so that the header written after the reset is read on its own.
  sink.bytes.clear();
  // The 9 unflushed bytes are dropped, not sent.
  writer.Reset();
  EXPECT_EQ(writer.GetFill(), 0u);
  EXPECT_EQ(writer.PageDevice().GetFeaturesPending(), 0);
  EXPECT_EQ(writer.GetBinaryTransfer(), 0);
  EXPECT_EQ(writer.GetNegative(), 0);
  EXPECT_EQ(writer.GetTitle().Length(), 0u);
  // The page number set up before the reset is still 1.
  EXPECT_EQ(writer.GetPageNumber(), 1);
  // The procsets are written again, and the error handler still is.
  const std::string header = Written([&] { writer.WriteJobHeader(0); });
  // The procset bookkeeping was dropped, so the header writes the standard procset again. The
  // error handler set before the reset is still written, and the title falls back to its default.
  EXPECT_NE(header.find("/QV_Standard_Proc 200 dict"), std::string::npos);
  EXPECT_NE(header.find("%%BeginResource: file QV_PS_ErrorHandler 1.0 0\r\n"), std::string::npos);
  EXPECT_NE(header.find("%%Title: Untitled Document\r\n"), std::string::npos);
}

TEST_F(PSLIBTest, ResetDropsTheImageDataOfTheJobBefore) {
  // A job cut off inside an image block: two bytes wait for their ASCII85
  // group, and a block length is pending.
  writer.Draw().SetAscii85(1);
  writer.Draw().SetPendingDataLength(77);
  writer.Draw().BeginData(0, 0);
  const uint8_t bytes[2] = {0x12, 0x34};
  // The two bytes stay held, short of a full ASCII85 group.
  writer.Draw().WriteData(bytes, 2);
  writer.Reset();
  EXPECT_EQ(writer.GetFill(), 0u);
  EXPECT_EQ(writer.Draw().IsInImageData(), 0);
  // Nothing of that image reaches the next job's data or block header.
  writer.Draw().SetAscii85(1);
  // Ending data after the reset writes only the closing mark, with none of the two held bytes.
  EXPECT_EQ(Written([&] { writer.Draw().EndData(0, 1); }), "~>\r\n");
  // The header carries none of the 77 pending from the job before.
  EXPECT_EQ(Written([&] { writer.Draw().PatternBlockHeader(0, 8, 0); }), "0 8 0 2 AN\r\n0 l ");
}

TEST_F(PSLIBTest, TimeOutsGoIntoTheSetupWhole) {
  writer.SetJobTimeout(300);
  // The lowest 16-bit value goes into the setup text as it stands.
  writer.SetWaitTimeout(-32768);
  const std::string header = Written([&] { writer.WriteJobHeader(0); });
  EXPECT_NE(header.find("%%BeginSetup\r\n[{<</JobTimeout 300>> setuserparams\r\n} stopped cleartomark"
                        "[{<</WaitTimeout -32768>> setuserparams\r\n} stopped cleartomark"),
            std::string::npos)
      << header.substr(header.find("%%BeginSetup"));
  // Each is written once.
  EXPECT_EQ(Written([&] { writer.WriteJobHeader(0); }).find("Timeout"), std::string::npos);
}

}  // namespace
