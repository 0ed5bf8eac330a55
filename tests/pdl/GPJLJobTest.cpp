// The PJL job wrapper at work: a document start through the PJL peripheral
// and a generator writes the PJL header ahead of the generator's bytes, the
// document end writes the footer after them, into the stand-in spooler or a
// recording channel; the channel is taken from the command or opened and
// owned; texts from the job or the document cannot add PJL commands of
// their own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GSelectionString.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "pdl/GOutputSink.h"
#include "pdl/GPJL.h"
#include "pdl/GPjlSettingsTable.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GPrinter.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/ScriptedFactory.h"
#include "support/shared/GeneratorTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/RecordingChannel.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/ScopedUpwardServices.h"
#include "win32/Registry.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"
#include "win32/Version.h"

namespace {

using qvtest::RecordingChannel;
using qvtest::RecordingSource;

// The PJL universal exit sequence. Each expected header starts with it, and each footer both
// starts and ends with it, unless the configuration asks for no closing one (see the kNoClosingUel
// test).
const std::string kUel = "\x1b%-12345X";
// The stand-in's default system: NT 4.0, build 1381.
const std::string kOsLine = "@PJL COMMENT \"OS Info:WinNT;4.0;0.1381;\"\r\n";

// Id 0, given to extension lines and association keys and texts that have no feature id. Its
// address is passed wherever a constructor wants a pointer to an id.
const int32_t kNoId = 0;

// Builds a document start for port LPT1: with no driver instance. When carried is null, the PJL
// peripheral has to get a channel itself from the registered source, and that channel is what
// RecordingSource::last records. The counted pointer keeps the command alive across the Send calls
// that follow.
GCountedPtr NewStart(const char16_t* document, GOutputChannel* carried = nullptr, GState* settings = nullptr) {
  auto* start = new GDocumentStart(RWWString(document), RWCString(), RWWString(u"LPT1:"), nullptr, settings);
  start->SetOutputChannel(carried);
  return GCountedPtr(start);
}

GCountedPtr NewEnd() { return GCountedPtr(new GDocumentEnd); }

// The header the wrapper is expected to write. It holds the job name and the given lines, then the
// RESOLUTION line, then ENTER LANGUAGE=PCLXL, because SetUp names PCLXL as the language. For
// example, Header("Memo") is the UEL, JOB NAME="Memo", the OS Info comment, RESOLUTION=600 and the
// ENTER line.
std::string Header(const std::string& jobName, const std::string& lines = kOsLine,
                   const std::string& resolution = "600") {
  return kUel + "@PJL JOB NAME=\"" + jobName + "\"\r\n" + lines + "@PJL SET RESOLUTION=" + resolution + "\r\n" +
         "@PJL ENTER LANGUAGE=PCLXL\r\n";
}

// The footer: the UEL, the EOJ line naming the same job as the JOB line, and a closing UEL.
std::string Footer(const std::string& jobName) { return kUel + "@PJL EOJ NAME=\"" + jobName + "\"\r\n" + kUel; }

class GPJLJobTest : public ::testing::Test {
 protected:
  // Each test starts from a reset registry. The ProductType value set next is what the OS Info
  // comment in kOsLine is built from.
  void SetUp() override {
    w32test::Reset();
    // An NT 4.0 workstation, the stand-in's default system.
    w32test::SetRegistryString(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions",
                               u"ProductType", u"WinNT");
    // The language name the ENTER LANGUAGE line is made from. The language-name injection case
    // below shows that an unquotable name leaves that line out.
    pjl.GetCurrentState()->AddChild(new GStringAttribute("PCLXL", &GFeatureIds::kPdlLanguageName));
  }
  // Per the change test at the end, the job section is created when it is asked for, so tests can
  // add settings to it before any job starts.
  GState* Job() { return pjl.GetStateSection(GFeatureIds::kJobSettings); }
  // Builds the string from its data and size, so CR, LF, NUL and escape bytes in the injection
  // texts reach the attribute unchanged.
  void SetText(int32_t id, const std::string& text) {
    Job()->AddChild(new GStringAttribute(RWCString(text.data(), text.size()), &id));
  }
  void SetValue(int32_t id, int16_t value) { Job()->AddChild(new GValueAttribute(value, &id)); }
  // The whole job through the PJL peripheral and then the generator, as the
  // printer hands it on; the generator writes body between start and end.
  std::string Print(const char16_t* document, const std::string& body = "", GState* settings = nullptr) {
    GCountedPtr start = NewStart(document, nullptr, settings);
    // Send hands the same command on when the header succeeds; the failure tests show an error
    // command coming back instead.
    GCountedPtr afterPjl = pjl.Send(CommandOf(start));
    EXPECT_EQ(CommandOf(afterPjl), CommandOf(start));
    generator.Send(CommandOf(afterPjl));
    if (!body.empty()) {
      int32_t enabled = 1;
      uint16_t status = 0;
      uint32_t tick = 0;
      // The body goes straight into the channel the generator took over, so it lands between the
      // header and the footer.
      GOutputSink::Deliver(generator.GetOutputChannel(), 0, {enabled, status, tick},
                           reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()));
    }
    GCountedPtr end = NewEnd();
    generator.Send(CommandOf(end));
    // The footer is written only now, after the generator has finished with the channel.
    EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
    // The bytes of the last channel the source opened; this is empty when no channel was asked
    // for, as with a carried channel or with job commands switched off.
    return RecordingSource::last != nullptr ? RecordingSource::last->bytes : std::string();
  }

  // Hands out the RecordingChannels the PJL peripheral opens. Its static members (last, calls,
  // give, ready, openStatus, writeStatus) let the tests script what happens and check it
  // afterwards.
  RecordingSource source;
  GPJL pjl;
  // The wrapper's bytes around a generator that adds none of its own.
  qvtest::QuietCheetah generator;
};

TEST_F(GPJLJobTest, AJobInTheSpoolerIsHeaderGeneratorBytesAndFooter) {
  w32test::PrinterSetup printer;
  printer.name = u"Quarrin 4700";
  printer.driverName = u"Quarrin 4700 Series";
  w32test::AddPrinter(printer);
  // Replaces the channel hook, so the channel the peripheral opens is a spooler channel for the
  // printer added above, and the job can be read back from the spooler.
  qvtest::ScopedUpwardServices services;
  services.Change([](GUpwardServices& s) {
    s.outputChannel = [](GDriverInstance*, const RWWString&, int) -> GOutputChannel* {
      return new GSpoolerOutputChannel(RWWString(u"Quarrin 4700"));
    };
  });

  GCountedPtr start = NewStart(u"Quarterly report");
  GCountedPtr afterPjl = pjl.Send(CommandOf(start));
  // The channel the peripheral opened travels on in the start command. That is how the generator
  // comes to share it without owning it.
  auto* carried = static_cast<GDocumentStart*>(CommandOf(afterPjl))->GetOutputChannel();
  ASSERT_NE(carried, nullptr) << "the PJL peripheral hands its channel on in the command";
  EXPECT_EQ(pjl.OwnsOutputChannel(), 1);
  EXPECT_EQ(pjl.IsInDocument(), 1);
  generator.Send(CommandOf(afterPjl));
  EXPECT_EQ(generator.GetOutputChannel(), carried);
  EXPECT_EQ(generator.OwnsOutputChannel(), 0) << "the generator writes to the PJL peripheral's channel";

  int32_t enabled = 1;
  uint16_t status = 0;
  uint32_t tick = 0;
  const std::string body = ") HP-PCL XL;2;0\r\n";
  // Stream id 1 and the enabled, status and tick triple go to the sink; a return of 0 means the
  // body was written.
  EXPECT_EQ(GOutputSink::Deliver(carried, 1, {enabled, status, tick}, reinterpret_cast<const uint8_t*>(body.data()),
                                 static_cast<uint32_t>(body.size())),
            0);
  GCountedPtr end = NewEnd();
  generator.Send(CommandOf(end));
  pjl.Send(CommandOf(end));
  EXPECT_EQ(pjl.IsInDocument(), 0);

  // Header, body and footer all go into one spooler job named after the document. It reaches
  // kComplete only because the peripheral closes the channel it owns when the document ends.
  const auto jobs = w32test::PrintJobs(u"Quarrin 4700");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].documentName, u"Quarterly report");
  EXPECT_EQ(jobs[0].bytes, Header("Quarterly report") + body + Footer("Quarterly report"));
  EXPECT_EQ(jobs[0].status, w32test::PrintJob::Status::kComplete) << "the owned channel is closed at the end";
}

