// The settings judge's fixed rows: sequences it found failing, shrunk, each
// marked with the known faults it shows (support/settingsjudge/SettingsKnownFaults.h),
// and sequences that must find nothing. A marked row must still show each
// of its faults (a mark that no longer shows is reported, to be taken off
// once the fault is mended) and nothing else; an unmarked row must find
// nothing. Every build runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/settingsjudge/SettingsJudge.h"
#include "support/settingsjudge/SettingsKnownFaults.h"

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
// guard the mend.

const FixedRow kRows[] = {
    // ---- What must find nothing ----
    {"offered-tray", "app source=6", {}},
    {"offered-choices", "app copies=3 orientation=2 duplex=3 collate=1", {}},
    {"offered-resolution-printed", "app res=#1 copies=2; print", {}},
    {"copies-on-the-sheet", "doc basics.copies 3 ok; print", {}},
    {"booklet-printed", "doc finishing.booklet #9 ok; print", {}},
    // The print side reads the Finishing page's list of booklets from the
    // same resources: a right-bound or Legal booklet is printed, and kept
    // when the DEVMODE comes in the layout of before an upgrade.
    {"right-bound-booklet-printed", "doc finishing.booklet #2 ok; print", {}},
    {"legal-booklet-printed", "doc finishing.booklet #3 ok; print", {}},
    {"legal-booklet-over-an-upgrade-from-the-framing", "codec 1; doc finishing.booklet #3 ok; upgrade from=framing", {}},
    {"resolution-of-its-own", "app res=#1 yres=600", {}},
    {"cancelled-sheet", "doc finishing.duplex off cancel", {}},
    {"envelope-feeder-installed", "device configure.envelope-feeder on ok; app source=5", {}},
    {"library-options", "library physical/EnvFeeder=Installed; library printing/Orientation=Landscape", {}},
    {"watermark-in-the-code-page", "doc watermark.new Entwürfe ok", {}},

    // ---- The faults found ----
    // The Plurex unit taken away: DC_COLLATE no longer offers collation,
    // an application's is not held, and the printer's DEVMODE converted
    // again gains no DM_COLLATE (the conversion follows the installed unit).
    {"collation-offered-without-plurex", "device configure.plurex off ok; app collate=1", {}},
    // Output bins are not offered as sources, and one asked for as a source
    // is replaced, not held.
    {"output-bin-as-source", "app source=16682", {}},
    {"mailbox-as-source", "app source=16688", {}},
    {"output-bins-without-accessory", "device configure.output-accessory #0 ok; look", {}},
    // Trays neither installed nor offered are replaced, not printed.
    {"tray-4-not-installed", "app source=13", {}},
    {"envelope-feeder-not-installed", "app source=5", {}},
    {"lower-tray-taken", "app source=2", {}},
    // The configuration library's features, found where the module keeps
    // them, take effect and are written back.
    {"library-truetype-as-bitmaps", "library printing/TTAsBitmapSetting=TTModeBitmap", {}},
    {"library-ignore-collation", "library printing/IgnoreCollationChoice=ON", {}},
    {"library-different-first-page",
     "library printing/UseDiffFirstPageChoice=DifferentFirstPage; "
     "library printing/UseDiffFirstPageChoice/MediaTypeRest=LETTERHEAD; "
     "library printing/UseDiffFirstPageChoice/BackCoverChoice=UseFirstPage",
     {}},
    // The printer's stored DEVMODE, damaged, is mended before it is handed
    // out; a DEVMODE written over a longer one keeps no stale bytes.
    {"stored-icm-intent", "store field 16", {}},
    {"stored-junk-past-settings", "store junk-settings 1", {}},
    {"stored-junk-past-form-name", "store junk-name 3", {}},
    {"stored-field-bit-clear", "store clear-field 2", {}},
    {"compact-stored-stream-resolution", "codec 1; store stream 129", {}},
    {"compact-codec-application", "codec 1; app copies=7 papersize=#1", {}},
    {"stale-bytes-of-a-longer-devmode", "doc quality.vector on ok; doc finishing.two-staples on ok", {}},
    // Names typed outside the code page: kept, or refused with a message,
    // never lost without a word.
    {"watermark-in-cyrillic", "doc watermark.new Секретно ok", {}},
    {"quick-set-in-cyrillic", "doc finishing.quick-set-name \"Карта 1\" ok", {}},
    {"quick-set-in-chinese", "doc finishing.quick-set-name 名片 ok", {}},
    {"custom-paper-in-cyrillic", "doc paper.custom-name \"Карта 1\" ok", {}},
    // An administrator's lock holds.
    {"locked-copies", "library printing/Copies=3 locked", {}},

    // ---- Faults found beyond the first list ----
    {"compact-codec-sheet-copies", "codec 1; doc basics.copies 3 ok", {}},
    {"compact-codec-installed-options", "codec 1; library physical/EnvFeeder=Installed", {}},
    {"auto-select-refused", "app source=7", {}},
    {"auto-select-default-with-input-tray", "device configure.input-accessory #3 ok", {}},
    {"converted-collation-without-plurex", "device configure.plurex off ok", {}},
    {"duplex-without-duplex-unit", "device configure.duplex-unit off ok; app duplex=2", {}},
    {"paper-not-of-assigned-forms", "new; device forms.paper-4 #2 ok; app res=#3", {}},
    {"form-source-not-taken", "device forms.paper-0 #9 ok", {}},
    {"auto-select-with-forms-assigned", "device forms.paper-0 #9 ok; doc basics.copies 2 ok", {}},
    {"form-source-of-the-compact-codec", "codec 1; device forms.paper-1 #7 ok; new; look", {}},
    {"own-resolution-unchecked", "private 324=0", {}},
    {"duplex-of-a-custom-size", "app duplex=2; app papersize=256; look", {}},
    {"tray-of-a-custom-size", "app papersize=256 source=3; look", {}},
    // Tray 2 takes no custom size: the Paper page's rule moves it to Tray 1,
    // and so does every DEVMODE handed out.
    {"custom-size-in-tray-2", "app papersize=256 source=1; look", {}},
    // A paper of the driver's own settings that cannot be duplexed: the
    // DEVMODE prints one side, as the Finishing page shows.
    {"duplex-of-a-private-paper", "doc finishing.duplex on ok; private 260=62; look", {}},
    // The same rules for the other trays that take no custom size and the
    // other papers that cannot be printed on both sides.
    {"custom-size-in-envelope-feeder", "device configure.envelope-feeder on ok; app papersize=256 source=5; look", {}},
    {"custom-size-in-tray-4", "device configure.input-accessory #1 ok; app papersize=256 source=13; look", {}},
    {"duplex-of-a-private-envelope", "doc finishing.duplex on ok; private 260=9; look", {}},
    {"duplex-of-a-private-postcard", "doc finishing.duplex on ok; private 260=41; look", {}},
    // An application's custom size of 4 x 6 inches, too small to be
    // printed on both sides.
    {"duplex-of-a-small-custom-size", "app papersize=256 paperwidth=1016 paperlength=1524 duplex=2; look", {}},
    // The jobs of the three languages follow the DEVMODE the rules left.
    {"custom-size-in-tray-2-printed", "app papersize=256 source=1; print", {}},
    {"duplex-of-a-private-paper-printed", "doc finishing.duplex on ok; private 260=62; print", {}},
    // With forms assigned to trays the custom size, which no tray holds, is
    // neither offered nor kept, as the Paper page keeps it out.
    {"custom-size-not-in-a-tray", "device forms.paper-3 #5 ok; app papersize=256; look", {}},
    {"library-card-stock", "library printing/MediaType=CARDSTOCK", {}},
    {"print-document-on-turned-page", "doc basics.rotate on ok; doc effects.print-document-on off ok", {}},
    {"auto-select-with-wrong-duplex", "app source=7 duplex=-1", {}},
    {"custom-size-with-forms-assigned", "device forms.paper-3 #5 ok; app copies=2; app papersize=256", {}},
    {"form-fields-gain-the-paper-size", "device configure.envelope-feeder on ok; device forms.type-3 #1 ok", {}},
    {"compact-codec-forms-replace-the-tray", "codec 1; device forms.type-4 #7 ok; app source=6", {}},
    // A conversion run again with forms assigned, the compact codec and a
    // private setting written keeps the form source.
    {"compact-codec-form-source-converted", "codec 1; device forms.type-2 #6 ok; private 270=343; app via=convert copies=2", {}},
    // A quick set saved while forms are assigned to trays is listed again.
    {"quick-set-saved-with-forms-assigned", "device forms.type-1 #5 ok; doc finishing.quick-set-name Flyer ok", {}},
    // A custom paper saved while forms are assigned to trays, which no tray
    // holds, is refused with a word when the dialog closes on it.
    {"custom-width-saved-with-forms-assigned", "device forms.paper-4 #5 ok; doc paper.custom-width 215.9 ok", {}},
    {"custom-height-saved-with-forms-assigned", "device forms.type-4 #5 ok; doc paper.custom-height 100 ok", {}},
    {"paper-not-offered-accepted", "app papersize=11", {}},
    {"ledger-not-offered-accepted", "app papersize=4", {}},
    // The printer's DEVMODE is taken, repaired and stored against the units
    // installed (here by the configuration library), not the model's.
    {"printer-collation-after-a-cancelled-sheet", "library physical/CollationUnit=FALSE; device configure.plurex off cancel", {}},
    // A damaged printer DEVMODE falls back to the defaults, but keeps the
    // units the printer has installed.
    {"damaged-devmode-keeps-installed-units", "library physical/DeviceIsPlurex=NotInstalled; store version 28641", {}},
    {"no-collation-asked-without-plurex", "library physical/DeviceIsPlurex=NotInstalled; app collate=0", {}},
    {"damaged-settings-lose-the-resolution", "store stream 38139; app res=#19", {}},
    {"damaged-settings-sheets-not-open", "store stream 38139; look", {}},
    // A damaged flag of the settings root (16777217) is read and written
    // as it is, but not taken back so by a conversion: the printer's
    // DEVMODE falls back to the defaults instead of being handed out.
    {"damaged-flag-not-taken-back", "store stream 300935", {}},
    // The printer's stored DEVMODE that lost a word the
    // driver puts back (its version, its private size) is stored mended by
    // the take, so that a cancelled device sheet leaves no unsound copy.
    {"damaged-version-then-device-sheet", "store version 16758; device configure.hard-disk off cancel", {}},
    {"damaged-length-then-device-sheet", "store length 45904; device forms.type-2 #3 cancel", {}},
    // A private resolution the printer does not list is named by the
    // DEVMODE, refused and replaced, and the job prints.
    {"private-resolution-zero-printed", "private #186=0; print", {}},
    // The driver's own settings out of the values they may hold take the
    // driver's default, as the sheets, DevQueryPrintEx and the job read it:
    // no stapling for a stapler choice of -1, the watermark on every page
    // for a first-page choice of 32767.
    {"stapler-choice-out-of-its-values-printed", "private 278=-1; print", {}},
    {"watermark-pages-out-of-their-values-printed", "private 382=32767; look; print", {}},
    // With no watermark selected (the "Draft" line gone after its text was
    // changed, and a DEVMODE that selects none) the Watermark Details
    // dialog's font, size and angle are greyed, not set and then dropped.
    {"watermark-horizontal-after-paper-188", "doc watermark.text Flyer ok; app size=188; doc watermark.horizontal on ok", {}},
    {"watermark-size-with-none-selected", "doc watermark.text Flyer ok; new; doc watermark.size 50 ok", {}},
    {"watermark-angle-with-none-selected", "doc watermark.text Flyer ok; new; doc watermark.angle on ok", {}},
    {"watermark-font-with-none-selected", "doc watermark.text Flyer ok; new; doc watermark.font #2 ok", {}},
    // The envelope feeder, which takes none of the sample's papers, gives way
    // to Tray 1 in the DEVMODE as on the Paper page (the paper rules).
    {"envelope-feeder-gives-way-to-tray-1", "library physical/EnvFeeder=Installed; app source=#4; look", {}},
    // A paper the printer does not have, in the driver's own settings, is
    // replaced by the default paper in every DEVMODE handed out: the
    // Effects page no longer turns "Print Document On" on for it each time
    // it opens, over the user's choice.
    {"unknown-private-paper-gives-way-to-the-default", "private 260=300; doc effects.print-document-on off ok", {}},
    // A DEVMODE handed out before the duplex unit was
    // taken away still asks for two-sided printing: the driver, the sheets
    // and the job take it as one-sided, and DevQueryPrintEx holds it with
    // the duplex unit's reason.
    {"booklet-of-a-devmode-of-before-printed", "doc finishing.booklet #4 ok; device configure.duplex-unit off ok; print", {}},
    // The same on the sheets, and for the other installable options a
    // DEVMODE of before may ask for: collation after the Plurex unit, a tray
    // after the input accessory is taken away (each held by DevQueryPrintEx
    // with its reason).
    {"duplex-of-a-devmode-of-before", "doc finishing.duplex on ok; device configure.duplex-unit off ok; look", {}},
    {"collation-of-a-devmode-of-before", "app collate=1 copies=2; device configure.plurex off ok; look; print", {}},
    {"tray-of-a-devmode-of-before",
     "device configure.input-accessory #1 ok; app source=13; device configure.input-accessory #0 ok; look; print", {}},
    {"unknown-private-paper-printed", "private 260=300; look; print", {}},
    // Stapling, which no public field names, after the output accessory is
    // taken away: no DEVMODE and no job asks a printer without a stapler
    // to staple.
    {"stapling-of-a-devmode-of-before", "doc finishing.staple on ok; device configure.output-accessory #0 ok; print", {}},
    {"stapling-taken-again-without-stapler",
     "doc finishing.staple on ok; device configure.output-accessory #0 ok; app copies=2; print", {}},
    // after a damaged store the DEVMODE selects no
    // watermark, and the Watermark Details' angle, greyed with none
    // selected, is no longer set and dropped.
    {"watermark-angle-after-damaged-store",
     "doc watermark.text \"Menu A5\" ok; store length 81251; doc watermark.angle-arrows - ok", {}},
    // the configuration library's CollationUnit=FALSE
    // read at set-up, the Plurex unit then installed on the device sheet;
    // the driver's defaults after a damaged store were updated from the
    // library over the installed unit, and left DM_COLLATE out. The units
    // the device sheet last set hold, for any damage and either way round.
    {"library-collation-under-plurex-damaged-length", "library physical/CollationUnit=FALSE; device configure.plurex on ok; store length 72829", {}},
    {"library-collation-under-plurex-damaged-version",
     "library physical/DeviceIsPlurex=NotInstalled; device configure.plurex on ok; store version 28641", {}},
    {"library-collation-over-plurex-taken-away",
     "library physical/CollationUnit=TRUE; device configure.plurex off ok; store length 72829; app collate=1", {}},
    {"library-feeder-under-installed-feeder",
     "library physical/EnvFeeder=NotInstalled; device configure.envelope-feeder on ok; store length 72829; app source=5", {}},
    // with forms assigned to trays and "Print Document
    // On" a paper a tray holds, a custom size typed was taken by the Paper
    // page (the printed paper is one a tray holds) and replaced in silence
    // by the paper assigned first when the DEVMODE was written. The
    // document's own size must be one a tray holds too (DC_PAPERS,
    // DevQueryPrintEx and every DEVMODE hold to the papers assigned): it is
    // refused with a word, as without "Print Document On"; width as height,
    // another target as Letter.
    {"custom-height-with-fit-and-forms",
     "device forms.type-3 #1 ok; doc effects.print-document-on-paper #8 ok; doc paper.custom-height 100 ok", {}},
    {"custom-width-with-fit-and-forms",
     "device forms.type-3 #1 ok; doc effects.print-document-on-paper #8 ok; doc paper.custom-width 150 ok; print", {}},
    {"custom-height-with-fit-to-a-form-paper",
     "device forms.paper-3 #5 ok; doc effects.print-document-on-paper #5 ok; doc paper.custom-height 250 ok; print", {}},
    // The fit taken away again after the refusal: nothing lost.
    {"custom-size-with-fit-then-fit-off",
     "device forms.type-3 #1 ok; doc effects.print-document-on-paper #8 ok; doc paper.custom-height 100 ok; "
     "doc effects.print-document-on off ok", {}},
    // an application's "no collation" taken again
    // after the Plurex unit was taken away is left out of the DEVMODE,
    // which the driver reads as no collation: nothing changed (the judge's
    // reading, not a fault).
    {"copies-after-plurex-off", "app copies=25; device configure.plurex off ok; look", {}},
    {"icm-method-after-plurex-off-printed", "app icmmethod=3; device configure.plurex off ok; print", {}},
    {"no-collation-asked-after-plurex-off", "app collate=0; device configure.plurex off ok; print", {}},
    // ---- What an application meets after the device sheet, the module not
    // loaded again, and what the jobs carry ----
    // Two-sided printing, a booklet, stapling to a bin, chosen and the
    // option taken away: the application's DEVMODE taken again agrees
    // between the two exports and holds only what is offered.
    {"duplex-after-the-duplex-unit-is-taken-away", "doc finishing.duplex on ok; device configure.duplex-unit off ok",
     {}},
    {"booklet-after-the-duplex-unit-is-taken-away", "doc finishing.booklet #1 ok; device configure.duplex-unit off ok",
     {}},
    {"stapling-after-the-accessory-is-taken-away", "doc finishing.staple on ok; device configure.output-accessory #2 ok",
     {}},
    // The job after the module is loaded again: the sheets' choices, not
    // the settings of before.
    {"booklet-printed-after-the-duplex-unit-is-taken-away",
     "doc finishing.booklet #1 ok; device configure.duplex-unit off ok; reload; print", {}},
    {"mailbox-printed-after-the-accessory-is-taken-away",
     "doc destination.bin #4 ok; device configure.output-accessory #2 ok; reload; print", {}},
    // A booklet in the settings without two-sided printing (the driver's
    // own settings, the configuration library, which sets no two-sided
    // printing with it): taken back as the Finishing page shows it, "Off";
    // the job prints one page a side, one-sided, on the document's paper.
    {"private-booklet-without-duplex", "private 279=2; print", {}},
    {"library-booklet-without-duplex", "library printing/BookletPrintingChoice=LeftEdge", {}},
    // A booklet beside a choice the Finishing page's booklet rule weighs
    // against it (the scale, stapling, another paper printed on), written
    // into the driver's own settings: taken back as the page shows it,
    // "Off", and the job prints one page a side, upright, two-sided.
    {"private-booklet-scaled", "doc finishing.booklet #1 ok; private 269=50; print", {}},
    {"private-booklet-stapled", "doc finishing.booklet #1 ok; private 278=1; print", {}},
    {"private-booklet-printed-on-another-paper", "doc finishing.booklet #1 ok; private 270=1; print", {}},
    {"library-booklet-without-duplex-on-the-documents-paper",
     "library printing/BookletPrintingChoice=RightEdge; app version=0x00000400; device configure.job-retention on ok; "
     "device forms.paper-4 #205014 ok",
     {}},
    // A booklet the Finishing page does not list for the document's paper
    // (the right-bound Legal booklet without the large papers; a Letter
    // booklet on A4, by the driver's own settings, the application's paper
    // or the forms assigned to trays): turned off as the page turns it
    // off, two-sided printing kept along the long edge; the job prints one
    // page a side on the document's paper.
    {"booklet-not-listed-for-the-paper-in-the-private-area", "doc finishing.booklet #623099 ok; private 279=2; print", {}},
    {"booklet-not-listed-for-a-private-paper", "doc finishing.booklet #2 ok; private 260=23; look; print", {}},
    {"booklet-not-listed-for-the-applications-paper", "doc finishing.booklet #1 ok; app papersize=9; look; print", {}},
    {"booklet-not-listed-after-forms-change-the-paper", "doc finishing.booklet #1 ok; device forms.paper-3 #520259 ok", {}},
    // The mailbox's bin chosen, then a paper its bins do not take (an
    // application's custom size): the Destination page's rule sends the job
    // to the top bin, and so does every DEVMODE and the job, after the
    // device sheet too.
    {"accessory-bin-of-a-custom-size", "doc destination.bin #4 ok; app papersize=256; look; print", {}},
    {"accessory-bin-of-a-custom-size-after-the-device-sheet",
     "doc destination.picture-bin - ok; app papersize=256; app collate=1; device configure.input-accessory #437461 ok", {}},
    // A form not offered, named alone in a shorter DEVMODE of the layout
    // that has the form name: refused as in a full one.
    {"form-not-offered-named-alone-in-a-shorter-devmode", "app formname=Ledger form=alone size=188", {}},
    {"form-offered-named-alone-in-a-shorter-devmode", "app formname=A4 form=alone size=188; print", {}},
    // A custom size given by number, width and length beside a form name
    // no form has: refused for the name, which is not the size's fault.
    {"custom-size-beside-a-form-name-no-form-has",
     "app papersize=256 paperwidth=1500 paperlength=2500 \"formname=No Such Form\"", {}},
    // A DEVMODE whose size ends within dmFormName names no form.
    {"form-name-cut-by-the-devmode-size", "app formname=A4 form=alone size=156", {}},
    // A form named alone in a DEVMODE of a later layout than the driver's.
    {"form-named-alone-in-a-later-layout", "app formname=A4 form=alone version=0x00000500", {}},
    // Stapling, then the forms assigned to trays leave only a paper the
    // stapler does not staple: stapling goes and the top bin takes the
    // stapler's, on the Finishing and Destination pages and in the job.
    {"stapling-after-forms-change-the-paper", "doc finishing.staple on ok; device forms.paper-2 #536918 ok; print", {}},
    // "Print Document On" a paper the forms assigned next leave no tray
    // for: the DEVMODE and the job alike give way to the paper assigned.
    {"printed-paper-after-forms-are-assigned",
     "doc effects.print-document-on-paper #486720 ok; device forms.paper-1 #196483 ok; print", {}},
    {"type-printed-after-forms-are-assigned", "doc paper.type #4 ok; device forms.paper-3 #9 ok; reload; print", {}},
    // A paper named by its form name alone, as NT applications choose
    // papers: one the printer offers prints on it, one it does not is
    // refused.
    {"form-name-alone-offered", "app formname=A4 form=alone; print", {}},
    {"form-name-alone-not-offered", "app formname=Ledger form=alone", {}},
    // The custom size by the name DC_PAPERNAMES gives it, with its number
    // or alone: taken and printed as the custom size; not offered (no tray
    // holds it while forms are assigned), refused.
    {"custom-size-by-its-form-name", "app papersize=256; app \"formname=Custom Size\"", {}},
    {"custom-size-by-its-form-name-alone-printed",
     "app papersize=256 paperwidth=1500 paperlength=2500; app \"formname=Custom Size\" form=alone; look; print", {}},
    {"custom-size-by-its-form-name-under-forms",
     "device forms.paper-3 #5 ok; app \"formname=Custom Size\" form=alone", {}},
    // Short output buffers, DM_UPDATE and custom sizes at the extents.
    {"conversion-into-short-buffers", "app via=convert-short copies=2", {}},
    {"update-of-the-application", "app via=update copies=3; look", {}},
    {"custom-size-outside-the-extents", "app papersize=256 paperwidth=9000 paperlength=2500; app papersize=256 paperwidth=10 paperlength=10", {}},
    {"letter-sized-custom-size-and-the-extents", "app papersize=256 paperwidth=2159 paperlength=2794", {}},
    {"landscape-custom-size-and-the-extents", "app orientation=2; app papersize=256 paperwidth=2159 paperlength=2794",
     {}},
    {"conversion-of-an-earlier-version-into-short-buffers", "app via=convert-short version=0x00000300", {}},
    {"custom-size-within-the-extents-printed", "app papersize=256 paperwidth=1500 paperlength=2500; print", {}},
    // The configuration library's features where the user meets them: the
    // installed accessories on the Configure page (and stapling only with
    // a stapler), the output bin on the Destination page, pages per sheet on
    // the Finishing page; option texts the handlers do not list install
    // nothing.
    {"library-without-output-accessory", "library physical/AccessoryOutputBins=NotInstalled", {}},
    {"library-output-accessory-in-other-letters", "library physical/AccessoryOutputBins=k5203", {}},
    {"library-mailbox-with-stapler", "library physical/AccessoryOutputBins=K5203; print", {}},
    {"library-input-accessory", "library physical/OptionalPaperSources=K5201; app source=13; print", {}},
    {"library-without-input-accessory", "library physical/OptionalPaperSources=None; look", {}},
    {"library-input-accessory-unlisted", "library physical/OptionalPaperSources=Unlisted; look", {}},
    // The library's "Left" is the printer's own second bin, offered while no
    // output accessory is installed; the installed mailbox's bins take its
    // place, and then the Destination page, every DEVMODE, the job and the
    // write-back give the top bin.
    {"library-left-bin-without-accessory",
     "library physical/AccessoryOutputBins=NotInstalled; library printing/OutputBin=Left; print", {}},
    {"library-left-bin-under-the-accessory", "library printing/OutputBin=Left; print", {}},
    // Beside an accessory text no accessory has, which the Configure page
    // shows as none chosen, the top bin too.
    {"library-left-bin-beside-an-unknown-accessory",
     "library printing/OutputBin=Left; library physical/AccessoryOutputBins=Unlisted; print", {}},
    {"library-four-pages-a-sheet",
     "library printing/NUpChoice=FourUp; library printing/NUpChoice/NUpBordersChoice=PrintBorders; "
     "library printing/NUpChoice/NUpPageOrderChoice=DownThenLeft; print", {}},
    // Printers' names of other scripts, beyond the basic plane and longer
    // than dmDeviceName holds, through every step that names the printer.
    {"printer-of-a-cyrillic-name", "printer \"Принтер у входа\"; app copies=2; look; print", {}},
    {"printer-name-longer-than-the-device-name",
     "printer \"Imprimante de l’accueil — deuxième étage nord\"; doc basics.copies 3 ok; reload; print", {}},
    {"printer-name-of-32-characters", "printer \"Laser printer on floor two A--32\"; app copies=2; reload; look", {}},
    // The application's DEVMODE handed to a second printer with other
    // installed options: what it cannot do is dropped and refused with the
    // choice's reason, the rest kept, shown and printed.
    {"handed-to-a-printer-without-duplex-unit-and-plurex",
     "other \"Back Office\" configure.duplex-unit=off configure.plurex=off; app duplex=2 collate=1 copies=2; hand", {}},
    {"handed-to-a-printer-without-the-accessories",
     "other \"Back Office\" configure.input-accessory=#0 configure.output-accessory=#0; "
     "device configure.input-accessory #1 ok; app source=13; doc finishing.staple on ok; hand", {}},
    {"handed-booklet-between-printers-of-other-scripts",
     "printer \"Drucker 🖨 Empfang\"; other 前台打印机 configure.duplex-unit=off; doc finishing.booklet #1 ok; hand; look", {}},
    // A driver upgrade over what the earlier driver stored: the printer's
    // DEVMODE in the framing's layout (zlib or LZW), the groups in the
    // portable form; nothing of the printer's or the application's is lost.
    {"upgrade-from-the-framing-layout", "codec 1; doc finishing.staple on ok; upgrade from=framing groups=portable; print", {}},
    {"upgrade-from-the-lzw-layout", "doc effects.watermarks #3 ok; upgrade from=lzw groups=portable; look", {}},
    // A damaged entry of the printer's stored settings (a setting's id no
    // feature has) read otherwise in the framing and LZW-packed.
    {"damaged-entry-read-otherwise-by-layout", "store stream 38068; upgrade from=lzw",
     {"damaged-entry-read-otherwise-by-layout"}},
    {"damaged-entries-read-otherwise-by-layout", "store stream 61957; upgrade from=lzw",
     {"damaged-entry-read-otherwise-by-layout"}},
    // The custom size the settings keep while another paper is chosen is
    // the one DC_PAPERSIZE gives for the custom paper: a side of 0 in the
    // driver's own settings is held to the printer's limits.
    {"custom-length-of-0-kept-aside", "private 1261=0; look", {}},
    {"custom-width-of-0-kept-aside", "private 1260=0; look", {}},
    // A mailbox bin that does not take the paper chosen after it gives way
    // to the top bin in the DEVMODE and the job, as on the Destination page.
    {"mailbox-bin-without-its-paper", "doc destination.bin #3 ok; app papersize=256; print", {}},
    {"picture-bin-without-its-paper", "doc destination.picture-bin - ok; app papersize=256; print", {}},
    // A watermark named with "no pages" in the driver's own settings: no
    // watermark is chosen, and the Effects page shows none, as the job.
    {"watermark-named-with-no-pages", "doc watermark.size-arrows - ok; private 382=2; print", {}},
    // The library's paper, tray, watermark, printing on another paper and
    // installed options on the pages that show them, and in the job; a
    // library changed (or installed) after the set-up, the printer set up
    // again.
    {"library-paper-and-tray", "library printing/PaperSize=LEGAL; library printing/InputBin=Tray3; print", {}},
    {"library-watermark", "library printing/Watermarks=Confidential; print", {}},
    {"library-print-on-another-paper",
     "library printing/FitToOtherSizeChoice=FitToOtherSize; library printing/FitToOtherSizeChoice/TargetSizeChoice=A4", {}},
    {"library-installed-options-on-the-configure-page",
     "library physical/DuplexUnit=NotInstalled; library physical/PrinterHardDisk=Installed; "
     "library physical/JobRetention=Enabled; library physical/DeviceIsPlurex=NotInstalled", {}},
    {"library-of-a-printer-of-a-long-name",
     "printer \"Imprimante de l’accueil — deuxième étage nord\"; library printing/MediaType=LETTERHEAD; "
     "library printing/Copies=25", {}},
    // Job retention, which no page shows, in the job's PJL: held on the
    // hard disk; without it the sheets' rules take it back, and the job
    // holds nothing.
    {"library-proof-and-hold",
     "library physical/PrinterHardDisk=Installed; library printing/JobRetentionModeChoice=ProofNHold", {}},
    {"library-proof-and-hold-without-disk", "library printing/JobRetentionModeChoice=ProofNHold", {}},
    {"library-quick-copy-without-disk",
     "library physical/PrinterHardDisk=NotInstalled; library printing/JobRetentionModeChoice=QuickCopy", {}},
    // The compact codec and a watermark of the library, which leaves its
    // look in the job's watermark selection: the printer's DEVMODE after
    // the set-up converts to itself.
    {"library-watermark-compact-codec", "codec 1; library printing/Watermarks=Draft", {}},
    {"library-watermark-changed-compact-codec", "codec 1; relibrary printing/Watermarks=None", {}},
    // A DEVMODE of the 0x0300 layout names no form: its form name alone
    // chooses nothing.
    {"form-name-of-an-earlier-layout", "app formname=A4 form=alone version=0x00000300", {}},
    // "Print Document On", then forms assigned: the job prints the paper
    // the DEVMODE and the pages show.
    {"fit-printed-after-forms-are-assigned",
     "doc effects.print-document-on on ok; doc watermark.style #45670 ok; device forms.paper-4 #48715 ok", {}},
    // A watermark of another source in the driver's own settings: shown on
    // the Effects page and printed, as the document's own.
    {"watermark-of-another-source", "doc watermark.angle on ok; private 381=3; print", {}},
    // Collation ignored without the collation unit: the More dialog shows
    // it off.
    {"library-ignore-collation-without-collation-unit",
     "library physical/CollationUnit=FALSE; library printing/IgnoreCollationChoice=ON", {}},
    {"library-changed-after-set-up", "library printing/Copies=3; app copies=2; relibrary printing/PaperSize=LEGAL locked; look", {}},
    {"library-installed-after-set-up", "relibrary physical/DuplexUnit=NotInstalled; doc finishing.duplex on ok; print", {}},
    // The library changed after forms were assigned to trays: the set-up
    // again keeps the forms-to-trays rule. A media type no tray holds with
    // the job's paper gives way to "Auto Select" (an unspecified type too),
    // one a tray holds with it stays; "Print Document On" a paper no tray
    // holds is turned off and the job takes the assigned paper.
    {"library-media-no-tray-holds-after-forms", "library printing/MediaType=LABELS; device forms.paper-1 #555725 ok; "
     "relibrary printing/UseDiffFirstPageChoice=DifferentFirstPage", {}},
    {"library-media-of-a-type-only-assignment", "library printing/MediaType=CARDSTOCK_GP; device forms.type-2 #7 ok; "
     "relibrary printing/UseDiffFirstPageChoice=DifferentFirstPage", {}},
    {"library-media-a-tray-holds-after-forms", "library printing/MediaType=CARDSTOCK_GP; device forms.paper-1 #555725 ok; "
     "device forms.type-1 #8 ok; relibrary printing/Sparetone=FALSE; look", {}},
    {"library-media-named-after-forms-a-tray-holds",
     "device forms.paper-1 #555725 ok; device forms.type-1 #8 ok; relibrary printing/MediaType=CARDSTOCK_GP", {}},
    {"library-fit-to-a-paper-no-tray-holds", "library printing/FitToOtherSizeChoice=FitToOtherSize; device forms.paper-1 #255722 ok; "
     "relibrary printing/Sparetone=FALSE; look", {}},
    {"library-fit-to-a-paper-a-tray-holds", "library printing/FitToOtherSizeChoice=FitToOtherSize; device forms.paper-1 #555725 ok; "
     "relibrary printing/Sparetone=FALSE", {}},
    // A booklet is printed one page a sheet: the library's pages per sheet
    // beside it is not taken, whichever of the two came first.
    {"library-pages-per-sheet-beside-a-booklet", "library printing/BookletPrintingChoice=RightEdge; relibrary printing/NUpChoice=TwoUp", {}},
    {"library-booklet-beside-pages-per-sheet", "library printing/NUpChoice=TwoUp; relibrary printing/BookletPrintingChoice=RightEdge", {}},
    {"library-pages-per-sheet-after-the-booklet-is-off",
     "library printing/BookletPrintingChoice=RightEdge; relibrary printing/NUpChoice=FourUp; "
     "relibrary printing/BookletPrintingChoice=OFF", {}},
    // What every job carries, read from its bytes, as the sheets show it.
    {"job-of-the-sheets-choices",
     "doc paper.type #7 ok; doc destination.bin #0 ok; doc effects.watermarks #3 ok; doc finishing.staple on ok; "
     "app copies=3 collate=1 orientation=2 res=#0 papersize=#2; print", {}},
    {"job-of-a-booklet", "doc finishing.booklet #1 ok; print", {}},
    {"job-of-two-pages-a-sheet", "doc finishing.pages-per-sheet 2 ok; print", {}},
    {"job-turned-over", "app orientation=2; doc basics.rotate on ok; print", {}},
    {"job-of-a-watermark-typed", "doc watermark.new \"Menu A5\" ok; print", {}},
    // A sheet printed two-sided back to front (the letterhead filter asks
    // for it, and so may the library's page order) sends the blank back of
    // a one-page document first; the watermark is on the page, which
    // follows, and so it is behind a booklet's blank padding sides.
    {"watermark-of-a-two-sided-job-back-to-front",
     "library printing/Watermarks=Draft; library printing/PageOrder=BackToFront; doc finishing.duplex on ok; print", {}},
    {"watermark-of-a-letterhead-job-back-to-front",
     "library printing/Watermarks=Draft; library printing/PageOrder=BackToFront; doc finishing.duplex on ok; "
     "device forms.type-1 #649973 ok", {}},
    {"watermark-of-a-booklet-back-to-front",
     "library printing/Watermarks=Draft; library printing/PageOrder=BackToFront; doc finishing.booklet #1 ok; print", {}},
    {"job-of-each-tray", "device configure.input-accessory #1 ok; app source=6; print; app source=1; print; app source=3; print; app source=13; print", {}},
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
