// The settings judge's fixed rows: sequences it found failing, shrunk, each
// marked with the known faults it shows (support/SettingsKnownFaults.h),
// and sequences that must find nothing. A marked row must still show each
// of its faults (a mark that no longer shows is reported, to be taken off
// once the fault is mended) and nothing else; an unmarked row must find
// nothing. Every build runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/SettingsJudge.h"
#include "support/SettingsKnownFaults.h"

namespace {
namespace fixed_rows {

using namespace qvtest;

struct FixedRow {
  const char* name;
  const char* sequence;
  std::vector<std::string> marks;  // the known faults the row shows
};

// The marks, by the faults they stand for: each the name of one entry of
// SettingsKnownFaults(). When a fault is mended, its entry goes, and so do
// its constant here and every mark of it; its rows then find nothing and
// guard the mend. The first four are faults 1, 2, 3 and 5 of issue 85;
// 4, 6 and 7 are mended (their rows below carry no mark).
const std::string kCollation = "collation-follows-constant";       // issue 85, 1
const std::string kOutputBins = "output-bins-as-sources";          // issue 85, 2
const std::string kTrays = "trays-not-installed-kept";             // issue 85, 3
const std::string kStoredDevMode = "stored-devmode-handed-out-unsound";  // issue 85, 5
// Found by the judge beyond the list.
const std::string kCompactCodec = "compact-codec-settings-lost";
const std::string kAutoSelect = "auto-select-refused";
const std::string kCollationPolicy = "collation-policy-follows-model";
const std::string kDuplexUnit = "duplex-unit-not-followed";
const std::string kAssignedPapers = "papers-of-assigned-forms";
const std::string kFormSource = "form-source-not-followed";
const std::string kOwnSettings = "own-settings-unchecked";
const std::string kCustomSize = "custom-size-rules-not-in-devmode";

const FixedRow kRows[] = {
    // ---- What must find nothing ----
    {"offered-tray", "app source=6", {}},
    {"offered-choices", "app copies=3 orientation=2 duplex=3 collate=1", {}},
    {"offered-resolution-printed", "app res=#1 copies=2; print", {}},
    {"copies-on-the-sheet", "doc basics.copies 3 ok; print", {}},
    {"booklet-printed", "doc finishing.booklet #9 ok; print", {}},
    {"resolution-of-its-own", "app res=#1 yres=600", {}},
    {"cancelled-sheet", "doc finishing.duplex off cancel", {}},
    {"envelope-feeder-installed", "device configure.envelope-feeder on ok; app source=5", {}},
    {"library-options", "library physical/EnvFeeder=Installed; library printing/Orientation=Landscape", {}},
    {"watermark-in-the-code-page", "doc watermark.new Entwürfe ok", {}},

    // ---- The faults found ----
    // The Plurex unit taken away: DC_COLLATE still offers collation, which
    // the module then replaces and DevQueryPrintEx holds.
    {"collation-offered-without-plurex", "device configure.plurex off ok; app collate=1", {kCollation, kCollationPolicy}},
    // The output bins offered as sources become Tray 1; those of an
    // accessory taken away stay offered; the Destination page lists fewer.
    {"output-bin-as-source", "app source=16682", {kOutputBins}},
    {"mailbox-as-source", "app source=16688", {kOutputBins}},
    {"output-bins-without-accessory", "device configure.output-accessory #0 ok; look", {kOutputBins}},
    // Trays neither installed nor offered are kept (and printed).
    {"tray-4-not-installed", "app source=13", {kTrays}},
    {"envelope-feeder-not-installed", "app source=5", {kTrays}},
    {"lower-tray-taken", "app source=2", {kTrays}},
    // The configuration library's features, found where the module keeps
    // them, take effect and are written back.
    {"library-truetype-as-bitmaps", "library printing/TTAsBitmapSetting=TTModeBitmap", {}},
    {"library-ignore-collation", "library printing/IgnoreCollationChoice=ON", {}},
    {"library-different-first-page",
     "library printing/UseDiffFirstPageChoice=DifferentFirstPage; "
     "library printing/UseDiffFirstPageChoice/MediaTypeRest=LETTERHEAD; "
     "library printing/UseDiffFirstPageChoice/BackCoverChoice=UseFirstPage",
     {}},
    // The printer's stored DEVMODE, damaged, handed out as it is; stale
    // bytes of a longer one kept.
    {"stored-icm-intent", "store field 16", {kStoredDevMode}},
    {"stored-junk-past-settings", "store junk-settings 1", {kStoredDevMode}},
    {"stored-junk-past-form-name", "store junk-name 3", {kStoredDevMode}},
    {"stored-field-bit-clear", "store clear-field 2", {kStoredDevMode}},
    {"compact-stored-stream-resolution", "codec 1; store stream 129", {kStoredDevMode}},
    {"compact-codec-application", "codec 1; app copies=7 papersize=#1", {kStoredDevMode}},
    {"stale-bytes-of-a-longer-devmode", "doc quality.vector on ok; doc finishing.two-staples on ok", {kStoredDevMode}},
    // Names typed outside the code page: kept, or refused with a message,
    // never lost without a word.
    {"watermark-in-cyrillic", "doc watermark.new Секретно ok", {}},
    {"quick-set-in-cyrillic", "doc finishing.quick-set-name \"Карта 1\" ok", {}},
    {"quick-set-in-chinese", "doc finishing.quick-set-name 名片 ok", {}},
    {"custom-paper-in-cyrillic", "doc paper.custom-name \"Карта 1\" ok", {}},
    // An administrator's lock holds (the printer's DEVMODE it leaves is
    // still handed out unsound).
    {"locked-copies", "library printing/Copies=3 locked", {kStoredDevMode}},

    // ---- Faults found beyond the list ----
    {"compact-codec-sheet-copies", "codec 1; doc basics.copies 3 ok", {kCompactCodec}},
    {"compact-codec-installed-options", "codec 1; library physical/EnvFeeder=Installed", {kCompactCodec}},
    {"auto-select-refused", "app source=7", {kAutoSelect}},
    {"auto-select-default-with-input-tray", "device configure.input-accessory #3 ok", {kAutoSelect}},
    {"converted-collation-without-plurex", "device configure.plurex off ok", {kCollationPolicy}},
    {"duplex-without-duplex-unit", "device configure.duplex-unit off ok; app duplex=2", {kDuplexUnit}},
    {"paper-not-of-assigned-forms", "new; device forms.paper-4 #2 ok; app res=#3", {kAssignedPapers}},
    {"form-source-not-taken", "device forms.paper-0 #9 ok", {kFormSource}},
    {"own-resolution-unchecked", "private 324=0", {kOwnSettings}},
    {"duplex-of-a-custom-size", "app duplex=2; app papersize=256; look", {kCustomSize, kOutputBins}},
    {"tray-of-a-custom-size", "app papersize=256 source=3; look", {kCustomSize, kOutputBins, kStoredDevMode}},
    {"library-card-stock", "library printing/MediaType=CARDSTOCK", {}},
    {"print-document-on-turned-page", "doc basics.rotate on ok; doc effects.print-document-on off ok", {}},
    {"auto-select-with-wrong-duplex", "app source=7 duplex=-1", {kAutoSelect}},
    {"damaged-settings-lose-the-resolution", "store stream 38139; app res=#19", {kStoredDevMode}},
};

TEST(FixedRows, EachShowsItsMarksAndNothingElse) {
  SettingsJudge judge;
  for (const FixedRow& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + ": " + row.sequence);
    SettingsSequence sequence;
    std::string why;
    ASSERT_TRUE(SettingsSequence::Parse(row.sequence, &sequence, &why)) << why;
    const SettingsVerdict verdict = judge.Judge(sequence);
    ASSERT_EQ(verdict.error, "");
    std::set<std::string> shown;
    for (const SettingsFinding& f : verdict.findings) {
      const SettingsKnownFault* fault = ExplainingFault(f);
      const bool marked = fault != nullptr && std::find(row.marks.begin(), row.marks.end(), fault->name) != row.marks.end();
      EXPECT_TRUE(marked) << f.Text() << (fault != nullptr ? " (known: " + fault->name + ", not a mark of the row)" : "");
      if (marked) shown.insert(fault->name);
    }
    for (const std::string& mark : row.marks)
      EXPECT_EQ(shown.count(mark), 1u) << "the mark " << mark << " no longer shows: take it off once its mend is in";
  }
}

// Every mark names a known fault.
TEST(FixedRows, MarksNameKnownFaults) {
  std::set<std::string> names;
  for (const SettingsKnownFault& fault : SettingsKnownFaults()) names.insert(fault.name);
  for (const FixedRow& row : kRows)
    for (const std::string& mark : row.marks) EXPECT_EQ(names.count(mark), 1u) << row.name << ": " << mark;
}

}  // namespace fixed_rows
}  // namespace