// Checks the order of the header's text lines. Custom commands come last before RESOLUTION.
// Extension lines follow RESOLUTION and are repeated in the footer.
TEST_F(GPJLJobTest, TheHeaderCarriesTheCommentsMessageRawTextAndExtensionLinesInOrder) {
  SetText(GFeatureIds::kProductModelNumber, "Q4700dn");
  SetText(GFeatureIds::kJobCommentText, "first comment");
  SetText(GFeatureIds::kSecondJobCommentText, "second comment");
  SetText(GFeatureIds::kPjlJobUserName, "ada");
  SetText(GFeatureIds::kDisplayMessageText, "Hello");
  SetValue(GFeatureIds::kDisplayMessageKind, 1);
  SetText(GFeatureIds::kCustomPJLCommands, "@PJL SET ECONOMODE=ON\r\n");
  // The X resolution of this state is what replaces 600 in the RESOLUTION line.
  auto* resolution = new GState(&GFeatureIds::kResolution);
  resolution->AddChild(new GValueAttribute(1200, &GFeatureIds::kXResolution));
  Job()->AddChild(resolution);
  auto* extension = new GState(&GFeatureIds::kExtensionPjlLines);
  extension->AddChild(new GStringAttribute("@PJL SET HOLD=OFF", &kNoId));
  Job()->AddChild(extension);

  // The user name gives two lines: a comment, and a JOBATTR line as JobAcct1. A display message
  // kind of 1 gives the OPMSG DISPLAY form.
  const std::string lines =
      "@PJL COMMENT \"Q4700dn\"\r\n"
      "@PJL COMMENT \"first comment\"\r\n"
      "@PJL COMMENT \"second comment\"\r\n"
      "@PJL COMMENT \"Username: ada\"\r\n"
      "@PJL SET JOBATTR=\"JobAcct1=ada\"\r\n"
      "@PJL OPMSG DISPLAY = \"Hello\"\r\n"
      "@PJL SET ECONOMODE=ON\r\n";
  // "PAGES" is the body that Print delivers. It sits between the ENTER line and the footer's first
  // UEL, and the extension line appears again between that UEL and EOJ.
  const std::string expected = kUel + "@PJL JOB NAME=\"Memo\"\r\n" + lines + "@PJL SET RESOLUTION=1200\r\n" +
                               "@PJL SET HOLD=OFF\r\n" + "@PJL ENTER LANGUAGE=PCLXL\r\n" + "PAGES" + kUel +
                               "@PJL SET HOLD=OFF\r\n" + "@PJL EOJ NAME=\"Memo\"\r\n" + kUel;
  EXPECT_EQ(Print(u"Memo", "PAGES"), expected);
}

// The job's settings lines: each setting alone, the lines it writes before
// the RESOLUTION line and after it.
struct SettingCase {
  const char* name;
  std::vector<std::pair<int32_t, int16_t>> values;
  std::string before;
  std::string after;
};

class GPJLSettingLineTest : public GPJLJobTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(GPJLSettingLineTest, WritesItsLines) {
  const SettingCase& c = GetParam();
  for (const auto& [id, value] : c.values) SetValue(id, value);
  // Every case writes the full fixed frame, so a stray line anywhere in the header makes the
  // comparison fail.
  const std::string header = kUel + "@PJL JOB NAME=\"Memo\"\r\n" + kOsLine + c.before + "@PJL SET RESOLUTION=600\r\n" +
                             c.after + "@PJL ENTER LANGUAGE=PCLXL\r\n";
  EXPECT_EQ(Print(u"Memo"), header + Footer("Memo"));
}

// The cases map raw value ids to expected lines. A value of 1 in OneCopy writes no QTY line, and
// values outside a setting's table (ZepBeyondTheTable, CustomQuality, TurboUnknown) still write
// the keyword with an empty value. The exceptions are KivBeyondTheTable and DryTimeBeyondTheTable,
// which fall back to a fixed value. The names become the test names.
INSTANTIATE_TEST_SUITE_P(
    Settings, GPJLSettingLineTest,
    ::testing::Values(
        SettingCase{"OneCopy", {{247, 1}}, "", ""},
        SettingCase{"TwoCopies", {{247, 2}}, "@PJL SET QTY=2\r\n", ""},
        SettingCase{"CopiesWhileManualDuplexIsPending", {{247, 5}, {1123, 1}}, "", ""},
        SettingCase{"ZepNegative", {{250, -1}}, "", ""},
        SettingCase{"ZepDark", {{250, 3}}, "@PJL SET ZEP=DARK\r\n", ""},
        SettingCase{"ZepBeyondTheTable", {{250, 7}}, "@PJL SET ZEP=\r\n", ""},
        SettingCase{"DuplexWithoutADuplexUnit", {{253, 2}}, "@PJL SET DUPLEX=OFF\r\n", ""},
        SettingCase{"PrintOnBackSide", {{1128, 1}}, "@PJL SET PRINTONBACKSIDE=ON\r\n", ""},
        SettingCase{"UsageWithNothingOptional", {{1021, 0}}, "@PJL USAGE=,,,00,04,\r\n", ""},
        SettingCase{"UsageLayoutFlags",
                    {{1021, 0}, {269, 50}, {266, 4}, {253, 1}, {279, 1}},
                    "@PJL SET DUPLEX=OFF\r\n@PJL USAGE=,,,13,04,\r\n",
                    ""},
        SettingCase{"DraftQuality", {{901, -2}}, "@PJL SET PRINTQUALITY=DRAFT\r\n", ""},
        SettingCase{"CustomQuality", {{901, 99}}, "@PJL SET PRINTQUALITY=\r\n", ""},
        SettingCase{"CleaningOff", {{703, 0}}, "@PJL SET CLEANING=OFF\r\n", ""},
        SettingCase{"TonerSaving", {{252, 1}}, "@PJL SET SPARETONE=ON\r\n", ""},
        SettingCase{"TurboOn", {{1009, 1}}, "@PJL SET TURBOMODE=ON\r\n", ""},
        SettingCase{"TurboUnknown", {{1009, 5}}, "@PJL SET \r\n", ""},
        SettingCase{"GrayBlackOnlyOnOnePlane",
                    {{1030, 1}, {296, 1}, {410, 1}},
                    "@PJL SET PLANESINUSE=1\r\n@PJL SET GRAYSCALE=BLACKONLY\r\n",
                    ""},
        SettingCase{"ColourAsColour", {{296, 0}, {410, 1}}, "@PJL SET GRAYSCALE=OFF\r\n", ""},
        SettingCase{"FaceUpStacker",
                    {{248, 11}},
                    "@PJL SET OUTBIN=OPTIONALOUTBIN1\r\n@PJL SET PROCESSINGTYPE=\"FACE_UP\"\r\n"
                    "@PJL SET PROCESSINGOPTION=\"FACE_UP\"\r\n@PJL SET PROCESSINGBOUNDARY=PLUX\r\n",
                    ""},
        SettingCase{"StaplerBinWithoutStapling",
                    {{248, 15}},
                    "@PJL SET OUTBIN=OPTIONALOUTBIN1\r\n@PJL SET PROCESSINGTYPE=\"NONE\"\r\n",
                    ""},
        SettingCase{"UpperBinWithTwoStaples",
                    {{248, 1}, {278, 1}, {289, 3}},
                    "@PJL SET OUTBIN=UPPER\r\n@PJL SET FINISH=STAPLE\r\n@PJL SET STAPLEOPTION=TWO\r\n",
                    ""},
        SettingCase{"LowerBinWithoutADevice", {{248, 3}}, "@PJL SET OUTBIN=OPTIONALOUTBIN7\r\n", ""},
        SettingCase{"NoFinishingWithoutStapler",
                    {{248, 4}, {1127, 1}, {278, 0}, {612, 1}},
                    "@PJL SET OUTBIN=OPTIONALOUTBIN2\r\n@PJL SET PROCESSINGTYPE=\"NONE\"\r\n",
                    ""},
        SettingCase{"ThermalBinder",
                    {{612, 1}},
                    "@PJL SET FINISH=ON\r\n@PJL SET FINISHERTYPE=THERMALBINDER\r\n"
                    "@PJL SET FINISHEROPTION=REGULARBIND\r\n",
                    ""},
        SettingCase{"KivOffNeedsPageProtection", {{251, 0}}, "@PJL SET PAGEPROTECT=ON\r\n", ""},
        SettingCase{"KivOn", {{251, 1}}, "@PJL SET PAGEPROTECT=AUTO\r\n", ""},
        SettingCase{"KivBeyondTheTable", {{251, 9}}, "@PJL SET PAGEPROTECT=AUTO\r\n", ""},
        SettingCase{"TwoBitsAt600", {{955, 2}}, "", "@PJL SET BITSPERPIXEL=1\r\n"},
        SettingCase{"TwoBitsAt300Only", {{955, 1}}, "", ""},
        SettingCase{"EdgeToEdgeSupported", {{442, 2}}, "", "@PJL SET EDGETOEDGE=YES\r\n"},
        SettingCase{"DryTime", {{1133, 1}}, "", "@PJL SET KWEEXTRADRYTIME=-15\r\n"},
        SettingCase{"DryTimeBeyondTheTable", {{1133, 40}}, "", "@PJL SET KWEEXTRADRYTIME=0\r\n"},
        SettingCase{"PrintedInterleave", {{1204, 2}}, "", "@PJL SET OHPINTERLEAVE=PRINTED\r\n"},
        SettingCase{"ImageShift",
                    {{1202, 1}},
                    "",
                    "@PJL SET PROCESSINGTYPE=\"IMAGE_SHIFT\"\r\n@PJL SET PROCESSINGOPTION=\"ON\"\r\n"
                    "@PJL SET PROCESSINGBOUNDARY=PLUX\r\n"}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// Media given to the peripheral before a job sit in its media state; writing the header empties
// that state again.
TEST_F(GPJLJobTest, TheMediaGivenBeforeTheJobAreForgottenByTheHeader) {
  GMedia media;
  EXPECT_EQ(pjl.SetMedia(&media), 0);
  EXPECT_EQ(pjl.GetMediaState().Children().Count(), 1u);
  Print(u"Memo");
  EXPECT_EQ(pjl.GetMediaState().Children().Count(), 0u);
}

// Texts that could end their quotes or their line, or leave PJL, never
// reach the printer as they are.
struct InjectionCase {
  const char* name;
  const char16_t* document;
  // Selects where the text goes: the extension state, the current state's language name, or a job
  // setting. The value 0 means only the document name is under test.
  int32_t feature;        // 0: none
  std::string value;      // the job setting's text
  std::string jobName;    // in the JOB and EOJ lines
  std::string lines;      // the header's lines after the JOB line, before RESOLUTION
  std::string extension;  // the extension line expected, header and footer
};

class GPJLInjectionTest : public GPJLJobTest, public ::testing::WithParamInterface<InjectionCase> {};

// Builds the exact header and footer each case expects, so a text that got out of its quotes or
// its line would show up as extra bytes.
TEST_P(GPJLInjectionTest, StaysInsideItsLine) {
  const InjectionCase& c = GetParam();
  if (c.feature == GFeatureIds::kExtensionPjlLines) {
    auto* extension = new GState(&GFeatureIds::kExtensionPjlLines);
    extension->AddChild(new GStringAttribute(RWCString(c.value.data(), c.value.size()), &kNoId));
    extension->AddChild(new GStringAttribute("@PJL SET HOLD=OFF", &kNoId));
    Job()->AddChild(extension);
  } else if (c.feature == GFeatureIds::kPdlLanguageName) {
    pjl.GetCurrentState()->AddChild(new GStringAttribute(RWCString(c.value.data(), c.value.size()), &c.feature));
  } else if (c.feature != 0) {
    SetText(c.feature, c.value);
  }
  std::string header = kUel + "@PJL JOB NAME=\"" + c.jobName + "\"\r\n" + c.lines + "@PJL SET RESOLUTION=600\r\n" +
                       c.extension;
  if (c.feature != GFeatureIds::kPdlLanguageName) header += "@PJL ENTER LANGUAGE=PCLXL\r\n";
  // Extension lines are repeated in the footer between the opening UEL and the EOJ line.
  const std::string footer = kUel + c.extension + "@PJL EOJ NAME=\"" + c.jobName + "\"\r\n" + kUel;
  EXPECT_EQ(Print(c.document), header + footer);
}

// A 100-character document name comes out cut to these 80 characters in both the JOB line and the
// EOJ line.
const std::string k80(80, 'x');
const std::u16string kLongName(100, u'x');

// A document name holding CR/LF, a quote or an escape becomes an empty job name. A tab stays, é
// becomes the single byte e9, and each letter outside the code page becomes '?'. Whenever a job
// comment is set, its (possibly emptied) COMMENT line stands where the OS Info line would be. A
// 200-character user name is cut to 70 characters in the comment and 80 in JOBATTR. An extension
// text holding CR/LF or an escape, placed in a GState, is left out while the next line stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, GPJLInjectionTest,
    ::testing::Values(
        InjectionCase{"NewLineInDocumentName", u"a\r\n@PJL SET COPIES=99", 0, "", "", kOsLine, ""},
        InjectionCase{"QuoteInDocumentName", u"say \"hi\"", 0, "", "", kOsLine, ""},
        InjectionCase{"EscapeInDocumentName", u"a\x1b%-12345X", 0, "", "", kOsLine, ""},
        InjectionCase{"TabAndLatinLetters", u"caf\u00e9\tbar", 0, "", "caf\xe9\tbar", kOsLine, ""},
        // A name with letters outside the code page keeps the others.
        InjectionCase{"LettersOutsideTheCodePage", u"\u041e\u0442\u0447\u0451\u0442 caf\u00e9 1", 0, "",
                      "????? caf\xe9 1", kOsLine, ""},
        InjectionCase{"LongDocumentName", kLongName.c_str(), 0,
                      "", k80, kOsLine, ""},
        InjectionCase{"NewLineInComment", u"Memo", GFeatureIds::kJobCommentText, "x\"\r\n@PJL SET COPIES=99", "Memo",
                      "@PJL COMMENT \"\"\r\n", ""},
        InjectionCase{"NewLineInModelNumber", u"Memo", GFeatureIds::kProductModelNumber, "Q\r\n@PJL SET COPIES=99", "Memo",
                      "@PJL COMMENT \"\"\r\n" + kOsLine, ""},
        InjectionCase{"LongUserName", u"Memo", GFeatureIds::kPjlJobUserName, std::string(200, 'u'), "Memo",
                      kOsLine + "@PJL COMMENT \"Username: " + std::string(70, 'u') + "\"\r\n" +
                          "@PJL SET JOBATTR=\"JobAcct1=" + std::string(80, 'u') + "\"\r\n",
                      ""},
        InjectionCase{"NewLineInUserName", u"Memo", GFeatureIds::kPjlJobUserName, "u\n@PJL", "Memo",
                      kOsLine + "@PJL COMMENT \"Username: \"\r\n@PJL SET JOBATTR=\"JobAcct1=\"\r\n", ""},
        InjectionCase{"NewLineInExtensionLine", u"Memo", GFeatureIds::kExtensionPjlLines, "@PJL SET A=1\r\n@PJL SET B=2",
                      "Memo", kOsLine, "@PJL SET HOLD=OFF\r\n"},
        InjectionCase{"EscapeInExtensionLine", u"Memo", GFeatureIds::kExtensionPjlLines, "\x1b%-12345X", "Memo", kOsLine,
                      "@PJL SET HOLD=OFF\r\n"},
        InjectionCase{"NewLineInLanguageName", u"Memo", GFeatureIds::kPdlLanguageName, "PCLXL\r\n@PJL SET COPIES=99",
                      "Memo", kOsLine, ""}),
    [](const ::testing::TestParamInfo<InjectionCase>& info) { return std::string(info.param.name); });

// With job commands at 0, start, abort and end all pass through unchanged and nothing is written;
// RecordingSource::calls shows that no channel was even requested.
TEST_F(GPJLJobTest, TheJobCommandsSwitchLetsTheJobThroughUntouched) {
  SetValue(GFeatureIds::kPjlJobCommands, 0);
  GCountedPtr start = NewStart(u"Memo");
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(start))), CommandOf(start));
  GCountedPtr abort(new GJobAbort);
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(abort))), CommandOf(abort));
  GCountedPtr end = NewEnd();
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
  EXPECT_EQ(RecordingSource::calls, 0) << "no channel is asked for";
  EXPECT_EQ(pjl.IsInDocument(), 0);
}

// A document's settings as its start carries them: texts, values and the
// extension's lines.
GState* DocumentSettings(const std::vector<std::pair<int32_t, const char*>>& texts,
                         const std::vector<std::pair<int32_t, int16_t>>& values,
                         const std::vector<const char*>& extensionLines) {
  // A settings state of the job section's kind. The start command carries it, and it frames that
  // one document in place of the peripheral's own job section.
  auto* settings = new GState(&GFeatureIds::kJobSettings);
  for (const auto& [id, text] : texts) settings->AddChild(new GStringAttribute(text, &id));
  for (const auto& [id, value] : values) settings->AddChild(new GValueAttribute(value, &id));
  if (!extensionLines.empty()) {
    // One text for each extension, as the extension interface collects them.
    auto* lines = new GAttributeComposite(&GFeatureIds::kExtensionPjlLines);
    for (const char* line : extensionLines) lines->AddChild(new GStringAttribute(line, &kNoId));
    settings->AddChild(lines);
  }
  return settings;
}

// Four documents go through one peripheral in turn, so each header must be built from that
// document's settings alone, with nothing left over from the document before.
TEST_F(GPJLJobTest, EachDocumentIsFramedByItsOwnSettings) {
  using namespace GFeatureIds;
  // The printer's default comment, which a document may replace.
  pjl.GetDefaultState()->FindById(kJobSettings)->AddChild(new GStringAttribute("default", &kJobCommentText));
  const auto comment = [](const char* text) { return "@PJL COMMENT \"" + std::string(text) + "\"\r\n"; };
  const std::string one = Print(
      u"One", "", DocumentSettings({{kJobCommentText, "mine"}}, {}, {"@PJL SET HOLD=ON", "@PJL SET ECONOMODE=ON"}));
  EXPECT_NE(one.find(comment("mine")), std::string::npos);
  EXPECT_NE(one.find("@PJL SET HOLD=ON\r\n@PJL SET ECONOMODE=ON\r\n@PJL ENTER"), std::string::npos);
  // A second document with lines of its own: those lines alone, in the
  // header and in the footer.
  const std::string two = Print(u"Two", "", DocumentSettings({}, {}, {"@PJL SET HOLD=OFF"}));
  EXPECT_EQ(two.find("ECONOMODE"), std::string::npos) << two;
  EXPECT_EQ(two.find("HOLD=ON"), std::string::npos);
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    // Searching again from at + 1 counts every occurrence, so two HOLD=OFF lines (one in the
    // header, one in the footer) give 2.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(two, "@PJL SET HOLD=OFF\r\n"), 2u);
  EXPECT_NE(two.find(comment("default")), std::string::npos) << "the comment goes back to the printer's";
  EXPECT_EQ(two.find(comment("mine")), std::string::npos);
  // A third without settings: no extension lines at all.
  const std::string three = Print(u"Three", "", DocumentSettings({}, {}, {}));
  EXPECT_EQ(three.find("HOLD"), std::string::npos);
  // A document that lets the job through untouched, then one that does not
  // say so: the second is framed.
  EXPECT_EQ(Print(u"Raw", "", DocumentSettings({}, {{kPjlJobCommands, 0}}, {})).find("@PJL"), std::string::npos);
  EXPECT_EQ(pjl.IsInDocument(), 0);
  const std::string framed = Print(u"Framed", "BODY", DocumentSettings({}, {}, {}));
  // rfind with a start position of 0 returning 0 means the job begins with the UEL and the JOB
  // line.
  EXPECT_EQ(framed.rfind(kUel + "@PJL JOB NAME=\"Framed\"\r\n", 0), 0u) << framed;
  EXPECT_NE(framed.find("@PJL ENTER LANGUAGE=PCLXL\r\nBODY" + Footer("Framed")), std::string::npos);
}

// The configuration goes in through the constructor, not SetConfiguration. With kNoClosingUel at 1
// the footer stops after the EOJ line.
TEST_F(GPJLJobTest, NoClosingUelEndsTheFooterWithTheEojLine) {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  configuration->AddChild(new GValueAttribute(1, &GFeatureIds::kNoClosingUel));
  GPJL withConfiguration(RWCString("PJL"), nullptr, configuration, &GFeatureIds::kPjlPeripheral, 0, kAddOnNone, kNoAddOns);
  withConfiguration.GetCurrentState()->AddChild(new GStringAttribute("PCLXL", &GFeatureIds::kPdlLanguageName));
  GCountedPtr start = NewStart(u"Memo");
  withConfiguration.Send(CommandOf(start));
  GCountedPtr end = NewEnd();
  withConfiguration.Send(CommandOf(end));
  ASSERT_NE(RecordingSource::last, nullptr);
  EXPECT_EQ(RecordingSource::last->bytes, Header("Memo") + kUel + "@PJL EOJ NAME=\"Memo\"\r\n");
}

// A channel carried in the start is written to but not owned. The source is never called, and the
// channel stays in kInDocument for its owner to close.
TEST_F(GPJLJobTest, ACarriedChannelIsUsedButNeitherOpenedNorClosedByThePeripheral) {
  RecordingChannel carried;
  ASSERT_EQ(carried.Open(RWWString(u"by the printer")), 0);
  GCountedPtr start = NewStart(u"Memo", &carried);
  pjl.Send(CommandOf(start));
  EXPECT_EQ(RecordingSource::calls, 0);
  EXPECT_EQ(pjl.GetOutputChannel(), &carried);
  EXPECT_EQ(pjl.OwnsOutputChannel(), 0);
  GCountedPtr end = NewEnd();
  pjl.Send(CommandOf(end));
  EXPECT_EQ(carried.bytes, Header("Memo") + Footer("Memo"));
  EXPECT_EQ(carried.GetState(), GOutputChannel::kInDocument) << "the printer ends and closes its own channel";
  // One tick follows the header. The clock test below shows that a platform suppressing progress
  // gets none.
  EXPECT_EQ(carried.ticks, 1) << "one progress tick after the header";
}

// A start that gets no usable channel reports it as an error command and
// keeps nothing; the job then has no footer either.
struct ChannelFailure {
  const char* name;
  bool give;
  int ready;
  int16_t openStatus;
  uint16_t status;
};

class GPJLChannelFailureTest : public GPJLJobTest, public ::testing::WithParamInterface<ChannelFailure> {};

// In every failure the start's channel is cleared and the peripheral keeps none.
// RecordingChannel::alive drops back to 0, and a later end passes through with no footer.
TEST_P(GPJLChannelFailureTest, IsAnErrorAndLeavesNoChannel) {
  const ChannelFailure& c = GetParam();
  RecordingSource::give = c.give;
  RecordingSource::ready = c.ready;
  RecordingSource::openStatus = c.openStatus;
  GCountedPtr start = NewStart(u"Memo");
  GCountedPtr result = pjl.Send(CommandOf(start));
  auto* error = dynamic_cast<GErrorCommand*>(CommandOf(result));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), c.status);
  EXPECT_EQ(error->FeatureId(), 0);
  EXPECT_EQ(static_cast<GDocumentStart*>(CommandOf(start))->GetOutputChannel(), nullptr);
  EXPECT_EQ(pjl.GetOutputChannel(), nullptr);
  EXPECT_EQ(RecordingChannel::alive, 0) << "a channel that cannot be used is deleted";
  EXPECT_EQ(pjl.IsInDocument(), 0);
  GCountedPtr end = NewEnd();
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
}

// No channel and a channel that is not ready both report 601; a failing Open passes its own
// status, 7, through.
INSTANTIATE_TEST_SUITE_P(Channels, GPJLChannelFailureTest,
                         ::testing::Values(ChannelFailure{"NoneFromTheSource", false, 1, 0, 601},
                                           ChannelFailure{"NotReady", true, 0, 0, 601},
                                           ChannelFailure{"OpenFails", true, 1, 7, 7}),
                         [](const ::testing::TestParamInfo<ChannelFailure>& info) {
                           return std::string(info.param.name);
                         });

// A write status of 3 on the carried channel makes the header write fail. The start then comes
// back as an error with that status and no document is begun.
TEST_F(GPJLJobTest, AFailedHeaderWriteIsReportedAndGetsNoFooter) {
  RecordingChannel carried;
  ASSERT_EQ(carried.Open(RWWString(u"job")), 0);
  carried.writeStatus = 3;
  GCountedPtr start = NewStart(u"Memo", &carried);
  GCountedPtr result = pjl.Send(CommandOf(start));
  auto* error = dynamic_cast<GErrorCommand*>(CommandOf(result));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 3);
  EXPECT_EQ(pjl.IsInDocument(), 0);
  // The write status is reset, so an empty channel after the end proves that no footer was
  // attempted, not that it failed to write.
  carried.writeStatus = 0;
  GCountedPtr end = NewEnd();
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
  EXPECT_EQ(carried.bytes, "") << "no footer for a job whose header did not go out";
}

// A header failure on an owned channel still leaves the channel owned. The end writes no footer
// but closes it, unlike the carried channel at 604, which stays open.
TEST_F(GPJLJobTest, AChannelOpenedForAJobWhoseHeaderFailedIsClosedAtItsEnd) {
  RecordingSource::writeStatus = 3;
  GCountedPtr start = NewStart(u"Memo");
  GCountedPtr result = pjl.Send(CommandOf(start));
  auto* error = dynamic_cast<GErrorCommand*>(CommandOf(result));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 3);
  RecordingChannel* owned = RecordingSource::last;
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(pjl.OwnsOutputChannel(), 1);
  owned->writeStatus = 0;
  GCountedPtr end = NewEnd();
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
  EXPECT_EQ(owned->bytes, "") << "no footer for a job whose header did not go out";
  EXPECT_EQ(owned->GetState(), GOutputChannel::kClosed);
}

// The lines of a driver extension are trusted: quoted values and blocks of
// several lines go into the header and the footer as they are; only a line
// that holds an escape (a universal exit would end the PJL job) stays out.
TEST_F(GPJLJobTest, ExtensionLinesWithQuotesAndBlocksOfLinesGoOutAsTheyAre) {
  // One text for each extension, as the extension interface collects them.
  auto* extension = new GAttributeComposite(&GFeatureIds::kExtensionPjlLines);
  // Each text may hold several lines. A bare LF is written as CR LF, a trailing line break adds no
  // empty line, and of the fourth text only the part holding the escape (D=4) is dropped while C=3
  // and E=5 stay. The "\x1bE" text is dropped whole.
  for (const char* line : {"@PJL SET JOBNAME=\"Payroll\"", "@PJL COMMENT \"from extension\"",
                           "@PJL SET A=1\r\n@PJL SET B=2\n", "@PJL SET C=3\r\n\x1b%-12345X@PJL SET D=4\r\n@PJL SET E=5",
                           "\x1b" "E"})
    extension->AddChild(new GStringAttribute(line, &kNoId));
  Job()->AddChild(extension);
  const std::string lines =
      "@PJL SET JOBNAME=\"Payroll\"\r\n@PJL COMMENT \"from extension\"\r\n@PJL SET A=1\r\n@PJL SET B=2\r\n"
      "@PJL SET C=3\r\n@PJL SET E=5\r\n";
  // In this layout the extension lines follow RESOLUTION, and the same lines come back between the
  // footer's UEL and EOJ.
  const std::string expected = kUel + "@PJL JOB NAME=\"Memo\"\r\n" + kOsLine + "@PJL SET RESOLUTION=600\r\n" + lines +
                               "@PJL ENTER LANGUAGE=PCLXL\r\n" + "PAGES" + kUel + lines +
                               "@PJL EOJ NAME=\"Memo\"\r\n" + kUel;
  EXPECT_EQ(Print(u"Memo", "PAGES"), expected);
}

// Runs a full job in both PCL 5e and PCL XL. It checks that a two-line extension text reaches the
// bytes and that the interpreter still prints the page.
TEST(GPJLRenderedTest, AJobWithTheExtensionsLinesPrintsItsPage) {
  for (qvtest::PdlLanguage language : {qvtest::PdlLanguage::kPcl5e, qvtest::PdlLanguage::kPclXl}) {
    SCOPED_TRACE(qvtest::LanguageName(language));
    qvtest::JobDriver job(language);
    auto* extension = new GAttributeComposite(&GFeatureIds::kExtensionPjlLines);
    extension->AddChild(new GStringAttribute("@PJL SET JOBNAME=\"Payroll\"\r\n@PJL COMMENT \"from extension\"", &kNoId));
    job.AddJobSetting(extension);
    // One page holding one rectangle from 600 to 1200 on both axes. The callback returns the
    // commands for each page index.
    ASSERT_EQ(job.PrintDocument({qvtest::JobPage{}},
                                [](size_t) {
                                  return std::vector<GCommand*>{
                                      qvtest::JobRectangle(GRect(600, 600, 1200, 1200), qvtest::JobBundle(-1, 0))};
                                }),
              0);
    const std::string bytes = job.LastJobBytes();
    EXPECT_NE(bytes.find("@PJL SET JOBNAME=\"Payroll\"\r\n@PJL COMMENT \"from extension\"\r\n"), std::string::npos);
    const qvtest::RenderedJob rendered = job.Render(bytes, "extension_lines", 60);
    ASSERT_EQ(rendered.pages.size(), 1u);
    // 900,900 is the middle of that rectangle; the page is rendered at 60.
    EXPECT_TRUE(qvtest::JobDriver::DarkAt(rendered.pages[0], qvtest::JobPage{}, 60, 900, 900));
  }
}

TEST_F(GPJLJobTest, AnEndWithoutAStartWritesNothing) {
  RecordingChannel channel;
  ASSERT_EQ(channel.Open(RWWString(u"job")), 0);
  // A channel is set but no start has come, so the end below must write nothing.
  pjl.SetOutputChannel(&channel, 0);
  GCountedPtr end = NewEnd();
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(end))), CommandOf(end));
  EXPECT_EQ(channel.bytes, "");
  // Lets go of the local channel before it goes out of scope at the end of the test.
  pjl.DropOutputChannel();
}

TEST_F(GPJLJobTest, AJobAbortWritesNothingAndAbortsOnlyAnOwnedChannel) {
  GCountedPtr start = NewStart(u"Memo");
  pjl.Send(CommandOf(start));
  ASSERT_NE(RecordingSource::last, nullptr);
  RecordingChannel* owned = RecordingSource::last;
  const std::string header = owned->bytes;
  // The channel's abort fails with 9, yet the abort command still comes back unchanged.
  owned->abortStatus = 9;
  GCountedPtr abort(new GJobAbort);
  EXPECT_EQ(CommandOf(pjl.Send(CommandOf(abort))), CommandOf(abort)) << "0 even when the abort fails";
  EXPECT_EQ(owned->aborts, 1);
  // The abort adds no footer and no other bytes.
  EXPECT_EQ(owned->bytes, header);
  EXPECT_EQ(pjl.IsInDocument(), 0);

  RecordingChannel carried;
  ASSERT_EQ(carried.Open(RWWString(u"job")), 0);
  GCountedPtr second = NewStart(u"Memo", &carried);
  pjl.Send(CommandOf(second));
  // Only the carried channel is still alive, so the owned channel of the aborted job has been
  // deleted by the time the new job starts.
  EXPECT_EQ(RecordingChannel::alive, 1) << "the owned channel of the aborted job went with the new job";
  pjl.Send(CommandOf(abort));
  // The abort reaches only a channel the peripheral owns; a carried one is left to its owner.
  EXPECT_EQ(carried.aborts, 0);
}

TEST_F(GPJLJobTest, TheUsageLineNamesTheModelAndChecksTheTexts) {
  // A value of 1 for 1021 adds the USAGE line. Its first field is taken from the model number, and
  // text 1000 also gives the JobAcct2 line.
  SetValue(1021, 1);
  SetText(GFeatureIds::kProductModelNumber, "Quarrin q4750dn");
  SetText(1000, "123456789");
  SetText(1022, "abc");
  // CRC-16/ARC of "123456789" is bb3d, of "ABC" (the usage text in upper
  // case) 4521.
  const std::string lines = "@PJL COMMENT \"Quarrin q4750dn\"\r\n" + kOsLine +
                            "@PJL SET JOBATTR=\"JobAcct2=123456789\"\r\n" + "@PJL USAGE=QR4F,bb3d,4521,00,04,\r\n";
  EXPECT_EQ(Print(u"Memo"), Header("Memo", lines) + Footer("Memo"));
}

// Some finishing settings apply to one header only; the header resets them after writing.
TEST_F(GPJLJobTest, TheHeaderConsumesTheOneShotFinishingSettings) {
  SetValue(612, 3);
  SetValue(248, 9);
  SetValue(982, 5);
  const std::string lines =
      "@PJL SET OUTBIN=OPTIONALOUTBIN1\r\n@PJL SET PROCESSINGBOUNDARY=PLUX\r\n";
  EXPECT_EQ(Print(u"Memo"), Header("Memo", kOsLine + lines) + Footer("Memo"));
  // Value 982 is reset to 0 after this header.
  EXPECT_EQ(static_cast<GValueAttribute*>(Job()->FindById(982))->GetValue(), 0) << "a stapling mode other than 1";
  EXPECT_EQ(static_cast<GValueAttribute*>(Job()->FindById(612))->GetValue(), 3)
      << "the stacker writer leaves the binder";
  // A second attribute with id 248 is added beside the first one.
  SetValue(248, 1);
  EXPECT_EQ(Print(u"Memo"), Header("Memo", kOsLine + "@PJL SET OUTBIN=UPPER\r\n@PJL SET FINISH=NONE\r\n") +
                                 Footer("Memo"));
  // Binder value 3 is written as FINISH=NONE in this second header and is then reset, so it goes
  // out once.
  EXPECT_EQ(static_cast<GValueAttribute*>(Job()->FindById(612))->GetValue(), 0) << "binder 3 is sent once";
}

TEST_F(GPJLJobTest, Crc16IsTheArcChecksumOfTheFirst99Bytes) {
  EXPECT_EQ(GPJL::Crc16(RWCString("123456789")), 0xBB3D);
  // An empty text gives FFFF.
  EXPECT_EQ(GPJL::Crc16(RWCString("")), 0xFFFF) << "0 is sent as ffff";
  const std::string long100(100, 'a');
  // Only the first 99 bytes count, so a 100-byte text and its first 99 bytes give the same sum.
  EXPECT_EQ(GPJL::Crc16(RWCString(long100.data(), 100)), GPJL::Crc16(RWCString(long100.data(), 99)));
}

TEST_F(GPJLJobTest, QuotableTexts) {
  // Tabs and bytes above 127 are quotable. A quote, CR, escape or NUL makes a text unquotable, and
  // an empty text is quotable.
  EXPECT_TRUE(GPJL::IsQuotable(RWCString("")));
  EXPECT_TRUE(GPJL::IsQuotable(RWCString("tab\there \xe9\xff")));
  EXPECT_FALSE(GPJL::IsQuotable(RWCString("a\"b")));
  EXPECT_FALSE(GPJL::IsQuotable(RWCString("a\rb")));
  EXPECT_FALSE(GPJL::IsQuotable(RWCString("a\x1b")));
  EXPECT_FALSE(GPJL::IsQuotable(RWCString("a\0b", 3)));
}

}  // namespace

namespace {

// A platform with a clock and a progress switch.
class PJLJobClockedFactory : public qvtest::ScriptedFactory {
 public:
  // Gives fixed local and shifted times. The offset, in minutes, can be changed per case, and a
  // return of 1 is taken here as a working clock.
  int GetDateTime(GDateTime* local, GDateTime* shifted, int16_t* offset) override {
    *local = GDateTime{2026, 12, 10, 9, 5, 7, 0, 4};
    *shifted = GDateTime{2026, 12, 10, 17, 5, 7, 0, 4};
    *offset = minutes;
    return 1;
  }
  // When this returns nonzero, the peripheral's progress flag stays 0 and it sends no tick after
  // the header.
  int SuppressesProgress() override { return suppress; }
  int16_t minutes = 90;
  int suppress = 0;
};

// Swaps in the clocked factory after the base setup; TearDown restores the services it changed.
class GPJLClockTest : public GPJLJobTest {
 protected:
  void SetUp() override {
    GPJLJobTest::SetUp();
    services_.Change([&](GUpwardServices& s) { s.factory = &factory; });
  }
  void TearDown() override { services_.Restore(); }
  qvtest::ScopedUpwardServices services_;
  PJLJobClockedFactory factory;
};

// The JobAcct4 line a working clock adds after the OS Info comment. It holds the factory's local
// time as year, month, day, hour, minute and second digits with no separators.
const std::string kStampLine = "@PJL SET JOBATTR=\"JobAcct4=20261210090507\"\r\n";

TEST_F(GPJLClockTest, TheClockStampsTheAttributesTheTemplateLinesAndTheDeviceRequest) {
  // Text before the first '@' is ignored. Each @NAME=template segment becomes a SET NAME line with
  // its # codes filled in, and the expected text has TIME before DATE, the reverse of the
  // template's order.
  SetText(596, "ignored@DATE=#Y/#MO/#D@TIME=#H:#MN:#S#G");
  // A value of 1 for 1121 adds the DMINFO line after RESOLUTION.
  SetValue(1121, 1);
  const std::string expected =
      kUel + "@PJL JOB NAME=\"Memo\"\r\n" + kOsLine + kStampLine + "@PJL SET TIME=09:05:07+01:30\r\n" +
      "@PJL SET DATE=2026/12/10\r\n" + "@PJL SET RESOLUTION=600\r\n" +
      "@PJL DMINFO ASCIIHEX=\"0400040101020D10100115" + "3230323631323130313730353037" + "\"\r\n" +
      "@PJL ENTER LANGUAGE=PCLXL\r\n" + Footer("Memo");
  EXPECT_EQ(Print(u"Memo"), expected);
}

TEST_F(GPJLClockTest, TheOffsetIsSignedHoursAndMinutes) {
  // The sign comes first, then two-digit hours and minutes. An offset of 0 is written with a minus
  // sign.
  const std::vector<std::pair<int16_t, std::string>> cases = {{90, "+01:30"}, {0, "-00:00"}, {-300, "-05:00"}};
  for (const auto& [minutes, text] : cases) {
    factory.minutes = minutes;
    // A fresh peripheral for each offset, with its own carried channel. Only the header is
    // written, and the channel is dropped before the loop's channel goes out of scope.
    GPJL pjlForCase;
    pjlForCase.GetCurrentState()->AddChild(new GStringAttribute("PCLXL", &GFeatureIds::kPdlLanguageName));
    const int32_t id = 596;
    pjlForCase.GetStateSection(GFeatureIds::kJobSettings)->AddChild(new GStringAttribute("@ZONE=#G", &id));
    RecordingChannel carried;
    ASSERT_EQ(carried.Open(RWWString(u"job")), 0);
    GCountedPtr start = NewStart(u"Memo", &carried);
    pjlForCase.Send(CommandOf(start));
    EXPECT_NE(carried.bytes.find("@PJL SET ZONE=" + text + "\r\n"), std::string::npos) << minutes;
    pjlForCase.DropOutputChannel();
  }
}

TEST_F(GPJLClockTest, ATemplateSegmentThatBreaksItsLineIsLeftOut) {
  // The first segment would carry a CR/LF and an escape into its line, so it is left out whole.
  // Only @B=#Y is written, as B set to the year.
  SetText(596, "@A=#D\r\n@PJL SET COPIES=9\x1b@B=#Y");
  EXPECT_EQ(Print(u"Memo"), Header("Memo", kOsLine + kStampLine + "@PJL SET B=2026\r\n") + Footer("Memo"));
}

TEST_F(GPJLClockTest, APlatformThatSuppressesProgressGetsNoTick) {
  factory.suppress = 1;
  RecordingChannel carried;
  ASSERT_EQ(carried.Open(RWWString(u"job")), 0);
  GCountedPtr start = NewStart(u"Memo", &carried);
  pjl.Send(CommandOf(start));
  EXPECT_EQ(pjl.GetProgressFlag(), 0);
  EXPECT_EQ(carried.ticks, 0);
  // With progress suppressed the header is still written in full; no end is sent, so no footer
  // follows.
  EXPECT_EQ(carried.bytes, Header("Memo", kOsLine + kStampLine));
}

}  // namespace

namespace {

// After OnPeripheralChanged the peripheral has rebuilt its states and configuration from its own
// parts and its children's: the child's language name and kNoClosingUel reach it, and the child
// then points at the same current and default states.
TEST(GPJLChangeTest, AChangeRebuildsTheStatesAndConfigurationFromTheOwnPartsAndTheChildren) {
  GPJL pjl;
  auto* child = new qvtest::RecordingPeripheral;
  child->GetCurrentState()->AddChild(new GStringAttribute("PCL", &GFeatureIds::kPdlLanguageName));
  child->GetConfiguration()->AddChild(new GValueAttribute(1, &GFeatureIds::kNoClosingUel));
  pjl.AddChild(child);
  pjl.OnPeripheralChanged(child);
  auto* language = dynamic_cast<GStringAttribute*>(pjl.GetCurrentState()->FindById(GFeatureIds::kPdlLanguageName));
  ASSERT_NE(language, nullptr) << "the language name reaches the PJL peripheral's current state";
  EXPECT_EQ(language->GetString(), RWCString("PCL"));
  EXPECT_EQ(child->GetCurrentState(), pjl.GetCurrentState()) << "the children share the new states";
  EXPECT_EQ(child->GetDefaultState(), pjl.GetDefaultState());
  EXPECT_NE(pjl.GetConfiguration()->FindById(GFeatureIds::kNoClosingUel), nullptr);
  EXPECT_NE(pjl.GetStateSection(GFeatureIds::kJobSettings), nullptr) << "the job section is made again when asked for";
}

}  // namespace

namespace {

// The job retention block: mode, names, PIN and UTF-8 switch.
struct RetentionCase {
  // The values and texts set for the case. lines is what the retention block must write between
  // the user-name lines and RESOLUTION.
  const char* name;
  std::vector<std::pair<int32_t, int16_t>> values;
  std::vector<std::pair<int32_t, std::string>> texts;
  std::string lines;  // besides the comment and JOBATTR lines of a JobUserName
};

class GPJLRetentionTest : public GPJLJobTest, public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(GPJLRetentionTest, WritesTheBlockBeforeTheResolution) {
  const RetentionCase& c = GetParam();
  std::string userLines;
  for (const auto& [id, value] : c.values) SetValue(id, value);
  for (const auto& [id, text] : c.texts) {
    SetText(id, text);
    if (id == GFeatureIds::kPjlJobUserName) {
      // Mirrors the wrapper: an unquotable user name is shown as empty in both user-name lines.
      const std::string shown = GPJL::IsQuotable(RWCString(text.data(), text.size())) ? text : "";
      userLines = "@PJL COMMENT \"Username: " + shown + "\"\r\n@PJL SET JOBATTR=\"JobAcct1=" + shown + "\"\r\n";
    }
  }
  EXPECT_EQ(Print(u"Memo"), Header("Memo", kOsLine + userLines + c.lines) + Footer("Memo"));
}

// Twenty ASCII letters, used to show where a long user name is cut.
const std::string k20 = "abcdefghijklmnopqrst";

// Mode 287 at -1 writes nothing, 0 writes HOLD=OFF, and 1, 2, 3 and 4 give PUBLIC, PROOF, STORE
// and PRIVATE. A missing or unquotable USERNAME becomes "?", and an unquotable JOBNAME becomes
// empty. With 1027 at 1, STRINGCODESET=UTF8 comes first, é becomes c3 a9, and the name keeps 16
// characters: é and 15 letters.
INSTANTIATE_TEST_SUITE_P(
    Modes, GPJLRetentionTest,
    ::testing::Values(
        RetentionCase{"NoMode", {{287, -1}}, {}, ""},
        RetentionCase{"Off", {{287, 0}}, {{440, "ada"}}, "@PJL SET HOLD=OFF\r\n"},
        RetentionCase{"PrivateWithoutPin",
                      {{287, 4}},
                      {{440, "ada"}, {282, "Memo job"}},
                      "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET HOLDKEY=\"\"\r\n"
                      "@PJL SET USERNAME=\"\"\r\n@PJL SET JOBNAME=\"Memo job\"\r\n"},
        RetentionCase{"PublicWithTheJobsUser",
                      {{287, 1}, {1034, 0}},
                      {{975, "ada"}, {284, "1234"}},
                      "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PUBLIC\r\n@PJL SET USERNAME=\"ada\"\r\n"
                      "@PJL SET JOBNAME=\"\"\r\n"},
        RetentionCase{"StoreWithoutAUserName",
                      {{287, 3}, {290, 1}},
                      {{284, "77"}},
                      "@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET HOLDKEY=\"77\"\r\n"
                      "@PJL SET USERNAME=\"?\"\r\n@PJL SET JOBNAME=\"\"\r\n"},
        RetentionCase{"Utf8NameCutTo16Characters",
                      {{287, 2}, {1034, 0}, {1027, 1}},
                      {{975, "\xe9" + k20}, {284, "1"}},
                      "@PJL SET STRINGCODESET=UTF8\r\n@PJL SET HOLD=PROOF\r\n@PJL SET USERNAME=\"\xc3\xa9" +
                          k20.substr(0, 15) + "\"\r\n@PJL SET JOBNAME=\"\"\r\n"},
        RetentionCase{"JobNameThatWouldEndItsLine",
                      {{287, 2}},
                      {{440, "ada"}, {284, "1"}, {282, "x\"\r\n@PJL SET COPIES=99"}},
                      "@PJL SET HOLD=PROOF\r\n@PJL SET USERNAME=\"ada\"\r\n@PJL SET JOBNAME=\"\"\r\n"},
        RetentionCase{"UserNameThatWouldEndItsLine",
                      {{287, 2}},
                      {{440, "a\"\r\n@PJL"}, {284, "1"}},
                      "@PJL SET HOLD=PROOF\r\n@PJL SET USERNAME=\"?\"\r\n@PJL SET JOBNAME=\"\"\r\n"}),
    [](const ::testing::TestParamInfo<RetentionCase>& info) { return std::string(info.param.name); });

// ---- Lines that read the device: manual duplex, paper, temperature and
// the names of extension bins ----

// The PJL peripheral's own configuration holds the maps; the printer
// configuration of the job's driver instance holds the duplex devices.
class GPJLDeviceLineTest : public GPJLJobTest {
 protected:
  // The printer in the device model root holds the duplex devices; the driver instance points at
  // that root. The peripheral's own configuration holds the paper, bin, copy-qualifier and
  // temperature maps the lines are named from.
  void SetUp() override {
    GPJLJobTest::SetUp();
    auto* root = new MPersistentComposite(GFeatureIds::kDeviceModelRoot);
    printer = new GPrinter(&GFeatureIds::kDeviceEntry);
    printerConfiguration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
    printer->SetConfiguration(printerConfiguration);
    root->AddChild(printer);
    instance.SetDeviceModel(root);

    auto* own = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
    own->AddChild(Map(GFeatureIds::kPaperList, {{1, "LETTER"}, {23, "A4"}}));
    own->AddChild(Map(GFeatureIds::kPjlBinMap, {{30, "UPPER"}, {33, "OPTIONALOUTBIN2"}}));
    own->AddChild(Map(GFeatureIds::kCopyQualifierList, {{1, "HIGH"}, {2, "LOW"}}));
    own->AddChild(Map(GFeatureIds::kTray1Temp, {{5, "TRAY1TEMP,FUSERTEMP"}}));
    pjl.SetConfiguration(own);
  }
  // Builds a list that maps each key value to its selection string.
  static MAssociationList* Map(int32_t id, std::initializer_list<std::pair<int16_t, const char*>> entries) {
    auto* map = new MAssociationList(id);
    for (const auto& [key, text] : entries)
      map->Add(new MPersistentAssociation(new GValueAttribute(key, &kNoId), new GSelectionString(text, 0, kNoId),
                                          kNoId));
    return map;
  }
  void SetPrinter(int32_t id, int16_t value) {
    // Removes and deletes any earlier value with this id first, so each id has at most one value.
    delete printerConfiguration->RemoveChildById(id);
    printerConfiguration->AddChild(new GValueAttribute(value, &id));
  }
  void SetPageMedia(int16_t paperId) {
    const GShortPoint size(5100, 6600);
    Job()->AddChild(new GMedia("paper", &size, &size, nullptr, 0, paperId, 600, 600, &GFeatureIds::kPageMedia));
  }
  // The header lines between the comment and the resolution, of a job whose
  // document start carries the driver instance.
  std::string SettingLines() {
    GCountedPtr start(new GDocumentStart(RWWString(u"Memo"), RWCString(), RWWString(u"LPT1:"), &instance, nullptr));
    pjl.Send(CommandOf(start));
    GCountedPtr end = NewEnd();
    pjl.Send(CommandOf(end));
    const std::string bytes = RecordingSource::last != nullptr ? RecordingSource::last->bytes : std::string();
    const std::string head = kUel + "@PJL JOB NAME=\"Memo\"\r\n" + kOsLine;
    const size_t resolution = bytes.find("@PJL SET RESOLUTION=");
    // When the frame does not match, the whole job is returned in angle brackets, so the failing
    // expectation shows what was written.
    if (bytes.compare(0, head.size(), head) != 0 || resolution == std::string::npos) return "<" + bytes + ">";
    return bytes.substr(head.size(), resolution - head.size());
  }

  qvtest::TestDriverInstance instance;
  GPrinter* printer = nullptr;
  GConfiguration* printerConfiguration = nullptr;
};

// Manual duplex is written only when the printer configuration holds the switch
// kDriverDecidesSheet. A switch of 0 writes no line but is set to 1, so the next job writes
// MANUALDUPLEX=ON.
TEST_F(GPJLDeviceLineTest, ManualDuplexNeedsTheSwitchAndSetsItAfterwards) {
  SetPrinter(GFeatureIds::kManualDuplex, 1);
  SetValue(GFeatureIds::kDuplex, 2);
  // Without the switch: no line, and the switch is not made.
  EXPECT_EQ(SettingLines(), "@PJL SET DUPLEX=OFF\r\n");
  EXPECT_EQ(printerConfiguration->FindById(GFeatureIds::kDriverDecidesSheet), nullptr);
  // A switch of 0 writes no line but is set to 1 for the next job.
  SetPrinter(GFeatureIds::kDriverDecidesSheet, 0);
  EXPECT_EQ(SettingLines(), "@PJL SET DUPLEX=OFF\r\n");
  int16_t value = 0;
  // Reads the value the header stored back into the printer configuration.
  ASSERT_TRUE(GPjlJob::FindValue(printerConfiguration, GFeatureIds::kDriverDecidesSheet, value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(SettingLines(), "@PJL SET MANUALDUPLEX=ON\r\n@PJL SET DUPLEX=OFF\r\n");
}

// With a duplex unit present, papers listed in the unit's sizes (paper 1 here) are left to the
// unit. Paper 23 needs manual duplex, and custom size 16384 is named LETTER and gets none.
TEST_F(GPJLDeviceLineTest, ManualDuplexLeavesThePapersOfTheDuplexUnitToIt) {
  SetPrinter(GFeatureIds::kDriverDecidesSheet, 1);
  SetPrinter(GFeatureIds::kManualDuplex, 1);
  SetPrinter(GFeatureIds::kDiscoveredDuplexUnit, 1);
  auto* unitPapers = new GAttributeComposite(&GFeatureIds::kDuplexUnitPaperSizes);
  unitPapers->AddChild(new GValueAttribute(1, &kNoId));
  printerConfiguration->AddChild(unitPapers);
  SetValue(GFeatureIds::kDuplex, 1);
  const std::string duplex = "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n";
  struct Case {
    int16_t paper;
    bool manual;
  } cases[] = {{1, false}, {23, true}, {16384, false}};
  for (const Case& c : cases) {
    // Removes the previous case's page media, so only one media is in the job section.
    delete Job()->RemoveChildById(GFeatureIds::kPageMedia);
    SetPageMedia(c.paper);
    // A custom size is named as the default paper, Letter here.
    const std::string paperLine = c.paper == 23 ? "@PJL SET PAPER=A4\r\n" : "@PJL SET PAPER=LETTER\r\n";
    EXPECT_EQ(SettingLines(), (c.manual ? "@PJL SET MANUALDUPLEX=ON\r\n" : "") + duplex + paperLine) << c.paper;
  }
}

// While a manual duplex pass is pending, the header writes MANUALDUPLEX in place of QTY=3. The
// pending mark is used up, so the next header writes the copies and no manual line.
TEST_F(GPJLDeviceLineTest, APendingManualDuplexPassIsWrittenOnce) {
  SetPrinter(GFeatureIds::kDriverDecidesSheet, 1);
  SetPrinter(GFeatureIds::kManualDuplex, 1);
  SetValue(GFeatureIds::kDuplex, 0);
  SetValue(GFeatureIds::kManualDuplexPending, 1);
  SetValue(GFeatureIds::kPrinterCopies, 3);
  EXPECT_EQ(SettingLines(), "@PJL SET MANUALDUPLEX=ON\r\n@PJL SET DUPLEX=OFF\r\n");
  // The pending mark is used up: the next header has copies and no line.
  EXPECT_EQ(SettingLines(), "@PJL SET QTY=3\r\n@PJL SET DUPLEX=OFF\r\n");
}

// Paper ids are looked up in the paper map. Custom id 16390 is named as the default, LETTER, and
// id 6, absent from the map, writes no line.
TEST_F(GPJLDeviceLineTest, PaperNamesComeFromTheMap) {
  SetPageMedia(23);
  EXPECT_EQ(SettingLines(), "@PJL SET PAPER=A4\r\n");
  // A custom size is named as the default paper (Letter here).
  delete Job()->RemoveChildById(GFeatureIds::kPageMedia);
  SetPageMedia(16390);
  EXPECT_EQ(SettingLines(), "@PJL SET PAPER=LETTER\r\n");
  // A paper the map does not know: no line.
  delete Job()->RemoveChildById(GFeatureIds::kPageMedia);
  SetPageMedia(6);
  EXPECT_EQ(SettingLines(), "");
}

// Qualifier 2 maps to LOW. The temperature map's entry 5 names two variables, and the expected
// lines write them in reverse order: FUSERTEMP, then TRAY1TEMP.
TEST_F(GPJLDeviceLineTest, TemperatureLinesGoIntoTheNamedVariablesLastFirst) {
  SetValue(GFeatureIds::kCopyQualifierIndex, 2);
  EXPECT_EQ(SettingLines(), "@PJL SET TRAY1TEMP=LOW\r\n");
  SetValue(GFeatureIds::kTray1Temp2, 5);
  EXPECT_EQ(SettingLines(), "@PJL SET FUSERTEMP=LOW\r\n@PJL SET TRAY1TEMP=LOW\r\n");
  // A qualifier the list does not hold: no line at all.
  static_cast<GValueAttribute*>(Job()->FindById(GFeatureIds::kCopyQualifierIndex))->SetValue(9);
  EXPECT_EQ(SettingLines(), "");
}

// Bins 30 and 33 take their names from the bin map, while bin 40, absent from the map, writes an
// empty OUTBIN value. Bin 20 gives OPTIONALOUTBIN6, a name that is not in this map.
TEST_F(GPJLDeviceLineTest, ExtensionBinsAreNamedByTheBinMap) {
  struct Case {
    int16_t bin;
    const char* line;
  } cases[] = {{30, "@PJL SET OUTBIN=UPPER\r\n"}, {33, "@PJL SET OUTBIN=OPTIONALOUTBIN2\r\n"},
               {40, "@PJL SET OUTBIN=\r\n"}, {20, "@PJL SET OUTBIN=OPTIONALOUTBIN6\r\n"}};
  for (const Case& c : cases) {
    delete Job()->RemoveChildById(GFeatureIds::kOutputBin);
    SetValue(GFeatureIds::kOutputBin, c.bin);
    EXPECT_EQ(SettingLines(), c.line) << c.bin;
  }
}

}  // namespace
