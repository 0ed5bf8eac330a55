// The fixed rows of the in-process print judge: small cases, each a fault
// the judge found (or was asked to find) kept as a row that runs on every
// build. A row prints in every language as the judge wants, except where it
// is marked with a known fault (support/pdljudge/PdlKnownFaults.h): there it must
// still show that fault, and a mark whose fault no longer shows is reported,
// so that the mark is taken off once the fault is mended. A finding that
// none of the row's marks explains fails the row.
//
// A case that a generated run reports comes as a row ready to paste
// (support/pdljudge/PdlJudgeReport.h); its text is support/pdljudge/PdlCase.h's. Where
// QV_JUDGE_OUT names a folder, each row's sheets are written under rows/
// there side by side, with its findings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "host/HostFaces.h"
#include "support/shared/Judge.h"
#include "support/shared/JudgeRunSettings.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlJudgeReport.h"
#include "support/pdljudge/PdlKnownFaults.h"
#include "support/shared/PostScriptInterpreter.h"

namespace {

using qvtest::PdlLanguage;
constexpr PdlLanguage kPcl5e = PdlLanguage::kPcl5e;
constexpr PdlLanguage kPclXl = PdlLanguage::kPclXl;
constexpr PdlLanguage kPostScript = PdlLanguage::kPostScript;

// A known fault the row still shows in the languages named.
struct Mark {
  const char* fault;
  std::vector<PdlLanguage> languages;
};

struct FixedRow {
  const char* name;
  const char* text;
  std::vector<Mark> marks;
};

void PrintTo(const FixedRow& row, std::ostream* os) { *os << row.name; }

const FixedRow kRows[] = {
    // ---- Faults to mend ----
    // A plain pen after a pen of a pattern tile: PCL 5e stroked it far
    // darker than its colour, through the tile's screen (SV) still in
    // force (seed 84101's cases 122 and 85, the second with a dashed pen on
    // the next page).
    // A path filled and stroked but not closed: the fill closes each
    // figure, the pen strokes only the segments given (PCL 5e edged the
    // polygon buffer, each figure's closing segment with it): figures of
    // curves, of lines and of both, several in a path, solid and dashed
    // pens with each join and cap, in colour and in grays, and pens and
    // brushes of tiles (in colour two stencils each).
    {"open_paths_filled_and_stroked_in_colour", R"(document 296=0
page letter portrait
curve 600,1000 600,1500 2100,1500 2100,1000 pen=100/000000 brush=A0A0A0
curve 2600,1000 2600,1000 2600,1500 2600,1500 2600,1500 4100,1500 4100,1500 4100,1500 4100,1000 4100,1000 pen=80/C02020 brush=C0C0C0 join=miter/10 cap=flat
curve 600,2500 700,2900 2000,2900 2100,2500 | 2600,2500 2600,2900 3600,2900 3600,2500 pen=60/2040C0 brush=C0C0C0 join=round cap=round
curve 600,4000 600,4000 600,4500 600,4500 1000,4900 1700,4900 2100,4500 2100,4500 2100,4000 2100,4000 pen=60/000000 brush=E0E0E0 dash=200,100 join=bevel cap=square
curve 2600,4000 2600,4500 3400,4500 3400,4000 | 3600,4000 3600,4000 3600,4500 3600,4500 3600,4500 4400,4500 4400,4500 4400,4500 4400,4000 4400,4000 pen=50/000000 brush=FFC000 dash=150,80,40,80@60 join=miter/4 cap=flat
)",
     {}},
    {"open_paths_filled_and_stroked_in_grays", R"(document 296=1
page letter portrait
curve 600,1000 600,1500 2100,1500 2100,1000 pen=100/000000 brush=A0A0A0
curve 2600,1000 2600,1000 2600,1500 2600,1500 2600,1500 4100,1500 4100,1500 4100,1500 4100,1000 4100,1000 pen=80/C02020 brush=C0C0C0 join=miter/10 cap=flat
curve 600,2500 700,2900 2000,2900 2100,2500 | 2600,2500 2600,2900 3600,2900 3600,2500 pen=60/2040C0 brush=C0C0C0 join=round cap=round
curve 600,4000 600,4000 600,4500 600,4500 1000,4900 1700,4900 2100,4500 2100,4500 2100,4000 2100,4000 pen=60/000000 brush=E0E0E0 dash=200,100 join=bevel cap=square
curve 2600,4000 2600,4500 3400,4500 3400,4000 | 3600,4000 3600,4000 3600,4500 3600,4500 3600,4500 4400,4500 4400,4500 4400,4500 4400,4000 4400,4000 pen=50/000000 brush=FFC000 dash=150,80,40,80@60 join=miter/4 cap=flat
)",
     {}},
    {"open_paths_filled_and_stroked_with_tiles_in_colour", R"(document 296=0
page letter portrait
curve 600,1000 600,1500 2100,1500 2100,1000 pen=80/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=C0C0C0
curve 2600,1000 2600,1000 2600,1500 2600,1500 2600,1500 4100,1500 4100,1500 4100,1500 4100,1000 4100,1000 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=tile:8x8:683853444622B264:E0E0E0:A0C0A0:1:1 join=miter/10 cap=flat
curve 600,2500 700,2900 2000,2900 2100,2500 | 2600,2500 2600,2900 3600,2900 3600,2500 pen=60/tile:8x8:7FCBEF5FDDDB5FAE:2040C0:C02020:1:1 brush=E0E0E0 dash=200,100 join=round cap=round
)",
     {}},
    {"open_paths_filled_and_stroked_with_tiles_in_grays", R"(document 296=1
page letter portrait
curve 600,1000 600,1500 2100,1500 2100,1000 pen=80/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=C0C0C0
curve 2600,1000 2600,1000 2600,1500 2600,1500 2600,1500 4100,1500 4100,1500 4100,1500 4100,1000 4100,1000 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=tile:8x8:683853444622B264:E0E0E0:A0C0A0:1:1 join=miter/10 cap=flat
curve 600,2500 700,2900 2000,2900 2100,2500 | 2600,2500 2600,2900 3600,2900 3600,2500 pen=60/tile:8x8:7FCBEF5FDDDB5FAE:2040C0:C02020:1:1 brush=E0E0E0 dash=200,100 join=round cap=round
)",
     {}},
    {"plain_pen_after_tile_pen", R"(document 296=0
page letter portrait
polyline 1254,2047 897,2064 1222,2228 pen=39/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=none
curve 3952,2529 3853,2556 4175,2749 4098,2476 3617,2475 3886,2481 3935,2633 3735,2691 3684,2618 3869,2619 pen=48/808080 brush=none
)",
     {}},
    {"dashed_pen_after_tile_pen_next_page", R"(document 296=0
page a4 portrait
polygon 2715,1016 2561,922 2304,930 2321,1101 2521,1245 2658,1118 pen=109/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=A0A0A0
page letter portrait
polyline 1239,941 1017,773 815,1061 840,1317 1249,1218 pen=13/C08040 brush=none dash=98,41
)",
     {}},
    // A rectangle's plain pen after an ellipse's tile pen: its gray was far
    // darker in PCL 5e (seed 271828's case 14).
    {"plain_rect_pen_after_tile_pen", R"(document 296=0
page a4 portrait
ellipse 1973 3739 2762 4559 pen=126/tile:8x8:4278AC814134D342:A0A0A0:2040C0:1:1 brush=tile:8x8:683853444622B264:000000:602080:1:1
rect 3442 5294 4016 5794 pen=110/C02020 brush=none
)",
     {}},
    // Plain pens of every kind (a line, a curve, dashes, the edges of a
    // rectangle over a fill and of an ellipse) after tile pens with and
    // without a background, in colour and in grays.
    // A wide tile pen without its background over a fill it covers: the
    // pen paints all of its pixels (white ones too) where no raster
    // operation makes it transparent, so the fill stays hidden under it, as
    // under a tile pen with its background; the fill of a figure wider
    // than the pen still shows inside its band, as does the middle of a
    // star by the winding rule. A star's middle is sure to be filled only
    // by a rule given: without one each printer keeps its own.
    {"tile_pens_without_background_cover_their_fill_in_colour", R"(document 296=0
page letter portrait
polygon 4398,734 3700,608 4131,937 4131,530 3700,859 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
polygon 3198,734 2500,608 2931,937 2931,530 2500,859 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:1 brush=808080
polygon 1998,734 1300,608 1731,937 1731,530 1300,859 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080 fill=winding
polygon 1998,1334 1300,1208 1731,1537 1731,1130 1300,1459 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080 fill=evenodd
rect 600 2000 680 2070 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
curve 1600,2000 1600,2000 1680,2000 1680,2000 1680,2000 1640,2070 1640,2070 1640,2070 1600,2000 1600,2000 closed pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
ellipse 2400 2000 3600 2800 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
)",
     {}},
    {"tile_pens_without_background_cover_their_fill_in_grays", R"(document 296=1
page letter portrait
polygon 4398,734 3700,608 4131,937 4131,530 3700,859 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
rect 600 2000 680 2070 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
curve 1600,2000 1600,2000 1680,2000 1680,2000 1680,2000 1640,2070 1640,2070 1640,2070 1600,2000 1600,2000 closed pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
ellipse 2400 2000 3600 2800 pen=97/tile:8x8:FFDF7E7F6FFEFEFF:A0A0A0:FFFFFF:0:0 brush=808080
)",
     {}},
    {"plain_pens_after_tile_pens_in_colour", R"(document 296=0
page letter portrait
ellipse 600 600 1500 1300 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=none
polyline 2400,700 3400,900 3000,1300 pen=40/2040C0 brush=none
rect 600 2000 1500 2700 pen=50/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=none
curve 2400,2000 2800,1800 3200,2800 3600,2200 pen=44/C02020 brush=none
polyline 600,3400 3600,3400 pen=30/tile:8x8:4804413A04047028:000000:FFFFFF:0:1 brush=none
rect 600 4000 1500 4700 pen=60/808080 brush=C8C8C8
ellipse 2400 4000 3600 4700 pen=60/000000 brush=none dash=200,100
)",
     {}},
    {"plain_pens_after_tile_pens_in_grays", R"(document 296=1
page letter portrait
ellipse 600 600 1500 1300 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=none
polyline 2400,700 3400,900 3000,1300 pen=40/2040C0 brush=none
rect 600 2000 1500 2700 pen=50/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=none
curve 2400,2000 2800,1800 3200,2800 3600,2200 pen=44/C02020 brush=none
polyline 600,3400 3600,3400 pen=30/tile:8x8:4804413A04047028:000000:FFFFFF:0:1 brush=none
rect 600 4000 1500 4700 pen=60/808080 brush=C8C8C8
ellipse 2400 4000 3600 4700 pen=60/000000 brush=none dash=200,100
)",
     {}},
    // The same on pages placed in n-up cells, turned.
    {"plain_pens_after_tile_pens_in_nup_cells", R"(document 296=0
page letter portrait nup=2/1/90
rect 600 600 1800 1500 pen=80/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=none
polyline 2400,700 3400,900 3000,1300 pen=80/2040C0 brush=none
page letter portrait nup=4/2/180
ellipse 600 600 1800 1500 pen=90/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=none
rect 2400 600 3600 1500 pen=90/808080 brush=none
)",
     {}},
    // An arrow of Courier New clipped to two rectangles that keep only the
    // line's top and bottom, none of the arrow's ink: it prints nothing in
    // every language, as it should (seed 271828's case 50, where the judge
    // read the clip by the box round its rectangles and wanted ink). With a
    // rectangle that keeps the arrow, and turned, it prints.
    {"clipped_arrow_between_rectangles", R"(document
page letter portrait
text 2131 1223 font="Courier New" size=48 angle=0 colour=C02020 clips=1931,563,3051,942/1931,1215,3051,1583 "→"
text 2131 2623 font="Courier New" size=48 angle=0 colour=C02020 clips=1931,1963,3051,2342/1931,2500,3051,2983 "→"
text 1000 4800 font="Courier New" size=48 angle=90 colour=C02020 clips=500,3800,850,5200/1030,3800,1400,5200 "→→"
)",
     {}},
    // A curve with a wide pen: PCL 5e rounded the corner where its two
    // segments meet (the other languages mitre it, the pen's join: the
    // printer takes one join for a whole figure, round for its curves), and
    // its own coarse flattening put the pen's flat end and the tight turn
    // after it elsewhere (seed 84101's case 116; seed 840501's case 489
    // with a 26-dot pen). The curves of a wide pen go as fine chords with
    // the pen's join.
    {"wide_pen_curve", R"(document
page letter landscape
curve 3923,4195 3951,4248 3855,4192 4116,4027 3814,4121 4055,4263 4041,4151 pen=118/000000 brush=none
)",
     {}},
    {"wide_pen_curve_of_a_narrower_pen", R"(document
page a4 portrait
curve 3504,5593 3548,5600 3583,5736 3554,5795 3579,5639 3513,5671 3610,5581 pen=26/404040 brush=none
)",
     {}},
    // The same with every join, a mitre limit, caps, a closed and filled
    // curve, a tile pen, in grays and on a page
    // printed smaller and turned; and a pen just wide enough to go as
    // chords.
    {"wide_pen_curves_with_every_join", R"(document 296=1
page letter portrait
curve 923,1195 951,1248 855,1192 1116,1027 814,1121 1055,1263 1041,1151 pen=118/000000 brush=none join=miter/4
curve 2423,1195 2451,1248 2355,1192 2616,1027 2314,1121 2555,1263 2541,1151 pen=118/000000 brush=none join=round cap=round
curve 3623,1195 3651,1248 3555,1192 3816,1027 3514,1121 3755,1263 3741,1151 pen=96/808080 brush=none join=bevel cap=square
curve 600,4000 1600,3600 2000,4600 1200,5000 900,4900 700,4500 600,4000 closed pen=80/404040 brush=C8C8C8
curve 2600,4000 3000,3700 3500,4700 3900,4100 3600,3900 3300,4500 2700,4800 pen=12/000000 brush=none
)",
     {}},
    {"wide_pen_curves_in_colour_and_smaller", R"(document 296=0
page letter portrait nup=4/1/90
curve 923,1195 951,1248 855,1192 1116,1027 814,1121 1055,1263 1041,1151 pen=160/2040C0 brush=none
curve 600,2600 1400,2200 1900,3400 2400,2500 2000,2300 2900,2100 3300,2900 pen=90/tile:8x8:FF818181818181FF:000000:FFFFFF:0:0 brush=none
)",
     {}},
    // A dashed curve whose pattern starts in a gap (the pen goes up over
    // the gap's rest, then draws from there): PCL 5e's dashes stood
    // elsewhere along the curve than the other languages', with a thin pen
    // as with a wide one. The printer starts a line type's pattern afresh
    // after each BZ or PE instruction (and within a PE every 101 points):
    // the lead-in sent each curve as a BZ (or a PE of chords) of its own.
    // A dashed figure stroked as it is drawn now goes as one PD run of
    // lines and chords, or as lines and then one BZ of all its curves.
    {"dashed_curves_from_a_gap", R"(document 296=1
page letter portrait
curve 600,2600 1400,2200 1900,3400 2400,2500 2000,2300 2900,2100 3300,2900 pen=10/000000 brush=none dash=300,120@350 cap=flat
curve 600,4600 1400,4200 1900,5400 2400,4500 2900,4100 3300,4500 3300,4900 pen=60/000000 brush=none dash=300,120@350 cap=flat
)",
     {}},
    {"dashed_curves_from_the_pattern_start", R"(document 296=1
page letter portrait
curve 600,2600 1400,2200 1900,3400 2400,2500 2000,2300 2900,2100 3300,2900 pen=60/000000 brush=none dash=300,120 cap=flat
curve 600,4600 1400,4200 1900,5400 2400,4500 pen=60/000000 brush=none dash=300,120 cap=flat
)",
     {}},
    // Siblings of the dashed curves from a gap, from the pattern's start:
    // a thin curve and a wide one whose curve is followed by a line (the
    // PD after a BZ or a PE of chords started the pattern afresh), a wide
    // curve of more than 101 chords (its PE started the pattern afresh at
    // the 102nd), and dashed curves on a page printed smaller. (A polyline
    // comes as a path of straight curves, which go as one PD run: the PE of
    // the generator's own polylines, which no graphic of the model draws,
    // is tested on its bytes.)
    {"dashed_curves_then_a_line", R"(document 296=1
page letter portrait
curve 600,2600 1400,2200 1900,3400 2400,2500 2400,2500 3300,2900 3300,2900 pen=10/000000 brush=none dash=300,120 cap=flat
curve 600,4600 1400,4200 1900,5400 2400,4500 2400,4500 3300,4900 3300,4900 pen=60/000000 brush=none dash=300,120 cap=flat
)",
     {}},
    {"wide_dashed_curve_of_many_chords", R"(document 296=1
page letter portrait
curve 600,4600 1400,4200 1900,5400 2400,4500 2900,4100 3300,4500 3300,4900 pen=60/000000 brush=none dash=300,120 cap=flat
)",
     {}},
    {"dashed_curves_on_a_smaller_page", R"(document 296=1
page letter portrait nup=4/2/0
curve 600,2600 1400,2200 1900,3400 2400,2500 2000,2300 2900,2100 3300,2900 pen=24/000000 brush=none dash=300,120@350 cap=flat
curve 600,4600 1400,4200 1900,5400 2400,4500 2900,4100 3300,4500 3300,4900 pen=120/000000 brush=none dash=300,120@350 cap=flat
)",
     {}},
    // Closed dashed curves (filled, their outline in the polygon buffer)
    // did not share the fault: the buffer's outline is stroked whole.
    {"closed_dashed_curves", R"(document 296=1
page letter portrait
curve 600,2600 1400,2200 1900,3400 2400,2500 2900,2100 3300,2900 2000,3500 closed pen=10/000000 brush=C8C8C8 dash=300,120 cap=flat
curve 600,4600 1400,4200 1900,5400 2400,4500 2900,4100 3300,4500 2000,5500 closed pen=60/000000 brush=C8C8C8 dash=300,120@350 cap=flat
)",
     {}},
    // A polygon with a wide pen of a tile in colour: PCL 5e printed the
    // tile twice its size, as a pattern of palette indices that the
    // printer draws at 300 dpi (seed 84101's case 123).
    {"wide_tile_pen_polygon", R"(document 296=0
page letter portrait
polygon 3976,5122 3557,5425 3835,5622 pen=98/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFFFF:000000:1:1 brush=none
)",
     {}},
    // The same for tiles of one colour on white (either bit white, tiles
    // not black, scaled ones and ones without a background) as wide pens
    // of a polygon, a curve and a rectangle, and as brushes, in colour
    // and in grays; a plain pen and fill after them keep their colours.
    {"wide_tile_pens_of_one_colour", R"(document 296=0
page letter portrait
polygon 3976,5122 3557,5425 3835,5622 pen=98/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFFFF:000000:1:0 brush=none
curve 2300,700 2900,500 3300,1500 3800,800 pen=90/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:000000:FFFFFF:1:1 brush=none
polygon 600,600 1700,700 1100,1600 pen=98/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFFFF:C02020:1:1 brush=none
rect 600 2200 1700 3000 pen=80/tile:8x8:18114BE5090E30CC:FFFFFF:2040C0:1:0 brush=tile:8x8:7FCBEF5FDDDB5FAE:FFFFFF:602080:1:1
ellipse 2300 2200 3600 3100 pen=70/tile:4x4:F0F0D0D0:FFFFFF:208040:0:1 brush=tile:8x8:4278AC814134D342:000000:FFFFFF:0:1
rect 600 3800 1700 4600 pen=40/C02020 brush=2040C0
)",
     {}},
    {"wide_tile_pens_of_one_colour_in_grays", R"(document 296=1
page letter portrait
polygon 3976,5122 3557,5425 3835,5622 pen=98/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFFFF:000000:1:0 brush=none
curve 2300,700 2900,500 3300,1500 3800,800 pen=90/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:000000:FFFFFF:1:1 brush=none
rect 600 2200 1700 3000 pen=80/tile:8x8:18114BE5090E30CC:FFFFFF:2040C0:1:0 brush=tile:8x8:7FCBEF5FDDDB5FAE:FFFFFF:602080:1:1
)",
     {}},
    // A tile of two colours besides white went at 300 dpi: a wide pen of
    // one, of a light colour and a dark one, printed the tile twice its
    // size. It now goes as a stencil of each colour, the figure edged once
    // with each.
    {"wide_tile_pen_of_two_colours", R"(document 296=0
page letter portrait
polygon 3976,5122 3557,5425 3835,5622 pen=98/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:000000:1:1 brush=none
)",
     {}},
    // The same along every figure (closed ones edged from the polygon
    // buffer, open ones, a dashed line, a curve, an ellipse over its fill,
    // a tile without a background, scaled, under clips of pieces), under
    // the raster operations a drawing gives (the second half of the page
    // over black), and in a job in grays; the items after them (a plain
    // pen, a plain fill, a pen of a tile of one colour, a pattern brush, a
    // text and an image) print as asked.
    {"wide_tile_pens_of_two_colours", R"(document 296=0
page letter portrait
rect 600 600 1700 1400 pen=90/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:2040C0:1:1 brush=none
ellipse 2300 600 3700 1400 pen=70/tile:8x8:4278AC814134D342:A0A0A0:C02020:0:1 brush=tile:8x8:683853444622B264:000000:602080:1:1
polyline 600,2000 1400,1800 1800,2300 pen=80/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:0:0 brush=none join=round cap=round
polyline 2300,2000 3700,2000 3700,2400 pen=60/tile:8x8:18114BE5090E30CC:C02020:208040:1:1 brush=none dash=300,120@350 cap=flat
curve 600,2800 1400,2500 1900,3400 2400,2800 pen=100/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:000000:1:1 brush=none
curve 2600,2800 3400,2600 3600,3300 2800,3400 closed pen=60/tile:8x8:4804413A04047028:2040C0:FFFF80:0:1 brush=C8C8C8 dash=200,100 cap=flat
polygon 600,3700 1700,3800 1100,4500 pen=50/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=A0A0A0 clips=500,3600,1000,4600/1200,3600,1800,4600
rect 2300 3700 3700 4400 pen=80/tile:8x8:18114BE5090E30CC:C02020:208040:1:1 brush=none rop=A0F0/1 over
rect 600 4800 1700 5500 pen=80/tile:8x8:18114BE5090E30CC:C02020:208040:1:1 brush=none rop=B0FC/1 over
rect 2300 4800 3700 5500 pen=80/tile:8x8:18114BE5090E30CC:C02020:208040:1:1 brush=none rop=A0AA/1 over
polyline 600,5900 1700,5900 pen=40/C02020 brush=none
rect 2300 5700 2900 6100 pen=none brush=2040C0
rect 3100 5700 3700 6100 pen=50/tile:8x8:4278AC814134D342:FFFFFF:2040C0:1:1 brush=tile:8x8:683853444622B264:FFFFFF:602080:1:1
text 600 6300 font=Arial size=24 angle=0 colour=208040 "After the pens"
image 2300 6200 2700 6500 bits=8x8:F0F0F0F00F0F0F0F c0=FFFFFF c1=C02020
)",
     {}},
    {"wide_tile_pens_of_two_colours_in_grays", R"(document 296=1
page letter portrait
rect 600 600 1700 1400 pen=90/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:2040C0:1:1 brush=none
polyline 2300,2000 3700,2000 3700,2400 pen=60/tile:8x8:18114BE5090E30CC:C02020:208040:1:1 brush=none dash=300,120@350 cap=flat
curve 600,2800 1400,2500 1900,3400 2400,2800 pen=100/tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:000000:1:1 brush=none
polyline 600,5900 1700,5900 pen=40/C02020 brush=none
)",
     {}},
    // A brush of a tile of two colours besides white went at 300 dpi, its
    // grain twice its size; it now goes as a stencil of each colour, each
    // fill drawn once with each: rectangles filled alone and edged,
    // ellipses (one with a hole), polygons (one that crosses itself, by
    // either rule), closed curves, a scaled tile and one without a
    // background, clips of pieces, an outside clip and an ellipse's, the
    // raster operations a drawing gives (the second half of the page over
    // black), and the items after them (a plain fill, a pen of such a tile
    // over such a fill, a brush of a tile of one colour, a text and an
    // image).
    {"tile_brushes_of_two_colours", R"(document 296=0
page letter portrait
rect 600 600 1700 1300 pen=none brush=tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:2040C0:1:1
rect 2300 600 3700 1300 pen=30/000000 brush=tile:8x8:4278AC814134D342:A0A0A0:C02020:0:1
ellipse 600 1500 1700 2300 hole=900,1700,1400,2100 pen=none brush=tile:8x8:683853444622B264:000000:602080:1:1 fill=evenodd
polygon 2300,1500 3700,1700 2500,2300 3500,2300 pen=20/2040C0 brush=tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 fill=winding
polygon 2300,1500 3700,1700 2500,2300 3500,2300 pen=none brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1 fill=evenodd clipout=2900,1900,3100,2100
curve 600,2500 1400,2400 1900,3300 1000,3200 closed pen=none brush=tile:8x8:4804413A04047028:2040C0:FFFF80:0:0
rect 2300 2500 3700 3200 pen=40/C02020 brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1 clips=2200,2400,2900,3300/3100,2400,3800,3300
ellipse 600 3400 1700 4000 pen=none brush=tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:000000:1:1 clipellipse=500,3300,1500,4100
rect 2300 3400 3700 4000 pen=none brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1 rop=A0F0/1 over
rect 600 4200 1700 4800 pen=none brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1 rop=B0FC/1 over
rect 2300 4200 3700 4800 pen=none brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1 rop=A0AA/1 over
rect 600 5000 1700 5500 pen=none brush=2040C0
rect 2300 5000 3700 5500 pen=60/tile:8x8:4278AC814134D342:A0A0A0:C02020:0:1 brush=tile:8x8:683853444622B264:000000:602080:1:1
rect 600 5700 1700 6100 pen=none brush=tile:8x8:683853444622B264:FFFFFF:602080:1:1
text 2300 5900 font=Arial size=24 angle=0 colour=208040 "After the fills"
image 2300 6100 2700 6400 bits=8x8:F0F0F0F00F0F0F0F c0=FFFFFF c1=C02020
)",
     {}},
    {"tile_brushes_of_two_colours_in_grays", R"(document 296=1
page letter portrait
rect 600 600 1700 1300 pen=none brush=tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFF80:2040C0:1:1
ellipse 2300 600 3700 1300 pen=20/000000 brush=tile:8x8:4278AC814134D342:A0A0A0:C02020:0:1
polygon 600,1500 1700,1600 1100,2300 pen=none brush=tile:8x8:18114BE5090E30CC:C02020:208040:1:1
rect 2300 1500 3700 2300 pen=none brush=2040C0
)",
     {}},
    // A figure with a tile pen and a plain fill, clipped to an ellipse or
    // outside a rectangle (seed 840501's cases 621 and 677): PCL 5e filled
    // it gray 64 where it is white, and left gray 160 white. The figure is
    // drawn once under each piece of the clip, and the fills after the
    // first took the pen of the tile's palette, which the edge had
    // selected.
    {"tile_pen_and_plain_fill_clipped_to_an_ellipse", R"(document 296=0
page a4 portrait
rect 3600 1043 4126 1500 pen=30/tile:8x8:18114BE5090E30CC:404040:A0A0A0:0:0 brush=FFFFFF clipellipse=3532,975,4194,1568
)",
     {}},
    {"tile_pen_and_plain_fill_outside_a_clip_rectangle", R"(document 296=0
page letter portrait
ellipse 524 5191 1352 5795 pen=141/tile:4x4:F0F0D0D0:FFFFFF:000000:0:1 brush=A0A0A0 clipout=324,4991,772,5474
)",
     {}},
    // The same for every figure under every clip of pieces, a colour fill,
    // the same fill again after a figure with a tile pen, and a text under
    // the clip after it (in colour the polygon and the closed curve took
    // the tile's palette); in grays, where fills take no palette, alike.
    {"tile_pen_figures_filled_under_clips_in_colour", R"(document 296=0
page letter portrait
polygon 600,600 1800,700 1200,1500 pen=40/tile:8x8:18114BE5090E30CC:404040:A0A0A0:0:0 brush=FFFFFF clips=500,500,1100,1600/1300,500,1900,1600
curve 2400,600 3400,500 3600,1400 2600,1500 2500,1000 2300,900 2400,600 closed pen=50/tile:4x4:F0F0D0D0:FFFFFF:000000:0:1 brush=2040C0 clipellipse=2300,400,3700,1600
ellipse 600 2200 1800 3100 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=C02020 clipout=500,2100,1000,2600
rect 2400 2200 3600 3100 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=C8C8C8 clip=2300,2100,3200,3000
rect 600 3800 1800 4700 pen=60/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=A0A0A0
rect 2400 3800 3600 4700 pen=60/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=A0A0A0
text 600 5600 font=Arial size=48 angle=0 colour=C02020 clipellipse=500,5000,2500,5800 "Under a clip"
)",
     {}},
    {"tile_pen_figures_filled_under_clips_in_grays", R"(document 296=1
page letter portrait
polygon 600,600 1800,700 1200,1500 pen=40/tile:8x8:18114BE5090E30CC:404040:A0A0A0:0:0 brush=FFFFFF clips=500,500,1100,1600/1300,500,1900,1600
curve 2400,600 3400,500 3600,1400 2600,1500 2500,1000 2300,900 2400,600 closed pen=50/tile:4x4:F0F0D0D0:FFFFFF:000000:0:1 brush=2040C0 clipellipse=2300,400,3700,1600
ellipse 600 2200 1800 3100 pen=60/tile:8x8:4804413A04047028:000000:FFFFFF:0:0 brush=C02020 clipout=500,2100,1000,2600
rect 2400 3800 3600 4700 pen=60/tile:8x8:7FCBEF5FDDDB5FAE:808080:000000:1:1 brush=A0A0A0 clipout=2300,3700,2900,4200
)",
     {}},
    // A second pattern brush on a page: PCL 5e filled it with the first
    // pattern and PostScript printed both negative.
    {"second_pattern_brush", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:8080808080808080:000000:FFFFFF:0:1
rect 2400 600 3600 1500 pen=none brush=tile:8x8:7F7F7F7F7F7F7F7F:000000:FFFFFF:0:1
)",
     {}},
    // A 1-bit image with the palette (white, gray 128): its gray half
    // printed black in PCL 5e.
    {"image_palette_white_gray", R"(document
page letter portrait
image 600 600 1800 1200 bits=8x4:F0F0F0F0 c0=FFFFFF c1=808080
)",
     {}},
    // PostScript's 1-bit pattern brushes and pens were negatives that
    // ignored the palette: a tile of one white dot in 64 printed almost
    // white. (Each on a page of its own, so that PCL 5e meets one pattern
    // a page.)
    {"pattern_brush_and_pen_palette", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:8000000000000000:000000:FFFFFF:1:1
page letter portrait
rect 600 600 1800 1500 pen=150/tile:8x8:8000000000000000:000000:FFFFFF:1:1 brush=none
)",
     {}},
    // A face whose glyph offsets cannot be found, with download choice 0:
    // PostScript refused the Type 42 font and selected it all the same, and
    // Ghostscript printed the text in Courier; every language leaves it
    // out.
    {"damaged_loca_type42", R"(document 570=0
page letter portrait
text 600 1000 font=Times size=24 angle=0 damage=noloca "HIH abg"
rect 600 1500 1800 2000 pen=none brush=000000
)",
     {}},
    // The same with the glyph offsets running backwards, in a face whose
    // glyph data is large: PostScript asked for a string longer than it
    // allows and the job stopped; every language leaves the text out.
    {"damaged_loca_backwards_type42", R"(document 570=0
page letter portrait
text 600 1000 font=Arial size=24 angle=0 damage=loca "HIH abg"
rect 600 1500 1800 2000 pen=none brush=000000
)",
     {}},
    // A second document on one printer without the settings the first
    // set: the extension PJL lines came again in every language; in
    // PostScript the error handler, CMYKInkSet, settransfer, the mirror's
    // concat and PageSize [612 792] on its landscape page.
    {"second_document_own_settings", R"(document 576=1 575=1 581=1 954=1 pjl="@PJL SET HOLD=OFF"
page letter landscape
rect 600 600 1800 1500 pen=40/000000 brush=808080
document
page letter landscape
rect 600 600 1800 1500 pen=40/000000 brush=808080
)",
     {}},

    // ---- Faults the generated pages found ----
    // A text turned 270 degrees between two rectangles of its clip, which
    // keep 8 dots of the tip of its bold "ø"'s stroke below the baseline:
    // on a 6-up sheet three device dots, a third of a sheet pixel, that
    // every language inks spread over four pixels of the sheet, PostScript
    // none of them up to the ink level, and the judge took the text for
    // missing. A sheet pixel of the clip's piece is read in the page's
    // dots on a placed page; at full size the tip is a sheet pixel and a
    // half and read, and so are the letters' feet the clip keeps when the
    // text stands further into it.
    {"stroke_tip_a_clip_keeps_under_a_sheet_pixel_on_a_6up_page", R"(document 570=0
page letter portrait nup=6/0/0
text 610 3480 font="DejaVu Sans" size=24 angle=270 bold clips=329,3279,609,4686/759,3279,1040,4686 "Ærø"
)",
     {}},
    {"stroke_tip_a_clip_keeps_on_a_page_at_full_size", R"(document 570=0
page letter portrait
text 610 3480 font="DejaVu Sans" size=24 angle=270 bold clips=329,3279,609,4686/759,3279,1040,4686 "Ærø"
)",
     {}},
    {"letters_feet_a_clip_keeps_on_a_6up_page", R"(document 570=0
page letter portrait nup=6/0/0
text 590 3480 font="DejaVu Sans" size=24 angle=270 bold clips=329,3279,609,4686/759,3279,1040,4686 "Ærø"
)",
     {}},
    // Composite accented letters at 72 points: PCL XL put each 1 to 3 points
    // left of PCL 5e and PostScript.
    {"composite_letters", R"(document
page letter portrait
text 600 1200 font=Arial size=72 angle=0 "aąaąeęeę"
)",
     {}},
    // Accented letters before a letter that a clip cuts to a sliver of 3
    // dots: PCL 5e's label inks it a dot narrower, lighter than the ink
    // level, and the judge took the "m" for missing.
    {"cut_letter_after_accented_letters", R"(document
page letter portrait
text 2166 1470 font=Arial size=18 angle=0 bold clip=1966,1097,2771,1730 "Café crème"
)",
     {}},
    // A small turned text in a light colour ending in an accented letter:
    // PCL 5e dithers the colour, the thin "ï" filled no sheet pixel to the
    // ink level, and the judge took it for missing.
    {"light_turned_accented_letter", R"(document
page letter landscape
text 3957 1929 font="Times New Roman" size=9 angle=270 colour=C08040 "naï"
)",
     {}},
    // An "ą" after an "a" at 48 points: Ghostscript inks the Type 1 "a" a
    // dot further right than its bitmap, and the judge read that dot as
    // the start of PostScript's "ą", 1.5 points left.
    {"composite_after_its_letter", R"(document
page letter portrait
text 600 1200 font=Arial size=48 angle=0 "aą"
)",
     {}},
    // An image under a null pen, then one cut by a clip: the PostScript job
    // stopped with /nocurrentpoint, then stretched the clipped image.
    {"image_after_a_clip_under_a_null_pen", R"(document
page letter portrait
rect 600 600 900 900 pen=none brush=000000
image 600 1200 1800 1800 bits=8x4:F00F0FF0 c0=000000 c1=FFFFFF
image 600 2400 1800 3000 bits=8x4:F00F0FF0 c0=000000 c1=FFFFFF clip=600,2500,1800,2900
)",
     {}},
    // A text, then an image, under a null pen, then an outlined rectangle:
    // PostScript stroked a band from the text down to the image.
    {"band_from_text_to_image", R"(document
page letter portrait
rect 2121 3522 2871 4454 pen=none brush=404040
text 3348 1114 font=Arial size=18 angle=0 "S"
image 3356 3430 4227 4207 bits=12x6:CF90EF30EF307980A6D017C0 c0=FFFFFF c1=000000
rect 3507 5481 4299 5851 pen=140/2040C0 brush=2040C0
)",
     {}},
    // A pen with the join "none": the PostScript job stopped in
    // setlinejoin. The corners stay open; a dashed line's pattern runs on
    // round its corner.
    {"join_none", R"(document
page letter portrait
rect 600 600 1800 1500 pen=40/000000 brush=none join=none
polyline 600,2000 2400,2000 2400,3200 pen=40/000000 brush=none dash=200,100 cap=flat join=none
)",
     {}},
    // A pen with the join "none" on one page, a plain pen on the next:
    // PostScript left the next page's corners open as well.
    {"join_none_on_the_page_before", R"(document
page letter portrait
rect 1911 5251 2742 5655 pen=106/tile:8x8:99BDEDF5AFFFDF7A:000000:808080:1:0 brush=808080 join=none
page letter landscape
polyline 4197,866 3809,971 4122,1133 pen=96/C02020 brush=none
)",
     {}},
    // Dashed polylines with sharp corners (the host draws a polyline as
    // straight curves): PostScript rounded each corner the dashes run
    // through, where the pen's join mitres it.
    {"dashed_polylines_with_sharp_corners", R"(document
page letter portrait
polyline 2555,780 2134,749 2526,1037 pen=156/000000 brush=none dash=46,245,223,104
polyline 1164,2158 522,2227 943,2401 pen=150/tile:8x8:0254005844204499:A0A0A0:000000:0:1 brush=none dash=276,101
)",
     {}},
    // Tile pens with a white background over a fill, before any raster
    // operation: PCL 5e let the fill show through the tile's white.
    {"white_backed_tile_pens_over_fills", R"(document
page letter portrait
rect 420 5465 1273 5910 pen=103/tile:8x8:06B01B0180853CED:C08040:FFFFFF:1:1 brush=C02020
rect 3461 831 4168 1396 pen=147/tile:8x8:BDEEA7D3FDF5FE77:FFFFFF:C02020:0:1 brush=tile:8x8:40118080C8000000:000000:208020:1:1
)",
     {}},
    // A black and white image after a gray fill: PCL XL printed its black
    // in the fill's gray.
    {"image_after_a_gray_fill", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=808080
image 2400 600 3600 1200 bits=8x4:F0F0F0F0 c0=000000 c1=FFFFFF
)",
     {}},
    // A fill that leaves the page as it is (0xAA) over a half black ground:
    // PCL 5e filled it black.
    // An ellipse edged with a pattern pen (with a background) and filled
    // white under a transparent operation (P or S): PCL XL painted the
    // pattern's white pixels over the ground that the other languages leave
    // showing (it painted outline and fill under the fill's opaque modes,
    // and took the outline's source as its pen).
    {"pattern_pen_under_a_transparent_operation", R"(document
page letter landscape
ellipse 469 1951 1224 2937 pen=98/tile:4x4:F0B0F0E0:C08040:FFFFFF:0:1 brush=FFFFFF rop=A0FC/1 over
)",
     {}},
    // The other way round: a fill with a pattern that has a background and
    // a white outline, under the same operation: the outline stays white
    // over the black, and the fill leaves its white out, as in the other
    // languages, when PCL XL paints the two apart.
    {"white_outline_of_a_pattern_fill_under_a_transparent_operation", R"(document
page letter portrait
rect 600 600 1800 1500 pen=60/FFFFFF brush=tile:4x4:F0B0F0E0:C08040:FFFFFF:0:1 rop=A0FC/1 over
)",
     {}},
    {"fill_that_leaves_the_page", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=000000 rop=B0AA/1 over
)",
     {}},
    // A turned text cut by a clip: PCL 5e lost most of its characters (it
    // judged them by their unturned cells, beside the clip).
    {"turned_text_cut_by_a_clip", R"(document
page letter portrait
text 4399 5937 font=Arial size=14 angle=90 clip=4064,4900,4341,6137 "Ostrava ĚŠČŘŽ"
)",
     {}},
    // Labels cut by a clip, the first characters of their 256-code blocks
    // among them, upright and turned a little.
    {"block_first_characters_cut_by_a_clip", R"(document
page letter portrait
text 600 1200 font=Arial size=72 angle=0 clip=500,850,3000,1150 "ĂĄŁŴŻ"
text 1200 3000 font=Arial size=48 angle=30 clip=1000,2200,2600,2800 "ĂĄŁŴŻ"
)",
     {}},
    // A long dashed line: PCL 5e's dashes drifted off the pattern.
    {"long_dashed_line", R"(document
page letter portrait
polyline 600,600 4200,600 pen=40/000000 brush=none dash=200,100 cap=flat
)",
     {}},
    // A dashed rectangle: PCL XL ran its pattern the other way round.
    {"dashed_rectangle", R"(document
page letter portrait
rect 600 600 1800 1500 pen=40/000000 brush=none dash=200,100 cap=flat
)",
     {}},
    // A dashed polygon: its pattern started at its last point in every
    // language; it starts at its first and runs round to it.
    {"dashed_polygon", R"(document
page letter portrait
polygon 600,600 2400,600 2400,1500 600,1500 pen=40/000000 brush=none dash=300,100 cap=flat
)",
     {}},
    // A 1-bit image cut by a clip from the left: PostScript stretched what
    // was left.
    {"image_cut_by_a_clip", R"(document
page a4 portrait
image 486 3807 1221 4305 bits=12x6:CAF0FDD00AD0C9309E70BD50 c0=000000 c1=FFFFFF clip=647,3607,1421,4071
)",
     {}},
    // A black and white image under the transparent operation 0xE2 (the
    // brush where the image is white) over a half black ground: PostScript
    // drew the brush where the image is white, where the page stays as it
    // is.
    {"transparent_mask_image", R"(document
page letter portrait
image 1855 3830 2500 4339 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0E2/1 over
)",
     {}},
    // Black and white images under the operations that use them as masks,
    // each over a half black ground with a black brush: 0x22 blackens
    // where the image is white, 0x88 where it is black, 0xB8 paints the
    // brush where it is black, 0xE2 where it is white, 0xBA merges the
    // brush where it is black. PostScript drew each as a stencil of the
    // image's white in the brush (0xB8 of its black), PCL XL printed each
    // as a copy of the image.
    {"mask_operations", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B022/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B088/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0B8/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0BA/1 over
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0E2/1 over
)",
     {}},
    // The same with the image's colours the other way round: the masks
    // follow the colours, not the bits.
    {"mask_operations_white_first", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B022/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B088/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B0B8/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B0BA/1 over
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B0E2/1 over
)",
     {}},
    // Transparent: the image's white leaves the page as it is, so the
    // masks that paint where it is white paint nothing, and a transparent
    // copy prints the image's black alone.
    {"transparent_mask_operations", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A022/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A088/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0B8/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0BA/1 over
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0E2/1 over
image 3600 1800 4500 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0CC/1 over
)",
     {}},
    // The masks with a gray brush (of the rectangle before each) on white
    // paper: 0xB8 and 0xE2 paint that gray, 0xBA merges it into white.
    {"mask_operations_gray_brush", R"(document
page letter portrait
rect 600 1300 900 1500 pen=none brush=808080
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B022/1
rect 2100 1300 2400 1500 pen=none brush=808080
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B088/1
rect 3600 1300 3900 1500 pen=none brush=808080
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0B8/1
rect 600 2500 900 2700 pen=none brush=808080
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0BA/1
rect 2100 2500 2400 2700 pen=none brush=808080
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0E2/1
)",
     {}},
    // Operations beyond the masks: the inverted copy (0x33) paints both
    // colours, one pass each in PostScript; black (0x00) and white (0xFF)
    // cover the black ground; the image's white inverts white paper
    // (0x66).
    {"inverted_copy_and_constants", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B033/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B000/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0FF/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B066/1
)",
     {}},
    // An image under the operation that leaves the page (170): PostScript
    // printed it.
    {"image_that_leaves_the_page", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0AA/1 over
rect 2100 600 3000 1200 pen=none brush=404040
)",
     {}},
    // A fill that leaves the page (0xAA) ends a page: PostScript dropped the
    // next page's first shape, and PCL 5e filled the first page's black.
    {"leave_the_page_on_the_page_before", R"(document
page letter portrait
polygon 4157,5147 3766,5030 3477,5312 pen=41/000000 brush=C08040 rop=B0AA/1
page letter portrait
polygon 2608,5294 2029,5202 2303,5562 pen=132/C02020 brush=208020
)",
     {}},
    // Pens under codes that combine, in a job in grays: the code's result
    // on white paper (the inverted pen of 0x5A, white for 0xFF) was
    // stroked black in PCL 5e, whose monochrome mode draws lines through
    // a screen and had the colour put into the fill type alone; opaque
    // and transparent, wide, thin and along a curve.
    {"pens_under_combining_codes_in_grays", R"(document
page letter portrait
rect 600 600 1800 1500 pen=120/2040C0 brush=none rop=A05A/1 over
rect 2400 600 3600 1500 pen=120/2040C0 brush=none rop=B05A/1 over
rect 600 2100 1800 3000 pen=120/C02020 brush=none rop=A0FF/1 over
rect 2400 2100 3600 3000 pen=40/2040C0 brush=none rop=A033/1 over
curve 600,3600 1200,3300 1500,4800 1800,4500 pen=60/2040C0 brush=none rop=A05A/1 over
ellipse 2400 3600 3600 4500 pen=30/208040 brush=none rop=B0FF/1 over
document 296=1
page letter portrait
rect 600 600 1800 1500 pen=120/2040C0 brush=none rop=A05A/1 over
rect 2400 600 3600 1500 pen=80/C02020 brush=none rop=A0FF/1 over
)",
     {}},
    // Pens under codes that combine, of every end and join, on open and
    // closed figures of lines and curves, alone and over a fill: PCL XL's
    // interpreter stroked them in their own colour, as the pattern copy.
    {"pens_under_combining_codes_with_their_ends_and_joins", R"(document 296=0
page letter portrait
polyline 600,600 1400,1000 700,1400 pen=100/2040C0 brush=none rop=B066/1 join=miter/10 cap=square over
polyline 2400,600 3200,1000 2500,1400 pen=100/C02020 brush=none rop=A05A/1 join=round cap=round over
polygon 600,2000 1600,2100 1000,2900 pen=80/208040 brush=none rop=B0CC/1 join=bevel over
curve 2400,2000 2400,2700 3400,2700 3400,2000 pen=90/C08040 brush=C0C0C0 rop=B088/1 cap=flat over
ellipse 600 3300 1800 4300 pen=70/2040C0 brush=E0E0A0 rop=B0E8/1 over
rect 2400 3300 3600 4300 pen=60/808080 brush=none rop=A00F/1 join=none over
document
page letter portrait
polyline 600,600 1400,1000 700,1400 pen=100/2040C0 brush=none rop=B066/1 join=miter/10 cap=square over
curve 2400,600 2400,1300 3400,1300 3400,600 pen=90/C08040 brush=none rop=A033/1 cap=round over
)",
     {}},
    // Dashed pens under codes that combine, along lines, the edges of a
    // rectangle and an ellipse and a curve: PCL XL's interpreter stroked
    // them in their own colour, as the pattern copy.
    {"dashed_pens_under_combining_codes", R"(document 296=0
page letter portrait
polyline 600,600 1400,1000 700,1400 pen=60/2040C0 brush=none dash=200,100 rop=B066/1 cap=round over
rect 2400 600 3600 1500 pen=50/C02020 brush=none dash=150,80,40,80@60 rop=A05A/1 over
ellipse 600 2000 1800 2900 pen=40/208040 brush=none dash=120,120 rop=B0CC/1 over
curve 2400,2000 2400,2700 3400,2700 3400,2000 pen=70/C08040 brush=none dash=250,100@30 rop=B033/1 cap=square over
)",
     {}},
    // A wide pen without joins under a code that combines: each piece ends
    // in its caps (square here), as the printers stroke it.
    {"wide_pen_without_joins_under_a_combining_code", R"(document
page letter landscape
polygon 1247,2338 868,2207 567,2403 849,2586 1073,2637 pen=158/404040 brush=none cap=square join=none rop=B061/1
)",
     {}},
    // Two-colour images with a brush of a colour under transparent codes
    // that combine: PCL XL printed a black pixel in the brush over white
    // paper, its pattern transparency leaving the page bit by bit where
    // the brush's level has a bit set, and an image without white merged
    // its pixels with the page bit by bit through its source transparency;
    // only a white brush and white pixels leave the page.
    {"two_colour_images_with_a_brush_under_transparent_combining_codes", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=C02020 rop=A010/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=2040C0 rop=A001/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=FFFFFF c1=000000 brush=C02020 rop=A05A/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=2040C0 c1=E0E0A0 brush=C02020 rop=A066/1 over
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=C02020 c1=808080 brush=208040 rop=A0E8/1 over
document 296=0
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=C02020 rop=A010/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=2040C0 c1=E0E0A0 brush=C02020 rop=A066/1 over
)",
     {}},
    // White and a colour other than black under transparent codes that
    // combine: PCL XL's source transparency left the page bit by bit where
    // the colour's level has a bit set, so the colour's pixels printed
    // neither the code's result nor the page. White first or second, with
    // a brush of a colour, none and a white one, in grays and in colour.
    {"white_and_a_colour_image_under_a_transparent_combining_code", R"(document
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=2040C0 c1=FFFFFF brush=C02020 rop=A010/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=FFFFFF c1=C02020 rop=A066/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=808080 c1=FFFFFF brush=208040 rop=A0E8/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=FFFFFF c1=E0E0A0 brush=2040C0 rop=A05A/1 over
image 2100 1800 3000 2400 bits=8x4:84E008A0 c0=C08040 c1=FFFFFF rop=A022/1 over
image 3600 1800 4500 2400 bits=8x4:84E008A0 c0=2040C0 c1=FFFFFF brush=FFFFFF rop=A0C0/1 over
document 296=0
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=2040C0 c1=FFFFFF brush=C02020 rop=A010/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=FFFFFF c1=C02020 rop=A066/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=808080 c1=FFFFFF brush=208040 rop=A0E8/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=FFFFFF c1=E0E0A0 brush=2040C0 rop=A0EE/1 over
)",
     {}},
    // A two-colour image's pixels that a code makes white print white
    // over the black ground (opaque and transparent codes, in colour and
    // in grays): PCL 5e's stencil of white in a job in colour was taken
    // for its own transparent paper, and the ground stayed.
    {"white_image_pixels_under_operations_in_colour", R"(document 296=0
page a4 portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=000000 rop=A087/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=000000 rop=B033/1 over
image 3600 600 4500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=C02020 rop=A0FF/1 over
document 296=1
page a4 portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF brush=000000 rop=A087/1 over
image 2100 600 3000 1200 bits=8x4:84E008A0 c0=2040C0 c1=FFFFFF brush=000000 rop=B033/1 over
)",
     {}},
    // A wide dashed tile pen along a curve that turns back tighter than
    // half the pen (a cusp), its dash ending just past the turn: the pen
    // sweeps round the turn in every language (PCL 5e left the inside of
    // the turn bare, joining its chords with the pen's mitre).
    {"wide_dashed_tile_pen_round_a_cusp", R"(document
page letter portrait
curve 945,729 1013,699 1014,710 681,754 pen=146/tile:8x8:F3BC6DEABF47A1D5:000000:2040C0:0:1 brush=none dash=76,260
)",
     {}},
    // A thin black dashed curve with a segment that turns back: a pen
    // two sheet pixels wide whose middle lies on a pixel's border leaves
    // each pixel beside it partly bare, and the judge read its dashes by
    // their mean, lighter in PCL 5e, whose pen prints a fraction of a dot
    // narrower than the others' (still as wide as asked). A thin pen's
    // dash along a curve is read by its pixel nearest the pen's gray, as
    // along an outline.
    {"thin_dashed_curve_round_a_cusp", R"(document
page letter landscape
curve 5086,939 5230,834 5360,576 5121,875 5084,518 5092,795 5196,873 5390,668 5206,725 5216,416 pen=12/000000 brush=none dash=159,65@58
)",
     {}},

    // A "?" turned half round on a landscape page: the judge read PCL XL
    // and PostScript 2 points right of the font's edge. Its hook ends
    // where the band the judge reads begins, and a sheet pixel across that
    // border held the hook's ink in one language and not in the others;
    // the languages print it alike, and the edge may fall from the hook's
    // to the stem's.
    {"question_mark_turned_half_round", R"(document
page letter landscape
text 2817 770 font="Times New Roman" size=18 angle=180 colour=2040C0 "?"
)",
     {}},
    // A word cut by a clip through its first letter: the judge read the
    // cut "c" 3 points into it in PostScript; a letter the clip cuts starts
    // where the clip leaves its ink, and is not judged by its edge.
    {"letter_cut_by_a_clip", R"(document 570=0
page letter portrait
text 396 4060 font=Arial size=18 angle=0 clip=783,3687,1371,4320 "Café crème"
)",
     {}},
    // Glyphs whose outlines run out sideways (hooks, tails, a negative
    // side bearing), accented and Cyrillic, at each quarter turn in three
    // faces.
    {"glyphs_at_each_turn", R"(document
page letter landscape
text 1200 1200 font="Times New Roman" size=24 angle=0 "?¿AVjf Éŝ Жя"
text 1500 3900 font="Times New Roman" size=24 angle=90 "?¿AVjf Éŝ Жя"
text 5400 1100 font="Times New Roman" size=24 angle=180 "?¿AVjf Éŝ Жя"
text 2800 2300 font="Times New Roman" size=24 angle=270 "?¿AVjf Éŝ Жя"
page letter landscape
text 1200 1200 font=Arial size=24 angle=0 "?¿AVjf Éŝ Жя"
text 1500 3900 font=Arial size=24 angle=90 "?¿AVjf Éŝ Жя"
text 5400 1100 font=Arial size=24 angle=180 "?¿AVjf Éŝ Жя"
text 2800 2300 font=Arial size=24 angle=270 "?¿AVjf Éŝ Жя"
page letter landscape
text 1200 1200 font="Courier New" size=24 angle=0 "?¿AVjf Éŝ Жя"
text 1500 3900 font="Courier New" size=24 angle=90 "?¿AVjf Éŝ Жя"
text 5400 1100 font="Courier New" size=24 angle=180 "?¿AVjf Éŝ Жя"
text 2800 2300 font="Courier New" size=24 angle=270 "?¿AVjf Éŝ Жя"
)",
     {}},

    // A polyline with bevelled joins (drawn as curves whose control points
    // lie on their ends): PCL 5e mitred its sharp corners.
    {"polyline_bevel_joins", R"(document
page letter landscape
polyline 858,2474 657,2131 591,2478 639,2792 902,2680 pen=108/208020 brush=none join=bevel
)",
     {}},
    // Round caps on one page, then a polyline that asks for no cap: PCL 5e
    // drew it with the round caps of the page before.
    {"line_attributes_start_each_page", R"(document
page letter portrait
polyline 600,600 2400,600 pen=120/000000 brush=none cap=round
page letter portrait
polyline 4092,5396 3566,5294 3680,5761 pen=138/000000 brush=none
)",
     {}},
    // A corner of 13 degrees under the default join: PCL 5e bevelled it
    // (the printer's miter limit is 5), the other languages mitre up to 10.
    {"default_miter_limit", R"(document
page letter portrait
polyline 600,600 3000,870 600,1140 pen=120/000000 brush=none
)",
     {}},
    // Pattern brushes and pens of two grays on a monochrome printer: PCL 5e
    // dithered the tile pixel by pixel, so that a small tile's grays came
    // out as ink or paper (the mean far from the colours'): a brush alone,
    // a pen and a brush of the same colours, tiles without a background,
    // and a tile under a gray pen.
    {"two_gray_tile_brush", R"(document
page letter landscape
ellipse 734 3898 1451 4432 pen=none brush=tile:4x4:20E00000:A0A0A0:602080:0:1
)",
     {}},
    {"two_colour_tile_pen_and_brush", R"(document
page letter portrait
ellipse 1977 698 2706 1226 pen=43/tile:8x8:10182A0270068488:C02020:000000:0:1 brush=tile:4x4:20A020A0:C02020:000000:0:1
)",
     {}},
    {"two_gray_tiles_without_background", R"(document
page letter portrait
ellipse 3476 3958 4266 4392 pen=10/tile:8x8:17000881120A9520:C8C8C8:C08040:1:0 brush=tile:4x4:10A04000:000000:A0A0A0:0:0
)",
     {}},
    {"two_gray_tile_under_a_gray_pen", R"(document
page letter landscape
rect 5084 3621 5716 4050 pen=155/A0A0A0 brush=tile:8x8:FFF7FFDFFBBFFFB8:602080:A0A0A0:0:1
)",
     {}},
    // The edge of a figure filled with a pattern: PCL 5e drew a gray pen's
    // halftone transparent, so that the fill showed between its dots: a
    // colour pen, a tile pen and a tile pen without a background.
    {"gray_pen_over_a_tile_fill", R"(document
page a4 portrait
rect 1910 739 2730 1293 pen=160/602080 brush=tile:8x8:00004CA080101000:000000:208020:1:1
)",
     {}},
    {"tile_pen_over_a_tile_fill", R"(document
page letter portrait
rect 608 677 1306 1356 pen=159/tile:8x8:0029000030040101:404040:000000:0:1 brush=tile:8x8:046080519020119A:000000:808080:0:1
)",
     {}},
    {"tile_pen_without_background_over_a_tile_fill", R"(document
page letter portrait
rect 3487 5297 4286 5927 pen=120/tile:8x8:C87F7FF1A9E969AE:C02020:C8C8C8:1:0 brush=tile:8x8:300200080C008020:C02020:000000:0:1
)",
     {}},

    // ---- Dashes at corners ----
    // Dashed rectangles whose dashes end exactly at corners (the bottom
    // edge of the first starts with a gap after a dash that runs down the
    // right edge to the corner, the left edge after a dash along the
    // bottom): PCL XL mitred those corners as though the dashes ran on
    // round them; PCL 5e and PostScript leave them open.
    {"dashes_ending_at_corners", R"(document
page letter portrait
rect 600 600 966 785 pen=120/000000 brush=none dash=185,181 cap=flat
)",
     {}},
    {"dash_ending_at_a_corner_with_tiles_and_a_clip", R"(document
page letter landscape
rect 2051 2314 2599 2683 pen=143/tile:8x8:F3A562CFFA8F1EF3:602080:C08040:1:0 brush=tile:4x4:B050E090:000000:FFFFFF:1:1 dash=185,181 clip=2264,2114,2799,2883
)",
     {}},
    // A wide dashed polyline with a corner of 24 degrees: the gap 164 dots
    // before the corner lies under the dash that starts 67 dots after it on
    // the other leg, and every language inks it; the judge expected paper
    // there.
    {"gap_under_the_other_leg_of_a_sharp_corner", R"(document
page a4 portrait
polyline 2674,5442 2059,5292 2504,5633 pen=139/000000 brush=none dash=256,35,134,275 cap=flat
)",
     {}},

    // ---- Patterns, pens and raster operations ----
    // A dashed line (with the square caps of the line before) that ends
    // within a unit of a dash's start: PCL XL and PostScript print that
    // dash's cap, a square at the line's end; PCL 5e, whose line type had
    // no phase, printed nothing there.
    {"dash_starting_at_the_end_of_a_line", R"(document
page a4 landscape
polyline 1577,2387 1068,2236 748,2493 1216,2703 pen=27/tile:8x8:1B00000444020000:000000:404040:1:0 brush=none cap=square
polyline 4120,3699 3752,3574 3770,3882 3964,4090 pen=55/602080 brush=none dash=212,279
)",
     {}},

    // A pattern brush with a background under the transparent pattern copy
    // (0xA0F0) over a half black ground: its white leaves the page as it
    // is in PCL 5e and PCL XL; PostScript painted it white over the black,
    // its transparent variant made only for tiles without a background and
    // only when the operation came before the pattern.
    {"transparent_pattern_copy_over_black", R"(document
page letter landscape
ellipse 846 3573 1332 4382 pen=none brush=tile:8x8:FBBBFFFEDFF7FDEF:A0A0A0:FFFFFF:0:1 rop=A0F0/1 over
)",
     {}},
    // The same with a pen pattern and a brush pattern side by side, each
    // defined before the operation: each finds its own transparent variant.
    {"transparent_pen_and_brush_patterns", R"(document
page letter portrait
rect 600 600 1800 1500 pen=150/tile:8x8:7FFFFFFFFFFFFFFF:000000:FFFFFF:1:1 brush=tile:8x8:FFFFFFFFFFFFFF7E:000000:FFFFFF:1:1 rop=A0F0/1 over
)",
     {}},

    // A tile of one colour on white (its 1 bits or its 0 bits coloured,
    // scaled or not) under the transparent pattern copy (0xA0F0) and the
    // source or the pattern (0xA0FC) over a half black ground, as a brush
    // (a rectangle, an ellipse, a polygon), as a pen, as both, and beside
    // a plain pen; on a page of its own and on a turned page of a 2-up
    // sheet: its colour covers the black and its white leaves it. PCL XL
    // left the black showing under the colour (the printer's pattern
    // transparency merged the colour with the page bit by bit); it now
    // paints such a tile in two opaque passes. In a job in grays PCL 5e
    // still prints the black there (its halftoned tile's paper dots are
    // transparent too) on the judge's printer, which takes no raster
    // operations (one that does paints it in two mask passes:
    // TransparentTileOverBlackTest).
    {"transparent_tile_of_one_colour_over_black", R"(document 296=0
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
ellipse 2400 600 3600 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:208040:0:1 rop=A0F0/1 over
polygon 600,2100 1800,2100 1800,3000 600,3000 pen=none brush=tile:8x8:0410212260382AA0:C02020:FFFFFF:1:1 rop=A0FC/1 over
rect 2400 2100 3600 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
rect 600 3600 1800 4500 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=tile:8x8:0410212260382AA0:C02020:FFFFFF:1:1 rop=A0FC/1 over
rect 2400 3600 3600 4500 pen=150/808080 brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
page letter portrait nup=2/1/90
rect 600 600 1800 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
rect 2400 2100 3600 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
)",
     {}},
    {"transparent_tile_of_one_colour_over_black_in_grays", R"(document 296=1
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
ellipse 2400 600 3600 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:208040:0:1 rop=A0F0/1 over
polygon 600,2100 1800,2100 1800,3000 600,3000 pen=none brush=tile:8x8:0410212260382AA0:C02020:FFFFFF:1:1 rop=A0FC/1 over
rect 2400 2100 3600 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
rect 600 3600 1800 4500 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=tile:8x8:0410212260382AA0:C02020:FFFFFF:1:1 rop=A0FC/1 over
rect 2400 3600 3600 4500 pen=150/808080 brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
page letter portrait nup=2/1/90
rect 600 600 1800 1500 pen=none brush=tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:C02020:1:1 rop=A0F0/1 over
rect 2400 2100 3600 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
)",
     {}},

    // The same tile as the pen of a polyline, a curve and an ellipse (paths
    // of curves), solid and dashed, in grays, on a page of its own and on a
    // turned page of a 2-up sheet: the judge reads the pen's gray along the
    // lines' legs, the curve's straight runs, round the ellipse where it
    // bends gently and in the middle of each long dash, and over the black
    // ground what the operation prints there. PCL 5e printed a dashed pen
    // black over the black on the judge's printer (without raster
    // operations: the generator laid only solid pens on their dots). The
    // rectangle's band straddles its ground's edges: its dashes are read
    // off the ground only.
    {"transparent_tile_pens_on_lines_and_curves_over_black_in_grays", R"(document 296=1
page letter portrait
polyline 600,700 1200,1400 1800,700 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
curve 2400,2100 3000,1800 3300,3300 3600,3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0FC/1 over
ellipse 600 2100 1800 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
rect 2400 3600 3600 4500 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none dash=200,100 rop=A0F0/1 over
polyline 600,4400 1200,3700 1800,4400 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none dash=250,100 rop=A0FC/1 over
page letter portrait nup=2/1/90
polyline 600,700 1200,1400 1800,700 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
curve 2400,2100 3000,1800 3300,3300 3600,3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0FC/1 over
ellipse 600 2100 1800 3000 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none rop=A0F0/1 over
rect 2400 3600 3600 4500 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none dash=200,100 rop=A0F0/1 over
polyline 600,4400 1200,3700 1800,4400 pen=150/tile:8x8:FBEFDEDD9FC7D55F:FFFFFF:2040C0:1:1 brush=none dash=250,100 rop=A0FC/1 over
)",
     {}},

    // Lines drawn after a black and white image under 0xB0BA (the brush
    // merged where the image is black) and under the transparent 0xA088
    // (black where it is black), each over a half black ground: the lines
    // print in their own pen in every language.
    {"lines_after_mask_images", R"(document
page letter portrait
image 2010 436 2728 1502 bits=8x4:FFFEEFFA c0=000000 c1=FFFFFF rop=B0BA/1 over
polyline 2599,2183 2349,2075 2293,2459 2499,2709 pen=114/000000 brush=none cap=round join=miter/9
page letter portrait
image 3341 355 4454 1533 bits=12x6:00200210A000000000C08800 c0=000000 c1=FFFFFF rop=A088/1 over
polygon 4303,2300 3846,2138 3615,2215 3821,2549 4044,2661 pen=140/602080 brush=none join=miter/5
)",
     {}},

    // Black and white and gray images under the masks and the transparent
    // copy in PCL 5e's colour modes (colour, and gray by pen colours), each
    // over a half black ground: PCL 5e printed the images' own pixels, as
    // though no operation were in force.
    {"mask_operations_in_the_colour_modes", R"(document 296=0
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0B8/1 over
image 2400 600 3300 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0E2/1 over
image 600 1800 1500 2400 bits=8x4:84E008A0 c0=808080 c1=FFFFFF rop=A0CC/1 over
image 2400 1800 3300 2400 bits=8x4:84E008A0 c0=FFFFFF c1=000000 rop=B022/1 over
document 296=1
page letter portrait
image 600 600 1500 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=B0B8/1 over
image 2400 600 3300 1200 bits=8x4:84E008A0 c0=000000 c1=FFFFFF rop=A0E2/1 over
)",
     {}},

    // ---- Pattern pens and brushes alike ----
    {"pattern_pen_without_background", R"(document
page letter portrait
rect 392 451 873 1398 pen=91/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=FFFFFF
)",
     {}},
    // A pen's tile with few clear bits (PCL XL printed it four times its
    // size, so that its ink met neither of the other languages').
    {"pattern_pen_with_few_clear_bits", R"(document
page letter portrait
rect 609 2230 1091 2932 pen=48/tile:8x8:BEFFFFBFFBBFCFEF:208020:FFFFFF:0:0 brush=FFFFFF
)",
     {}},

    {"pattern_paints_over_black", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 over
rect 2400 600 3600 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 over
rect 600 2100 1800 3000 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=none over
rect 2400 2100 3600 3000 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 brush=none over
ellipse 600 3600 1800 4500 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=none over
polyline 2400,3600 3600,4500 2400,4500 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=none over
)",
     {}},
    {"pattern_paints_under_operations", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 rop=A0F0/1 over
rect 2400 600 3600 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 rop=A0F0/1 over
rect 600 2100 1800 3000 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 rop=B0F0/1 over
rect 2400 2100 3600 3000 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 rop=B0F0/1 over
rect 600 3600 1800 4500 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=none rop=A0F0/1 over
rect 2400 3600 3600 4500 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 brush=none rop=A0F0/1 over
)",
     {}},
    {"pattern_paints_in_colour", R"(document 296=0
page letter portrait
rect 600 600 1800 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 over
rect 2400 600 3600 1500 pen=none brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1 over
rect 600 2100 1800 3000 pen=150/tile:8x8:3F3FFFFFFFFFFFFF:C02020:000000:0:1 brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1
ellipse 2400 2100 3600 3000 pen=150/tile:8x8:28004000C0040600:FFFFFF:2040C0:0:0 brush=tile:8x8:3F3FFFFFFFFFFFFF:C02020:000000:0:1
polyline 600,3600 1800,4500 600,4500 pen=150/tile:8x8:3F3FFFFFFFFFFFFF:C02020:000000:0:0 brush=none over
rect 2400 3600 3600 4500 pen=150/808080 brush=tile:8x8:28004000C0040600:FFFFFF:2040C0:0:1
)",
     {}},

    // ---- Found by the pages of what users print (marked until mended) ----
    // Bullets, circles and subscripts in the Type 1 outlines PostScript
    // downloads by default: a contour without a point on the curve (a
    // circle drawn by its control points alone) was left out, so that "●"
    // vanished, "⊕" lost its ring and "₀" printed as a blob (mended).
    {"circles_bullets_and_subscripts_in_type1", R"(document
page letter portrait
text 240 700 font="DejaVu Serif" size=72 angle=0 "●⊕⊗⊙"
text 240 1500 font="DejaVu Serif" size=48 angle=0 "★ ☆ ♠"
)",
     {}},
    // The same texts in Type 42 fonts, which carry the outlines as they
    // are: every language prints them alike.
    {"circles_bullets_and_subscripts_in_type42", R"(document 570=0
page letter portrait
text 240 700 font="DejaVu Serif" size=72 angle=0 "●⊕⊗⊙"
text 240 1500 font=Arial size=48 angle=0 "x₀ x² • ○ € ™"
)",
     {}},
    // A colour image stored red first on pages n-up turns by a quarter
    // and a half turn, in grays and in colour: PCL 5e swapped its red and
    // blue (mended).
    {"turned_colour_image", R"(document
page letter portrait nup=4/1/90
image 600 600 1800 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=rgb
page letter portrait nup=2/0/180
image 600 600 1800 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=rgb
document 296=0
page letter portrait nup=4/1/90
image 600 600 1800 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=rgb
)",
     {}},
    // A line and a curve across the page whose ends lie more than 32,767
    // dots apart: PCL XL squeezed each step into 16 bits, so that the line
    // vanished and the curve came back on itself (mended).
    {"segments_beyond_16_bits", R"(document
page letter portrait
polyline -16000,1200 20000,1300 pen=60/000000 brush=none
curve -4561,2453 7635,2331 19831,2890 32000,2577 pen=80/C02020 brush=none
polyline -32000,4000 2400,4200 32000,4100 pen=60/000000 brush=none join=round
)",
     {}},
    // One face at three sizes and at an angle in Type 42 fonts: PostScript
    // downloaded it four times (mended).
    {"type42_face_at_several_sizes", R"(document 570=0
page letter portrait
text 600 600 font=Arial size=10 angle=0 "Abc"
text 600 1400 font=Arial size=20 angle=0 "Abc"
text 600 2200 font=Arial size=30 angle=0 "Abc"
text 2400 3000 font=Arial size=20 angle=30 "Abc"
)",
     {}},
    // A 16-bit image printed in grays: its red printed as dark as its
    // blue and its blue as light as its red, in every language.
    {"sixteen_bit_image_in_grays", R"(document
page letter portrait
image 600 600 1800 1500 px=16:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000
image 2400 600 3600 1500 px=16:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=masks
)",
     {}},
    // The same 16-bit images, and 32-bit ones, in grays on pages n-up
    // turns.
    {"sixteen_bit_images_in_grays_turned", R"(document
page letter portrait nup=4/1/90
image 600 600 1800 1500 px=16:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000
image 2400 600 3600 1500 px=32:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=masks
page letter portrait nup=2/0/180
image 600 600 1800 1500 px=16:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=masks
)",
     {}},
    // Drawings clipped to the outside of a rectangle: PostScript drew them
    // inside it instead.
    {"outside_clip", R"(document
page letter portrait
rect 600 600 1800 1500 pen=none brush=808080 clipout=400,400,1000,1000
text 2400 1200 font=Arial size=48 angle=0 clipout=2300,800,2700,1400 "Outside"
)",
     {}},
    // Outside clips over an image, an ellipse and a text, upright and on
    // pages n-up turns.
    {"outside_clips_over_images_and_on_turned_pages", R"(document
page letter portrait
image 600 600 1800 1500 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 clipout=1000,400,1400,1000
ellipse 2400 600 3600 1500 pen=none brush=404040 clipout=2800,800,3200,1300
page letter portrait nup=4/1/90
rect 600 600 1800 1500 pen=none brush=808080 clipout=400,400,1000,1000
image 2400 600 3600 1500 px=4:4x2:01230123 pal=000000,555555,AAAAAA,FFFFFF clipout=2700,500,3300,1000
text 600 3000 font=Arial size=48 angle=0 clipout=500,2600,900,3200 "Outside"
page letter portrait nup=2/0/180
rect 600 600 1800 1500 pen=none brush=808080 clipout=1000,1000,1400,1600
)",
     {}},
    // An ellipse clipped to an ellipse's path after a rectangle clipped
    // elsewhere: PCL 5e kept the rectangle's clip, and the ellipse vanished;
    // a line, a text and an image clipped to an ellipse were not cut, on an
    // upright page and on one turned in its n-up cell.
    {"path_clip_after_a_rectangle_clip", R"(document
page letter portrait
rect 2400 600 3600 1500 pen=none brush=808080 clip=2300,500,3000,1600
ellipse 600 2400 1800 3300 pen=none brush=808080 clipellipse=700,2300,1700,3400
polyline 2400,2400 3600,3300 pen=60/000000 brush=none clipellipse=2500,2300,3500,3400
text 600 4300 font=Arial size=48 angle=0 clipellipse=500,3800,1700,4500 "Ellipse"
image 2400 3900 3600 4800 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 clipellipse=2300,3800,3700,4900
page letter portrait nup=4/1/90
rect 600 600 1800 1500 pen=40/000000 brush=808080 clipellipse=500,500,1900,1600
)",
     {}},
    // Images after a blue text in colour: PCL 5e printed their black in
    // the text's blue and lightened their other colours (the printer
    // combines colour raster with the foreground the text set), on the
    // text's page and on the pages after it, n-up ones among them.
    {"colour_images_after_a_text", R"(document 296=0
page letter portrait
text 319 5841 font=Arial size=36 angle=0 colour=2040C0 "S"
image 600 514 1500 1212 px=1:4x2:10000110 pal=A0A0A0,000000
image 1845 514 2992 1212 px=4:4x2:01230123 pal=A0A0A0,000000,FF0000,00FF00
image 3300 514 4400 1212 px=24:4x2:A0A0A0000000FF000000FF00A0A0A0000000FF000000FF00
)",
     {}},
    {"colour_images_on_the_pages_after_a_text", R"(document 296=0
page letter portrait
text 319 5841 font=Arial size=36 angle=0 colour=2040C0 "S"
page letter portrait
image 600 514 1500 1212 px=1:4x2:10000110 pal=A0A0A0,000000
image 3300 514 4400 1212 px=24:4x2:A0A0A0000000FF000000FF00A0A0A0000000FF000000FF00
page letter portrait nup=4/1/90
image 1845 514 2992 1212 px=4:4x2:01230123 pal=A0A0A0,000000,FF0000,00FF00
image 3300 514 4400 1212 px=24:4x2:A0A0A0000000FF000000FF00A0A0A0000000FF000000FF00
)",
     {}},
    // Dashed lines and outlines started part way into their pattern, in a
    // gap: PCL 5e put a dash of no length in every gap, a dot with round or
    // square caps.
    {"dash_offsets", R"(document
page letter portrait
polyline 600,600 4200,600 pen=80/000000 brush=none dash=200,300@250 cap=round
polyline 600,1200 4200,1200 pen=80/000000 brush=none dash=79,295@183 cap=round
rect 600 1800 2400 2700 pen=60/000000 brush=C8C8C8 dash=150,250@300 cap=round
polygon 3000,1800 4200,1800 3600,2700 pen=60/000000 brush=none dash=120,200,60,200@260 cap=square
ellipse 600 3300 2400 4200 pen=60/000000 brush=none dash=150,250@220 cap=round
curve 2700,4200 3200,3300 3700,4400 4200,3500 pen=60/000000 brush=none dash=150,250@1400 cap=round
)",
     {}},
    // A mirrored image cut by a clip: PCL XL and PostScript showed the
    // columns of its other side in what the clip leaves.
    {"mirrored_image_cut_by_a_clip", R"(document
page letter portrait
image 600 1500 3000 2100 px=4:8x1:01234567 pal=000000,202020,404040,606060,808080,A0A0A0,C0C0C0,E0E0E0 store=mirror clip=1500,1400,3100,2200
)",
     {}},
    // Mirrored images of other depths cut by clips, from a source with an
    // origin, upright and on pages n-up turns.
    {"mirrored_images_cut_by_clips_and_turned", R"(document
page letter portrait
image 600 600 1800 1500 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 store=mirror clip=1100,500,1900,1600
image 2400 600 3600 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=mirror src=1,0,4,2 clip=2300,500,3000,1600
image 600 2400 3000 2700 px=1:8x1:00110101 pal=FFFFFF,000000 store=mirror clip=500,2300,1500,2800
page letter portrait nup=4/1/90
image 600 1500 3000 2100 px=4:8x1:01234567 pal=000000,202020,404040,606060,808080,A0A0A0,C0C0C0,E0E0E0 store=mirror clip=1500,1400,3100,2200
image 600 2400 1800 3300 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 store=mirror src=1,0,3,2
page letter portrait nup=2/0/180
image 600 1500 3000 2100 px=4:8x1:01234567 pal=000000,202020,404040,606060,808080,A0A0A0,C0C0C0,E0E0E0 store=mirror src=2,0,7,1 clip=500,1400,2000,2200
)",
     {}},
    // Images one pixel wide (or drawn from a column of one): PCL XL
    // printed their first row all the way down.
    {"one_pixel_wide_images", R"(document
page letter portrait
image 600 600 1200 1800 px=4:1x2:03 pal=616161,898989,090909,F1F1F1
image 1800 600 2400 1800 px=1:1x2:01 pal=FFFFFF,000000
image 3000 600 4200 1800 px=4:4x2:01230123 pal=616161,898989,090909,F1F1F1 src=1,0,2,2
)",
     {}},
    // Images one pixel wide stored other ways, at 8 bits, cut to one
    // column by a clip, mirrored, on a page n-up turns, and a pattern tile
    // one pixel wide.
    {"one_pixel_wide_images_of_every_kind", R"(document
page letter portrait
image 600 600 1200 1800 px=4:1x3:031 pal=616161,898989,090909,F1F1F1 store=rle+bottomup
image 1800 600 2400 1800 px=8:1x2:0102 pal=FFFFFF,000000,808080
image 3000 600 4200 1800 px=1:4x2:10000110 pal=FFFFFF,000000 clip=2900,500,3300,1900
image 600 2400 1800 3000 px=4:4x2:01230123 pal=616161,898989,090909,F1F1F1 store=mirror src=2,0,3,2
rect 2400 2400 3600 3300 pen=none brush=tile:1x8:8000800000800080:000000:FFFFFF:0:1
page letter portrait nup=4/1/90
image 600 600 1200 1800 px=4:1x2:03 pal=616161,898989,090909,F1F1F1
image 1800 600 2400 1800 px=1:1x2:01 pal=FFFFFF,000000
)",
     {}},
    // Curves turning back on themselves between segments, with bevelled
    // joins and the default, open and closed and filled: PCL 5e mitred the
    // turns into long spikes.
    {"curve_segments_turning_back", R"(document
page letter portrait
curve 993,1463 805,1909 1012,1528 1280,1452 998,1457 842,1492 1245,1341 pen=38/000000 brush=none join=bevel
curve 524,3862 739,3796 684,3772 707,3789 526,3861 720,3792 820,3712 pen=152/602080 brush=none
curve 2524,3862 2739,3796 2684,3772 2707,3789 2526,3861 2720,3792 2524,3862 closed pen=120/000000 brush=C8C8C8
)",
     {}},
    // Dashed lines on pages printed 2-, 4- and 6-up, upright and turned:
    // PCL 5e kept the dashes at their full length.
    {"dashes_on_a_page_printed_smaller", R"(document
page letter portrait nup=2/0/0
rect 600 600 3000 2400 pen=40/000000 brush=none dash=300,200 cap=flat
polyline 600,3600 600,5600 pen=40/000000 brush=none dash=300,200 cap=flat
page letter portrait nup=4/1/90
rect 600 600 3000 2400 pen=40/000000 brush=none dash=300,200 cap=flat
page letter landscape nup=6/4/180
polyline 600,600 4000,600 pen=60/000000 brush=none dash=300,200@100 cap=round
)",
     {}},
    // A line, a curve, a closed curve and a rectangle's edge in colour:
    // PCL 5e printed the first pen of a page red (its colour went into
    // the palette the GL/2 set-up then switched from).
    {"pens_in_colour", R"(document 296=0
page letter portrait
rect 3528 3200 4311 3757 pen=150/A0A0A0 brush=602080
polyline 600,4000 3600,4000 pen=109/2040C0 brush=none
curve 600,5000 1600,4600 2600,5400 3600,5000 pen=109/000000 brush=none
curve 3984,2534 4091,2402 4240,2412 4221,2180 4223,2010 4147,1896 4053,1896 3948,1768 3872,1912 3782,2054 3860,2224 3924,2327 3984,2534 closed pen=114/602080 brush=808080
)",
     {}},

    // ---- Pages every language prints alike ----
    // Images of every depth stored every way a bitmap holds them (a palette
    // of colours or of grays, run-length data, bottom-up rows, mirrored
    // rows, red first, three planes, 32-bit masks), whole or in part, and
    // one sent at the device's resolution.
    {"images_of_every_depth_and_storage", R"(document
page letter portrait
image 600 600 1800 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=rgb
image 2400 600 3600 1500 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 store=rle
image 600 2400 1800 3300 px=4:4x2:01230123 pal=FF0000,00FF00,0000FF,FFFF00 store=rle+bottomup
image 2400 2400 3600 3300 px=32:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=masks
image 600 4200 1800 5100 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 store=planes+mirror
image 2400 4200 3600 5100 px=8:4x2:00204060A0C0E0FF pal=000000,010101,020202,030303,040404,050505,060606,070707,080808,090909,0A0A0A,0B0B0B,0C0C0C,0D0D0D,0E0E0E,0F0F0F,101010,111111,121212,131313,141414,151515,161616,171717,181818,191919,1A1A1A,1B1B1B,1C1C1C,1D1D1D,1E1E1E,1F1F1F,202020,212121,222222,232323,242424,252525,262626,272727,282828,292929,2A2A2A,2B2B2B,2C2C2C,2D2D2D,2E2E2E,2F2F2F,303030,313131,323232,333333,343434,353535,363636,373737,383838,393939,3A3A3A,3B3B3B,3C3C3C,3D3D3D,3E3E3E,3F3F3F,404040,414141,424242,434343,444444,454545,464646,474747,484848,494949,4A4A4A,4B4B4B,4C4C4C,4D4D4D,4E4E4E,4F4F4F,505050,515151,525252,535353,545454,555555,565656,575757,585858,595959,5A5A5A,5B5B5B,5C5C5C,5D5D5D,5E5E5E,5F5F5F,606060,616161,626262,636363,646464,656565,666666,676767,686868,696969,6A6A6A,6B6B6B,6C6C6C,6D6D6D,6E6E6E,6F6F6F,707070,717171,727272,737373,747474,757575,767676,777777,787878,797979,7A7A7A,7B7B7B,7C7C7C,7D7D7D,7E7E7E,7F7F7F,808080,818181,828282,838383,848484,858585,868686,878787,888888,898989,8A8A8A,8B8B8B,8C8C8C,8D8D8D,8E8E8E,8F8F8F,909090,919191,929292,939393,949494,959595,969696,979797,989898,999999,9A9A9A,9B9B9B,9C9C9C,9D9D9D,9E9E9E,9F9F9F,A0A0A0,A1A1A1,A2A2A2,A3A3A3,A4A4A4,A5A5A5,A6A6A6,A7A7A7,A8A8A8,A9A9A9,AAAAAA,ABABAB,ACACAC,ADADAD,AEAEAE,AFAFAF,B0B0B0,B1B1B1,B2B2B2,B3B3B3,B4B4B4,B5B5B5,B6B6B6,B7B7B7,B8B8B8,B9B9B9,BABABA,BBBBBB,BCBCBC,BDBDBD,BEBEBE,BFBFBF,C0C0C0,C1C1C1,C2C2C2,C3C3C3,C4C4C4,C5C5C5,C6C6C6,C7C7C7,C8C8C8,C9C9C9,CACACA,CBCBCB,CCCCCC,CDCDCD,CECECE,CFCFCF,D0D0D0,D1D1D1,D2D2D2,D3D3D3,D4D4D4,D5D5D5,D6D6D6,D7D7D7,D8D8D8,D9D9D9,DADADA,DBDBDB,DCDCDC,DDDDDD,DEDEDE,DFDFDF,E0E0E0,E1E1E1,E2E2E2,E3E3E3,E4E4E4,E5E5E5,E6E6E6,E7E7E7,E8E8E8,E9E9E9,EAEAEA,EBEBEB,ECECEC,EDEDED,EEEEEE,EFEFEF,F0F0F0,F1F1F1,F2F2F2,F3F3F3,F4F4F4,F5F5F5,F6F6F6,F7F7F7,F8F8F8,F9F9F9,FAFAFA,FBFBFB,FCFCFC,FDFDFD,FEFEFE,FFFFFF
page letter portrait
image 600 600 1800 1500 px=24:6x3:2040C0602080C08040C08040FFFFFF000000000000C02020FF00FFFF0000FFFFFFFF00FFC02020C08040FFFFFFC0202000FF0000FFFF store=mirror src=1,0,3,1
image 2400 600 3600 1500 px=4:8x1:01234567 pal=000000,202020,404040,606060,808080,A0A0A0,C0C0C0,E0E0E0 store=mirror
image 600 2400 1800 3300 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000 prescaled
image 2400 2400 3600 3300 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000 src=1,0,4,2 clip=2300,2300,3300,3400
)",
     {}},
    // Colour images (and a gray one) in a job in colour.
    {"images_in_colour", R"(document 296=0
page letter portrait
image 600 600 1800 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000
image 2400 600 3600 1500 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000
image 600 2400 1800 3300 px=16:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000
image 2400 2400 3600 3300 px=4:4x2:01230123 pal=000000,555555,AAAAAA,FFFFFF store=bottomup
)",
     {}},
    // A page placed in an n-up cell at each turn: its shapes, image and
    // text land where the placement puts them.
    {"pages_turned_in_their_cells", R"(document
page letter portrait nup=2/0/0
rect 600 600 1800 1500 pen=40/000000 brush=808080
image 2400 600 3600 1500 px=8:4x2:0001020304050607 pal=FF0000,00FF00,0000FF,FFFF00,C02020,808080,FFFFFF,000000
text 600 3000 font=Arial size=48 angle=0 "Hello"
page letter portrait nup=4/1/90
rect 600 600 1800 1500 pen=40/000000 brush=808080
image 2400 600 3600 1500 px=24:4x2:FF000000FF000000FFFFFF00C02020808080FFFFFF000000
text 600 3000 font=Arial size=48 angle=0 "Hello"
page letter landscape nup=6/4/180
ellipse 600 600 1800 1500 pen=60/000000 brush=C8C8C8
polygon 2400,600 3600,600 3000,1500 pen=none brush=404040
text 600 3000 font="Times New Roman" size=48 angle=90 "Turned"
page a4 portrait nup=9/8/270
rect 600 600 3000 2400 pen=120/2040C0 brush=none
text 600 4000 font=Arial size=60 angle=0 "Nine"
)",
     {}},
    // Lines and curves from beyond one edge of the page to beyond the
    // other, within what 16 bits step, upright and on an n-up page.
    {"lines_and_curves_across_the_page", R"(document
page letter portrait
polyline -300,1200 5200,1300 pen=60/000000 brush=none
curve -10000,2453 0,2331 10000,2890 20000,2577 pen=80/C02020 brush=none
polyline 2400,-8000 2500,20000 pen=60/000000 brush=none
page letter landscape nup=2/1/90
polyline -300,1200 6700,1300 pen=60/000000 brush=none
curve -1000,2453 3000,2331 9000,2890 20000,2577 pen=80/000000 brush=none
)",
     {}},
    // Stars that cross themselves and ellipses with a hole filled by
    // either rule, closed curves, clips to a list of rectangles.
    {"fill_rules_closed_curves_and_rectangle_lists", R"(document
page letter portrait
ellipse 600 5400 1800 6300 hole=900,5625,1500,6075 pen=none brush=404040 fill=evenodd
ellipse 2400 5400 3600 6300 hole=2700,5625,3300,6075 pen=30/000000 brush=808080 fill=winding
polygon 1200,600 1553,1685 629,1015 1771,1015 847,1685 pen=none brush=404040 fill=evenodd
polygon 3000,600 3353,1685 2429,1015 3571,1015 2647,1685 pen=none brush=404040 fill=winding
curve 600,2400 1600,2000 2000,3000 1200,3400 600,3600 400,3000 600,2400 closed pen=40/000000 brush=A0A0A0
ellipse 2400 2400 3600 3300 pen=none brush=808080 clips=2200,2300,2800,3400/3200,2300,3800,3400
rect 600 4200 1800 5100 pen=none brush=808080 clips=400,4000,1000,5300/1400,4000,2000,5300
text 2400 4800 font=Arial size=48 angle=0 clips=2300,4300,2800,4900/3100,4300,4000,4900 "Clipped"
)",
     {}},

    {"shapes_image_and_texts", R"(document
page letter portrait
image 2400 2000 3600 2600 bits=8x4:F00F0FF0 c0=000000 c1=FFFFFF
rect 600 600 1800 1500 pen=40/000000 brush=808080
ellipse 2400 600 3600 1500 pen=none brush=2040C0
polyline 600,2000 1200,2600 1800,2000 pen=60/000000 brush=none cap=round join=round
text 600 3600 font=Arial size=24 angle=0 "Hello, page 12"
text 2400 4800 font=Times size=18 angle=90 "Turned up"
page letter landscape
rect 600 600 1800 1500 pen=20/000000 brush=C8C8C8
text 2400 1200 font="Courier New" size=14 angle=0 "Landscape text"
)",
     {}},
    // An italic "x" whose arm reaches a sheet pixel into the cell of the
    // "t" after it in PCL 5e and PostScript and not in PCL XL: the judge
    // read the arm as the "t"'s edge, 1.9 points early. The ink of the
    // glyphs before a glyph is not its own.
    {"italic_arm_in_the_next_cell", R"(document
page letter portrait
text 3314 2319 font="Courier New" size=18 angle=0 italic "Text Т"
)",
     {}},
    // Seed 86444's case 93: a figure with a pen of a pattern tile and a
    // plain fill under a clip of two rectangles, its fill lost under the
    // second in PCL 5e (the fill now selects its palette again).
    {"tile_pen_and_plain_fill_under_two_clip_rectangles", R"(document 296=0
page letter portrait
polygon 4322,5502 3896,5249 3735,5330 3587,5682 3754,5764 4035,5689 pen=16/tile:16x16:9C7E7FDEE77BEFFFFB5FF7F5E766DE7FBF71BFBBDFFDBBF037BB6EFFB3E536FD:FFFFFF:000000:1:0 brush=208020 clips=3387,5049,4522,5434/3387,5552,4522,5964
)",
     {}},
    // Seed 87222's case 79: a curve with a wide pen of a pattern tile,
    // after a rectangle without joins (its join still in force): PCL XL
    // inked a round bulge at the curve's tight turn where PCL 5e and
    // PostScript end its pieces square. Under NoJoin the printer still
    // joins the pieces it flattens a curve into round; such a curve now
    // goes as chords.
    {"wide_tile_pen_curve_after_a_figure_without_joins", R"(document
page letter portrait
rect 2454 5453 2959 5899 pen=25/2040C0 brush=404040 join=none
curve 4086,3931 3594,4131 3865,3883 4048,4160 3851,3950 3997,3888 4137,3962 pen=129/tile:16x16:019146020070002112A0CC002005A01CB002182918C908A06C0028A291014910:602080:C08040:1:0 brush=none
)",
     {}},
    // Its siblings: a solid pen without joins (the fault was any pen's),
    // a narrower one, a dashed one, a closed and filled curve, a tile pen
    // that takes the join of the curve before it; and beside them curves
    // with mitres and bevels and polylines without joins, which printed
    // alike already.
    {"wide_curves_without_joins", R"(document
page letter portrait
curve 1086,931 594,1131 865,883 1048,1160 851,950 997,888 1137,962 pen=129/000000 brush=none join=none
curve 2586,931 2094,1131 2365,883 2548,1160 2351,950 2497,888 2637,962 pen=129/000000 brush=none join=miter/10
curve 4086,931 3594,1131 3865,883 4048,1160 3851,950 3997,888 4137,962 pen=129/000000 brush=none join=bevel
curve 1086,2431 594,2631 865,2383 1048,2660 851,2450 997,2388 1137,2462 pen=60/000000 brush=none join=none
curve 2586,2431 2094,2631 2365,2383 2548,2660 2351,2450 2497,2388 2637,2462 pen=129/tile:16x16:019146020070002112A0CC002005A01CB002182918C908A06C0028A291014910:602080:C08040:1:0 brush=none
curve 4086,2431 3594,2631 3865,2383 4048,2660 3851,2450 3997,2388 4137,2462 pen=110/000000 brush=none join=none dash=300,120 cap=flat
curve 1086,3931 594,4131 865,3883 1048,4160 851,3950 997,3888 1137,3962 closed pen=100/404040 brush=C8C8C8 join=none
polyline 600,5000 1400,5100 700,5200 pen=129/000000 brush=none join=none
polyline 2600,5000 3400,5100 2700,5200 pen=129/000000 brush=none join=none cap=round
)",
     {}},
    // Paths of several figures, dashed: every language starts the pattern
    // afresh at each figure (the pen moves to it, a subpath of its own,
    // even where it starts on the last one's end) and runs it on along a
    // figure's curves and lines and round its corners, closed or open, from
    // the pattern's start or an offset into it, with narrow and wide pens
    // (a wide pen's curves go as chords in PCL 5e), filled or not. The
    // judge reads the middle of each dash and gap along each figure.
    {"dashed_figures_of_a_path", R"(document 296=1
page letter portrait
curve 600,1000 600,1000 2000,1000 2000,1000 | 600,1400 600,1400 2100,1400 2100,1400 pen=30/000000 brush=none dash=300,120 cap=flat
curve 600,2000 600,2000 2000,2000 2000,2000 | 2000,2000 2000,2000 2000,2800 2000,2800 pen=30/000000 brush=none dash=300,120 cap=flat
curve 600,3400 1000,3000 1400,3800 2000,3400 2000,3400 2000,4200 2000,4200 1600,4600 1000,3800 600,4200 pen=30/000000 brush=none dash=300,120 cap=flat
curve 2600,1000 2600,1000 4000,1000 4000,1000 | 2600,1400 2600,1400 4100,1400 4100,1400 pen=30/000000 brush=none dash=300,120@350 cap=flat
)",
     {}},
    {"dashed_closed_figures_of_a_path", R"(document 296=1
page letter portrait
curve 600,1000 600,1000 1900,1000 1900,1000 1900,1000 1900,1000 1900,2000 1900,2000 1900,2000 1900,2000 600,2000 600,2000 600,2000 600,2000 600,1000 600,1000 | 2400,1000 2400,1000 3700,1000 3700,1000 3700,1000 3700,1000 3700,2000 3700,2000 3700,2000 3700,2000 2400,2000 2400,2000 2400,2000 2400,2000 2400,1000 2400,1000 closed pen=30/000000 brush=none dash=300,120 cap=flat
curve 600,3000 600,3000 1900,3000 1900,3000 1900,3000 1900,3000 1900,4000 1900,4000 1900,4000 1900,4000 600,4000 600,4000 600,4000 600,4000 600,3000 600,3000 | 2400,3000 2400,3000 3700,3000 3700,3000 3700,3000 3700,3000 3700,4000 3700,4000 3700,4000 3700,4000 2400,4000 2400,4000 2400,4000 2400,4000 2400,3000 2400,3000 closed pen=30/000000 brush=C8C8C8 dash=300,120@350 cap=flat
)",
     {}},
    {"dashed_closed_figures_of_curves_and_lines", R"(document 296=1
page letter portrait
curve 600,1000 1000,600 1500,1400 1900,1000 1900,1000 1900,2000 1900,2000 1500,2400 1000,1600 600,2000 600,2000 600,1000 600,1000 closed pen=10/000000 brush=none dash=300,120 cap=flat
curve 2400,1000 2800,600 3300,1400 3700,1000 3700,1000 3700,2000 3700,2000 3300,2400 2800,1600 2400,2000 2400,2000 2400,1000 2400,1000 closed pen=60/000000 brush=none dash=300,120 cap=flat
curve 600,3000 1000,2600 1500,3400 1900,3000 1900,3000 1900,4000 1900,4000 1500,4400 1000,3600 600,4000 600,4000 600,3000 600,3000 closed pen=10/000000 brush=C8C8C8 dash=300,120@350 cap=flat
curve 2400,3000 2800,2600 3300,3400 3700,3000 3700,3000 3700,4000 3700,4000 3300,4400 2800,3600 2400,4000 2400,4000 2400,3000 2400,3000 closed pen=60/000000 brush=C8C8C8 dash=300,120@350 cap=flat
)",
     {}},
    {"dashed_figures_of_curves_and_lines", R"(document 296=1
page letter portrait
curve 600,1000 1000,600 1500,1400 1900,1000 1900,1000 1900,2000 1900,2000 1500,2400 1000,1600 600,2000 | 600,2200 600,2200 1900,2200 1900,2200 pen=60/000000 brush=none dash=300,120@350 cap=flat
curve 2400,1000 2400,1000 3700,1000 3700,1000 3700,1400 3000,1400 2400,2000 | 2400,2200 2800,2000 3300,2600 3700,2200 3700,2200 3700,2600 3700,2600 pen=60/000000 brush=none dash=300,120 cap=flat
curve 600,3000 1000,2600 1500,3400 1900,3000 1900,3000 1900,4000 1900,4000 1500,4400 1000,3600 600,4000 | 600,4200 600,4200 1900,4200 1900,4200 pen=10/000000 brush=none dash=300,120@350 cap=flat
curve 2400,3000 2400,3000 3700,3000 3700,3000 3700,3400 3000,3400 2400,4000 | 2400,4200 2800,4000 3300,4600 3700,4200 3700,4200 3700,4600 3700,4600 pen=10/000000 brush=none dash=300,120 cap=flat
)",
     {}},
    // A dashed rectangle of a round-joined pen whose dash ends a dot past
    // its third corner: PCL XL joined the dash round the corner, PCL 5e
    // and PostScript ended it there, and the judge blamed PCL XL (seed
    // 820003's case 1430). Where a dash starts or ends within a few dots of
    // a round or bevelled join, the join is not compared.
    {"dashed_round_join_a_dot_past_a_corner", R"(document
page a4 landscape
rect 5531 770 6055 1308 pen=160/tile:4x4:2080A000:000000:208020:0:1 brush=none dash=31,98 join=round
)",
     {}},
    {"dashed_closed_figures_from_a_gap", R"(document 296=1
page letter portrait
curve 600,1000 1000,600 1500,1400 1900,1000 1900,1000 1900,2000 1900,2000 1500,2400 1000,1600 600,2000 600,2000 600,1000 600,1000 | 2400,1000 2400,1000 3700,1000 3700,1000 3700,1000 3700,2000 3700,2000 3300,2400 2800,1600 2400,2000 2400,2000 2400,1000 2400,1000 closed pen=30/000000 brush=none dash=300,120@350 cap=flat
curve 600,3000 1000,2600 1500,3400 1900,3000 1900,3000 1900,4000 1900,4000 1500,4400 1000,3600 600,4000 600,4000 600,3000 600,3000 | 2400,3000 2400,3000 3700,3000 3700,3000 3700,3000 3700,4000 3700,4000 3300,4400 2800,3600 2400,4000 2400,4000 2400,3000 2400,3000 closed pen=70/000000 brush=C8C8C8 dash=200,100,50,100@260 cap=round
)",
     {}},
    // A closed figure of the polygon buffer whose wide pen's curves go as
    // chords (a PE of fractions) back to its start, then closed there:
    // under a dashed pen whose dash ran over the start PCL 5e printed a
    // wide spike at it, the printer's sum of the fractions a hair off the
    // start and the closing of next to no length mitred (seed 777's case
    // 36, found as soon as the judge drew dashed curves of several
    // figures). The chords now stop one short and the closing draws the
    // last. Beside it: the figure alone, under other dashes, filled and
    // not, and a narrow pen's (its curves go as "BZ").
    {"closed_wide_dashed_curve_dashed_over_its_start", R"(document
page letter portrait
curve 2118,946 2214,1145 2331,1313 2528,1336 2628,1074 2539,841 2482,634 2482,634 2118,946 2118,946 | 2557,764 2489,652 2386,741 2277,743 2277,743 2333,1013 2333,1013 2366,1159 2483,1143 2557,1053 2567,950 2588,861 2557,764 | 2433,964 2336,1014 2274,1117 2340,1213 2340,1213 2603,1231 2603,1231 2610,1096 2526,1015 2433,964 closed pen=50/000000 brush=C8C8C8 dash=30,120
)",
     {}},
    {"closed_wide_dashed_curves_back_on_their_start", R"(document
page letter portrait
curve 2433,964 2336,1014 2274,1117 2340,1213 2340,1213 2603,1231 2603,1231 2610,1096 2526,1015 2433,964 closed pen=50/000000 brush=C8C8C8 dash=30,120
curve 3433,964 3336,1014 3274,1117 3340,1213 3340,1213 3603,1231 3603,1231 3610,1096 3526,1015 3433,964 closed pen=50/000000 brush=none dash=30,120
curve 2433,2464 2336,2514 2274,2617 2340,2713 2340,2713 2603,2731 2603,2731 2610,2596 2526,2515 2433,2464 closed pen=80/000000 brush=none dash=60,90@20 cap=round
curve 3433,2464 3336,2514 3274,2617 3340,2713 3340,2713 3603,2731 3603,2731 3610,2596 3526,2515 3433,2464 closed pen=50/000000 brush=C8C8C8 dash=30,120 join=bevel
curve 2433,3964 2336,4014 2274,4117 2340,4213 2340,4213 2603,4231 2603,4231 2610,4096 2526,4015 2433,3964 closed pen=10/000000 brush=none dash=30,120
)",
     {}},
    // A wide pen's open curve followed by lines: PCL 5e sent the curve as a
    // PE of chords and the lines as a PD, and the printer joins no
    // instruction to the next, so that the sharp corner between them lost
    // its mitre (seed 4242's case 284, found once the judge drew lines
    // among a curve's segments). Such a figure now goes as one PD run, as a
    // dashed one already did. Beside it: other joins, a line before the
    // curve, a closed figure (the polygon buffer joins its pieces) and a
    // narrow pen.
    {"wide_curve_then_lines_keeps_its_mitre", R"(document
page letter landscape
curve 551,929 842,688 819,735 813,950 813,950 870,831 870,831 870,831 1119,779 1119,779 pen=100/602080 brush=none
)",
     {}},
    {"wide_curves_and_lines_joined", R"(document
page letter portrait
curve 551,929 842,688 819,735 813,950 813,950 870,831 870,831 870,831 1119,779 1119,779 pen=100/602080 brush=none join=miter/10
curve 2051,929 2342,688 2319,735 2313,950 2313,950 2370,831 2370,831 2370,831 2619,779 2619,779 pen=100/602080 brush=none join=bevel cap=square
curve 3551,929 3842,688 3819,735 3813,950 3813,950 3870,831 3870,831 3870,831 4119,779 4119,779 pen=60/000000 brush=none join=round cap=flat
curve 1119,2779 1119,2779 870,2831 870,2831 870,2831 813,2950 813,2950 819,2735 842,2688 551,2929 pen=100/000000 brush=none
curve 2551,2929 2842,2688 2819,2735 2813,2950 2813,2950 2870,2831 2870,2831 2870,2831 3119,2779 3119,2779 3119,2779 2551,2929 2551,2929 closed pen=60/404040 brush=C8C8C8
curve 551,4929 842,4688 819,4735 813,4950 813,4950 870,4831 870,4831 870,4831 1119,4779 1119,4779 pen=10/000000 brush=none
)",
     {}},
    // Seed 86444's case 94, the judge's reading, mended: a Greek capital
    // with tonos (a composite glyph) on a page of a 6-up sheet turned a
    // quarter. Only the accent's tip enters the band the left edge is read
    // in, by less than a sheet pixel; PCL 5e's grid-fitted glyph leaves
    // that pixel blank and was read as starting at the capital. The band's
    // border was widened by a pixel of the page, not of the sheet.
    {"greek_capital_with_tonos_on_a_turned_6up_page", R"(document
page letter portrait nup=6/3/270
text 415 1133 font="Courier New" size=36 angle=0 "Ί"
)",
     {}},
    // Seed 91001's case 556, the judge's reading, mended: a dashed
    // polyline whose clip keeps only gaps of its pattern (the offset puts
    // the first leg in a gap, the last leg's one dash falls left of the
    // clip). Every language rightly prints nothing there; the judge asked
    // for ink anywhere in the clipped outline. Beside it, the same outline
    // with the clip moved onto its last leg's dash, which must show ink.
    {"dashed_outline_clipped_to_its_gaps", R"(document
page a4 portrait
polyline 2644,3842 2454,3766 2277,4065 2353,4342 2632,4358 pen=50/000000 brush=none dash=40,259,93,242@400 clip=2478,3566,2844,4558
polyline 2644,4842 2454,4766 2277,5065 2353,5342 2632,5358 pen=50/000000 brush=none dash=40,259,93,242@400 clip=2300,5100,2500,5500
)",
     {}},
    // Seed 91003's case 116, the same reading for a solid pen: a short
    // curve whose pen lies wholly between the two rectangles of its clip.
    // Beside it, the same curve across the second rectangle's edge, which
    // must show ink.
    {"short_curve_between_the_rectangles_of_its_clip", R"(document
page letter portrait
curve 617,1186 617,1186 627,1156 627,1156 pen=14/tile:8x8:4008400800814040:404040:000000:0:0 brush=none clips=214,917,587,1559/652,917,1018,1559
curve 617,2186 617,2186 687,2156 687,2156 pen=14/000000 brush=none clips=214,1917,587,2559/652,1917,1018,2559
)",
     {}},
    // Seed 592697's case 3: a mirrored image of eight colours, cut by a
    // clip to its left part, under the transparent copy. PCL XL and
    // PostScript read such an image in fewer bits (an image of two
    // colours as one bit, to combine it with the page), and the copy came
    // out unmirrored while the source, cut for the mirrored image, still
    // named the right-hand columns: the left part printed the image's
    // other end. Beside it the same cut of a 24-bit image of two colours
    // under the transparent copy and a mask operation, and, in colour, of
    // an 8-bit image of a palette of two colours, which PCL 5e sent as an
    // image of 8 bits, its white printed where the transparent copy leaves
    // the page: it is now read as one bit there too.
    {"clipped_mirrored_image_under_the_transparent_copy", R"(document
page letter portrait
image 358 3517 1016 4530 px=24:8x6:208020C08040000000FF00FF208020208020FFFFFF00FFFF2040C0FF00FFFFFF00FF00FFFFFF00FF0000208020FFFFFF6020800000FF0000FF2040C060208000FFFF2040C06020800000FFFF0000808080000000FFFFFF2040C0C080400000FFC080402040C000000020802020802000FFFF00FF000000FF602080C020200000FFFFFFFF208020FF00FFFF00FF00FF00 store=mirror clip=158,3317,813,4730 rop=A0CC/1 over
image 1858 3517 2516 4530 px=24:4x2:C02020FFFFFFFFFFFFC02020FFFFFFC02020FFFFFFC02020 store=mirror clip=1658,3317,2313,4730 rop=A0CC/1 over
image 3358 3517 4016 4530 px=24:4x2:C02020FFFFFFFFFFFFC02020FFFFFFC02020FFFFFFC02020 store=mirror clip=3158,3317,3813,4730 rop=A088/1 over
document 296=0
page letter portrait
image 358 1517 1016 2530 px=8:4x2:0001010001000100 pal=2040C0,FFFFFF store=mirror clip=158,1317,813,2730 rop=A0CC/1 over
)",
     {}},
    // Seed 777's case 45, the judge's reading, mended: a "Ţ" (T with
    // cedilla, a composite glyph) in DejaVu Serif at 30 degrees. The band
    // its left edge is read in starts just below the tips of the serifs
    // that hang from its bar; the sheet pixel at that border, turned
    // across it, holds a dot of the left serif's tip in PCL XL and
    // PostScript (a dot more than PCL 5e's) a pixel along from the
    // serif's start, and the edge was read there, 1.4 points from the
    // serif's start and 5 from the stem's. All three print the glyph at
    // the same dots.
    {"t_with_cedilla_turned_30_degrees", R"(document
page letter portrait
text 2024 4267 font="DejaVu Serif" size=36 angle=30 "Ărad Ţ"
)",
     {}},
    // An image clipped to its white or light pixels: every language rightly
    // printed no ink there (PCL 5e dithers a light gray to a few dots), and
    // the judge asked ink of the item for the dark pixels its clip cut off.
    {"one_bit_image_clipped_to_its_light_pixels", R"(document
page letter portrait
image 346 3366 1307 4540 px=1:6x3:000011000100000001 pal=FFFFFF,C02020 clip=146,3166,769,4740
)",
     {}},
    {"eight_bit_image_clipped_to_its_light_pixels", R"(document
page letter portrait
image 1819 3763 2883 4152 px=8:4x2:0201000001030103 pal=888888,E7E7E7,404040,121212 src=1,1,3,2 clip=2393,3563,3083,4352
)",
     {}},
    // Their kin: images of every depth and storage whose clip (cutting the
    // left, right, top or bottom, outside a rectangle, inside an ellipse or
    // a list of rectangles) keeps only light pixels, two-colour palettes
    // with white first or second, a part of the bitmap, in a job in grays,
    // in colour and on a page an n-up sheet turns; beside them images
    // whose clip keeps a strip of a dark pixel, which print it.
    {"images_clipped_to_their_light_pixels", R"(document
page letter portrait
image 600 600 1200 1200 px=4:2x2:0101 pal=FFFFFF,202020 clip=500,500,900,1300
image 1800 600 2400 1200 px=8:2x2:01010000 pal=FFFFFF,101010 clip=1700,900,2500,1300
image 3000 600 3600 1200 px=24:2x1:000000FFFFFF store=bottomup clip=3300,500,3700,1300
image 600 1800 1200 2400 bits=8x2:FF00 c0=FFFFFF c1=000000 clip=500,2100,1300,2500
image 1800 1800 2400 2400 px=1:2x2:0101 pal=C02020,FFFFFF clip=2100,1700,2500,2500
image 3000 1800 3600 2400 px=8:4x1:00000100 pal=FFFFFF,000000 store=mirror src=0,0,2,1 clip=3300,1700,3700,2500
image 600 3000 1200 3600 px=4:2x2:1010 pal=FFFFFF,000000 clipout=500,2900,900,3700
image 1800 3000 2400 3600 px=4:2x1:01 pal=FFFFFF,000000 clipellipse=1700,3000,2100,3600
image 3000 3000 3600 3600 px=4:3x1:010 pal=FFFFFF,000000 clips=2900,2900,3150,3700/3450,2900,3700,3700
image 600 4200 1200 4800 px=8:3x1:000102 pal=FFFFFF,121212,E7E7E7 src=1,0,3,1 clip=900,4100,1300,4900
image 1800 4200 2400 4800 px=1:6x1:000011 pal=FFFFFF,000000 store=mirror+bottomup clip=1700,4100,2150,4900
image 3000 4200 3600 4800 px=4:2x1:01 pal=FFFFFF,000000 clip=2900,4100,3360,4900
image 600 5400 1200 6000 px=1:2x1:01 pal=FFFFFF,000000 clip=500,5300,960,6100
document 296=0
page letter portrait
image 600 600 1200 1200 px=1:6x3:000011000100000001 pal=FFFFFF,C02020 clip=500,500,1000,1300
image 1800 600 2400 1200 px=8:2x2:00000102 pal=FFFFFF,2040C0,E0F0FF clip=2100,900,2500,1300
image 3000 600 3600 1200 px=24:2x1:C02020FFFFFF store=rgb clip=3300,500,3700,1300
image 600 1800 1200 2400 bits=8x2:00FF c0=FFFFFF c1=2020C0 clip=500,1700,1300,2100
page letter portrait nup=4/1/90
image 600 600 1800 1800 px=4:2x2:0101 pal=FFFFFF,000000 clip=500,500,1200,1900
)",
     {}},
    // Its kin: the second "Ţ" of a line read 2.2 points off the same
    // way, and serifed capitals with tips below their bars (and a cedilla)
    // in other faces, sizes and turns.
    {"turned_serif_tips_at_the_bands_border", R"(document
page letter portrait
text 2024 4267 font="DejaVu Serif" size=36 angle=30 "Ţ T Ţ T"
text 600 1000 font="Times New Roman" size=36 angle=30 "Ţ T Ş"
text 600 2500 font="DejaVu Serif" size=48 angle=30 "Ţ T Ş"
text 600 5500 font="DejaVu Serif" size=20 angle=30 "Ţ T Ş"
text 3000 1000 font="DejaVu Sans" size=36 angle=30 "Ţ T Ş"
text 3000 2500 font="DejaVu Serif" size=36 angle=330 "Ţ T Ş"
text 3000 5500 font="Times New Roman" size=60 angle=30 "Ţ T Ş"
)",
     {}},
    // A closed curve whose figure does not end on its start: PCL 5e (its
    // figure in the polygon buffer) stroked the segment that closes it,
    // with the dashes running on along it, where PCL XL and PostScript
    // left it out (they closed the figures of a closed path only inside
    // another path) and ended the figure with caps. Every language now
    // closes each figure of a closed path. Beside it: a thin dashed pen
    // (whose curves PCL 5e sends as curves: the printer left the polygon
    // buffer's closing after them unedged; a line now closes the figure),
    // dash offsets (one in a gap: the pen goes up over it), round caps,
    // a solid pen, two figures in one path,
    // a closed polygon, rectangle and ellipse with dashes (they close
    // themselves), in grays and on a page printed smaller.
    {"closed_dashed_curve_off_its_start", R"(document 296=0
page letter portrait
curve 600,2800 1400,2600 1600,3300 800,3400 closed pen=60/2040C0 brush=C8C8C8 dash=200,100 cap=flat
)",
     {}},
    {"closed_curves_off_their_starts", R"(document 296=1
page letter portrait
curve 600,800 1400,600 1600,1300 800,1400 closed pen=10/000000 brush=none dash=200,100 cap=flat
curve 2600,800 3400,600 3600,1300 2800,1400 closed pen=60/000000 brush=none dash=200,100,50,100@130 cap=round
curve 4000,800 4400,600 4600,1300 4100,1400 closed pen=30/000000 brush=C8C8C8 dash=200,100@250 cap=flat
curve 4000,2300 4400,2100 4600,2800 4100,2900 closed pen=8/000000 brush=none dash=200,100@250 cap=flat
curve 600,2300 1400,2100 1600,2800 800,2900 closed pen=80/404040 brush=C8C8C8 join=miter/10 cap=flat
curve 2600,2300 3400,2100 3600,2800 2800,2900 | 2700,3300 3300,3100 3500,3700 2900,3800 closed pen=50/000000 brush=none dash=150,90 cap=flat
polygon 600,4300 1600,4100 1400,5000 700,4900 pen=60/000000 brush=none dash=200,100 cap=flat
rect 2600 4300 3500 5000 pen=60/000000 brush=C8C8C8 dash=200,100@50 cap=flat
ellipse 600 5300 1700 6000 pen=40/000000 brush=none dash=200,100 cap=flat
)",
     {}},
    {"closed_dashed_curves_off_their_starts_smaller", R"(document 296=0
page letter portrait nup=4/1/90
curve 600,2800 1400,2600 1600,3300 800,3400 closed pen=60/2040C0 brush=C8C8C8 dash=200,100 cap=flat
curve 2600,2800 3400,2600 3600,3300 2800,3400 closed pen=120/000000 brush=none
)",
     {}},
    // A pen of a scaled tile on a page in a cell of a 9-up sheet turned
    // 180 degrees: PCL XL and PostScript printed it far darker than its
    // colours (seed 610002's case 563). The page is printed at about a
    // third of its size, and the tile of 4 pixels, 16 dots upright, went
    // into 5 dots of the sheet: the printer resampled it unevenly and its
    // single column of black took 2 of the 5 (and its two rows 3 of 5),
    // how many by where the turned tile's pixels fell. A tile on a page
    // printed smaller or larger is now laid at whole dots a pixel, the
    // nearest to its size and at least one. Beside it: brushes and pens,
    // scaled or not, with and without background, in cells of 2-, 4-, 6-
    // and 9-up sheets at every turn, and in a job in colour.
    {"scaled_tile_pen_on_a_9up_cell_turned_180", R"(document
page letter portrait nup=9/4/180
rect 2107 2175 2848 2933 pen=117/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
)",
     {}},
    {"tiles_on_a_9up_cell_turned_180", R"(document
page letter portrait nup=9/4/180
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
)",
     {}},
    {"tiles_on_a_9up_cell_turned_90", R"(document
page letter portrait nup=9/2/90
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
)",
     {}},
    {"tiles_on_nup_cells_at_each_turn", R"(document
page letter portrait nup=9/4/0
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
page letter portrait nup=2/1/90
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
page a4 portrait nup=4/1/180
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
page letter portrait nup=6/3/270
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:000000:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:C8C8C8:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:000000:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:C8C8C8:0:1
)",
     {}},
    {"colour_tiles_on_a_9up_cell_turned_180", R"(document 296=0
page letter portrait nup=9/4/180
rect 600 600 1600 1600 pen=none brush=tile:4x4:B0B0F0F0:000000:FFFFC0:1:0
rect 2000 600 3000 1600 pen=none brush=tile:8x8:870728AF16C03104:2040C0:FFFFFF:1:1
rect 600 2000 1600 3000 pen=none brush=tile:8x8:870728AF16C03104:2040C0:FFFFFF:0:1
rect 2000 2000 3000 3000 pen=150/tile:4x4:B0B0F0F0:000000:FFFFC0:1:0 brush=none
rect 600 3400 1600 4400 pen=150/tile:8x8:870728AF16C03104:2040C0:FFFFFF:0:0 brush=none
rect 2000 3400 3000 4400 pen=none brush=tile:4x4:B0B0F0F0:000000:FFFFC0:0:1
)",
     {}},
    // A brush of a scaled tile on a page in a cell of a 6-up sheet, after
    // a page of a 2-up sheet turned 180 degrees: the judge read PCL 5e's
    // fill as far darker than its colours (seed 610002's case 256). PCL 5e
    // laid the tile right, 32 dots a side on device dots as it lays every
    // tile, with 24 of its 64 pixels white; the area read, the middle of a
    // polygon shrunk with the page, was 3 sheet pixels (18 dots) a side,
    // and read only the part of the tile that fell there, which the page
    // before shifted. Such an area is no longer read in PCL 5e. Beside it:
    // the page alone, and a pen band wide enough to cover the tile.
    {"scaled_tile_brush_on_a_6up_cell_after_a_turned_page", R"(document
page letter portrait nup=2/0/180
page letter portrait nup=6/3/0
polygon 2615,2307 2351,2157 2000,2220 2301,2605 2692,2500 pen=114/tile:8x8:9EFFD7DDC8FDB7FB:C08040:C8C8C8:0:0 brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
)",
     {}},
    {"tile_fill_on_a_6up_cell_alone", R"(document
page letter portrait nup=6/3/0
polygon 2615,2307 2351,2157 2000,2220 2301,2605 2692,2500 pen=114/tile:8x8:9EFFD7DDC8FDB7FB:C08040:C8C8C8:0:0 brush=tile:8x8:870728AF16C03104:000000:FFFFFF:1:1
rect 600 3400 2600 4400 pen=300/tile:8x8:870728AF16C03104:000000:FFFFFF:1:1 brush=none
)",
     {}},
    // A wide pen's curve that turns back at a sharp corner between two
    // of its curves: PCL 5e bevelled the corner, or cut its mitre short,
    // where the other languages mitre it (seed 777's case 230, a tile pen
    // in grays). The printer joins the curves by their first and last
    // chords, a few degrees off the tangents by which the others join
    // them; each curve's chords now start and end with a piece along its
    // tangent. Beside it: a solid pen in colour and in grays, other joins
    // and mitre limits, and a tile pen on a page printed smaller.
    {"wide_tile_pen_curves_meeting_at_a_sharp_corner", R"(document
page letter portrait
curve 2396,934 2429,571 2413,819 2407,793 2605,1199 2123,563 2327,951 2375,967 2334,962 2616,1061 pen=90/tile:8x8:8028008001023000:C08040:000000:0:0 brush=none
)",
     {}},
    {"wide_curves_turning_back_at_a_corner", R"(document 296=0
page letter portrait
curve 896,934 929,571 913,819 907,793 1105,1199 623,563 827,951 875,967 834,962 1116,1061 pen=90/2040C0 brush=none
curve 2396,934 2429,571 2413,819 2407,793 2605,1199 2123,563 2327,951 pen=90/000000 brush=none join=miter/10 cap=flat
curve 3896,934 3929,571 3913,819 3907,793 4105,1199 3623,563 3827,951 pen=60/000000 brush=none join=miter/5
curve 896,2934 929,2571 913,2819 907,2793 1105,3199 623,2563 827,2951 pen=90/000000 brush=none join=bevel
curve 2396,2934 2429,2571 2413,2819 2407,2793 2605,3199 2123,2563 2327,2951 pen=90/000000 brush=none join=round cap=round
curve 3896,2934 3929,2571 3913,2819 3907,2793 4105,3199 3623,2563 3827,2951 pen=40/000000 brush=none join=miter/10
)",
     {}},
    {"wide_curves_turning_back_at_a_corner_in_grays", R"(document 296=1
page letter portrait
curve 896,934 929,571 913,819 907,793 1105,1199 623,563 827,951 875,967 834,962 1116,1061 pen=90/2040C0 brush=none
curve 2396,934 2429,571 2413,819 2407,793 2605,1199 2123,563 2327,951 pen=120/tile:8x8:8028008001023000:C08040:000000:0:0 brush=none join=miter/10
)",
     {}},
    {"wide_curves_turning_back_at_a_corner_smaller", R"(document 296=0
page letter portrait nup=2/0/0
curve 2396,934 2429,571 2413,819 2407,793 2605,1199 2123,563 2327,951 2375,967 2334,962 2616,1061 pen=90/tile:8x8:8028008001023000:C08040:000000:0:0 brush=none
)",
     {}},
    // A wide pen's curve that turns back within one of its curves, in a
    // bend tighter than the pen: PCL 5e drew it by chords of even steps,
    // two of which met at 140 degrees there, and mitred them into a spike
    // the other languages do not print (seed 610001's case 45). The chords
    // now grow finer where the curve turns, so that no two meet at more
    // than a few degrees except at a cusp. Beside it: other joins, a
    // narrower pen, a dashed one, a closed curve with a brush, and in
    // grays.
    {"wide_curve_turning_back_within_a_segment", R"(document
page letter landscape
curve 5262,3845 5448,3827 5765,3993 5335,3812 5193,3888 5588,3827 5519,3835 5367,3863 5247,3807 5391,3977 pen=117/404040 brush=none
curve 1262,3845 1448,3827 1765,3993 1335,3812 1193,3888 1588,3827 1519,3835 pen=117/000000 brush=none join=miter/10
curve 2762,3845 2948,3827 3265,3993 2835,3812 2693,3888 3088,3827 3019,3835 pen=60/000000 brush=none join=bevel
curve 1262,1845 1448,1827 1765,1993 1335,1812 1193,1888 1588,1827 1519,1835 pen=117/000000 brush=none dash=300,100
curve 2762,1845 2948,1827 3265,1993 2835,1812 2693,1888 3088,1827 3019,1835 closed pen=80/2040C0 brush=C8C8C8
)",
     {}},
    // Seed 620001's case 48: a wide tile pen's curve that turns back
    // within the reach of the piece along its tangent at its start; the
    // turn, where the piece ends, was mitred into a spike. Beside it a
    // solid pen in colour.
    {"wide_curve_turning_back_near_its_start", R"(document 296=0
page letter landscape
curve 711,892 683,888 979,842 900,847 1111,854 1050,898 930,857 pen=103/tile:8x8:1054C06303082024:000000:808080:0:1 brush=none
curve 711,1892 683,1888 979,1842 900,1847 pen=103/2040C0 brush=none
)",
     {}},
    {"wide_curve_turning_at_its_start_tangent", R"(document
page letter portrait
curve 2708,3989 2307,3925 2715,3999 2334,3918 2331,3913 2318,4059 2525,3950 2367,3916 2656,3846 2733,3989 pen=151/208020 brush=none
)",
     {}},
    {"curve_corner_just_inside_the_mitre_limit", R"(document
page a4 landscape
curve 1241,2371 1130,2257 1039,2527 801,2227 1225,2322 1330,2376 1005,2270 1144,2245 924,2339 979,2523 pen=159/C02020 brush=none join=miter/3
)",
     {}},
    // Siblings: corners where a line and a curve, or a curve and a line,
    // meet within a hundredth of the mitre limit, on either side of it
    // (mitred or bevelled). (Closer still, a few hundredths of a percent
    // from the limit, PCL XL and PostScript may themselves turn such a
    // corner over: not kept here.)
    {"curve_corners_at_the_mitre_limit", R"(document
page letter portrait
curve 2500,1270 2500,1270 2500,1270 2500,1000 2672,1212 2655,1095 2572,1235 pen=151/000000 brush=none join=miter/3
curve 4271,1163 4283,953 4179,1141 4000,1000 4215,998 4215,998 4215,998 pen=151/000000 brush=none join=miter/3
curve 4158,2292 4288,2547 3932,2599 4000,2500 4024,2792 4024,2792 4024,2792 pen=151/000000 brush=none join=miter/3
)",
     {}},
    {"round_capped_dashed_curve_turning_back_at_a_corner", R"(document
page letter portrait
curve 3754,580 3865,806 4180,660 3791,779 4009,598 3886,719 3961,576 3872,802 3840,725 3807,771 pen=145/000000 brush=none dash=220,228,159,136 cap=round
)",
     {}},
    // Siblings: a dash that the pen's phase cuts (the pattern is sent as it
    // runs from the phase) goes on whole through a corner the line turns
    // back at, a few units past the cut: lines with round and square caps,
    // curves with square caps, filled, and closed.
    {"dash_cut_by_its_phase_before_a_turn_back", R"(document
page letter portrait
curve 1000,1000 1000,1000 1750,1000 1750,1000 1750,1000 1500,1030 1500,1030 pen=145/000000 brush=none dash=220,228,159,136 cap=round
curve 1000,2000 1000,2000 1750,2000 1750,2000 1750,2000 1500,2030 1500,2030 pen=145/2040C0 brush=none dash=220,228,159,136 cap=square
curve 3754,1580 3865,1806 4180,1660 3791,1779 4009,1598 3886,1719 3961,1576 3872,1802 3840,1725 3807,1771 pen=145/000000 brush=none dash=220,228,159,136 cap=square
curve 3754,3080 3865,3306 4180,3160 3791,3279 4009,3098 3886,3219 3961,3076 3872,3302 3840,3225 3807,3271 pen=145/000000 brush=C0C0C0 dash=220,228,159,136 cap=round
curve 1254,4080 1365,4306 1680,4160 1291,4279 1509,4098 1386,4219 1461,4076 1372,4302 1340,4225 1307,4271 closed pen=145/000000 brush=none dash=220,228,159,136 cap=round
)",
     {}},
    // Seed 744602's case 9: a short straight curve with a brush, its
    // dashed pen wholly in a gap of its pattern. The brush fills no area
    // and the pen lays no dash: no ink is asked of it (PostScript paints a
    // sliver of the fill where the line crosses pixels, the others none).
    // Beside it the same on a polygon and a closed curve along a line (the
    // dashes come back along them), a dash that does reach the line, and
    // three brushes along a line without a pen: PCL XL paints a sliver of
    // two of them, PCL 5e none.
    {"short_curve_with_its_dashed_pen_in_a_gap", R"(document
page a4 portrait
curve 661,4135 661,4135 705,4164 705,4164 pen=9/tile:4x4:B0C0D0F0:2040C0:A0A0A0:1:1 brush=tile:16x16:0309400809203005830122024301C10A500217100501DCC019D010402830A106:C08040:C02020:0:1 dash=63,162@158
polygon 661,1135 705,1164 683,1149 pen=9/000000 brush=C08040 dash=63,162@158
curve 661,2135 683,2149 683,2149 705,2164 closed pen=12/000000 brush=000000 dash=63,162@158
curve 661,3135 661,3135 705,3164 705,3164 pen=9/000000 brush=C08040 dash=63,162@30
curve 1661,3135 1661,3135 1705,3164 1705,3164 pen=none brush=000000
polygon 1661,1135 1705,1164 1683,1149 pen=none brush=000000
curve 1661,2135 1683,2149 1683,2149 1705,2164 closed pen=none brush=000000
)",
     {}},
    // Seed 750001's case 68: a dashed curve with square caps whose
    // pattern reaches the start of a dash 3 dots past the curve's end. PCL
    // XL's interpreter measures the curve a few dots longer and lays a
    // dash of its caps alone at the end; the others lay none. Either is
    // right: the judge leaves such an end out of the comparison. Beside
    // it: round caps (as the first), and a pattern whose dash starts 2
    // dots before the end.
    {"dashed_curve_ending_near_a_dash_start", R"(document
page letter portrait
curve 2522,3565 2433,3920 2565,3944 2331,3547 2183,4019 2379,3862 2499,4089 2653,4171 2483,3971 2261,4059 pen=44/000000 brush=none dash=35,78@63 cap=square join=none
curve 1022,3565 933,3920 1065,3944 831,3547 683,4019 879,3862 999,4089 1153,4171 983,3971 761,4059 pen=44/000000 brush=none dash=35,78@63 cap=round
curve 1022,1565 933,1920 1065,1944 831,1547 683,2019 879,1862 999,2089 1153,2171 983,1971 761,2059 pen=44/000000 brush=none dash=35,78@68 cap=square
)",
     {}},
    // A closed curve whose pattern, after its closing side, stops 2 dots
    // short of a dash's start: an interpreter that measures the curves a
    // little longer draws that dash's round cap as a dot at the start, and
    // may; the judge leaves a closed figure's end out of the comparison as
    // an open one's.
    {"dashed_closed_curve_ending_near_a_dash_start", R"(document
page a4 landscape
curve 1203,547 1203,547 1326,991 1326,991 1430,987 1619,972 1557,747 1516,557 1365,492 1203,547 closed pen=46/C02020 brush=none dash=74,230@175 cap=round join=none
)",
     {}},
    // Seed 610003's case 327: a wide curve turning back at a corner
    // between two of its segments by an angle within a fifth of a degree
    // of the one its pen's miter limit cuts at. PCL 5e and PostScript
    // mitre it into a long spike on the full page and PCL XL bevels it;
    // on a 2-up page turned 90 PostScript bevels it. Each takes the
    // curve's direction from its own flattening: either is right, and
    // the judge leaves the spike's area out of the comparison. Beside it
    // a polyline whose corner lies just inside the limit.
    {"wide_curve_corner_at_the_mitre_limit_angle", R"(document
page letter landscape nup=2/1/90
curve 3591,2754 3758,2505 3705,2640 3739,2530 3686,2765 3768,2481 3701,2597 3717,2579 3747,2570 3702,2629 pen=134/404040 brush=none
document
page letter landscape
curve 3591,2754 3758,2505 3705,2640 3739,2530 3686,2765 3768,2481 3701,2597 3717,2579 3747,2570 3702,2629 pen=134/404040 brush=none
polyline 1000,3000 2000,3100 1000,3200 pen=60/000000 brush=none join=miter/10
)",
     {}},
    // Seed 750001's case 2455: a dashed curve with flat caps that turns
    // back through 170 degrees within 20 dots, in the middle of a dash.
    // Each language strokes the pieces of its own flattening there, and
    // with flat caps they fan out into spokes of their own (PCL 5e's, in
    // the dither of its colour, read lighter at the turn's apex where a
    // tile pen came before). The judge no longer reads a dash's middle
    // at such a turn.
    {"dashed_curve_turning_back_in_a_dash", R"(document
page letter portrait
ellipse 3367 2257 4259 2801 pen=59/tile:4x4:60F0D080:000000:208020:1:1 brush=602080 join=none
curve 873,5244 886,5221 1032,5360 840,5218 713,5164 838,5212 953,5069 825,5173 824,5300 849,5287 pen=43/2040C0 brush=FFFFFF dash=73,162 cap=flat
)",
     {}},
    // Seed 750002's case 795: a wide tile pen's curve whose last segment
    // turns back just before its end (its last control point lies past
    // the end). PCL 5e's last chord, the piece along the tangent there,
    // met the chord before it at 163 degrees and was mitred into a spike
    // the other languages do not print; such a turn now goes as a fan
    // that ends where the last chord starts. Beside it: a solid pen, a
    // dashed one, a mitred corner into a further segment, and a closed
    // curve with a brush.
    {"wide_curve_turning_back_before_its_end", R"(document
page letter portrait
curve 896,2179 775,2203 1071,2252 719,2305 910,2072 700,2323 844,2198 835,2302 888,2267 869,2236 pen=155/tile:8x8:00A0002011020820:000000:2040C0:0:1 brush=none
curve 2396,2179 2275,2203 2571,2252 2219,2305 2410,2072 2200,2323 2344,2198 2335,2302 2388,2267 2369,2236 pen=120/2040C0 brush=none
curve 896,3679 775,3703 1071,3752 719,3805 910,3572 700,3823 844,3698 835,3802 888,3767 869,3736 pen=100/000000 brush=none dash=300,80
curve 2396,3679 2275,3703 2571,3752 2219,3805 2410,3572 2200,3823 2344,3698 2335,3802 2388,3767 2369,3736 2369,3736 2600,3600 2600,3600 pen=100/000000 brush=none join=miter/10
curve 3496,2179 3375,2203 3671,2252 3319,2305 3510,2072 3300,2323 3444,2198 3435,2302 3488,2267 3469,2236 closed pen=80/000000 brush=C8C8C8
)",
     {}},
    // Seed 750002's case 2073: a wide curve of two segments that turns
    // back just before its end, printed with a spike by PCL 5e before the
    // fan into a curve's last chord.
    {"wide_two_segment_curve_turning_back_before_its_end", R"(document
page a4 portrait
curve 932,2611 1066,2789 1095,2422 1019,2607 1037,2712 928,2597 932,2611 pen=141/C02020 brush=none
)",
     {}},
    // Seed 750003's case 585: a dashed curve whose clip keeps only the
    // tip of its first dash's cap, 3 dots of it: every language prints
    // nothing there that reads as ink, and none is asked. Beside it the
    // same dash reaching a sheet pixel and more into the clip, asked for
    // ink.
    {"dash_cap_tip_inside_its_clip", R"(document
page letter portrait
curve 992,2264 1134,2264 1136,2414 1004,2289 pen=32/2040C0 brush=none dash=61,263,116,167 clip=1065,2064,1336,2614
curve 992,3264 1134,3264 1136,3414 1004,3289 pen=32/2040C0 brush=none dash=61,263,116,167 clip=1045,3064,1336,3614
)",
     {}},
    // Seed 750006's case 710: a curve with a brush wholly inside the
    // rectangle its clip leaves out, its dashed pen reaching past the
    // rectangle only in a gap: every language prints nothing, and none is
    // asked. Beside it the same curve moved so that a sheet pixel and more
    // of its fill lies outside the rectangle, asked for ink.
    {"curve_brush_inside_the_rectangle_its_clip_leaves_out", R"(document
page letter portrait
curve 1152,3937 1363,4128 1023,3916 1062,3919 pen=35/tile:8x8:77B999C7C3AFB5CE:000000:C08040:0:0 brush=404040 dash=291,262@230 clipout=823,3716,1227,4043
curve 1152,2937 1363,3128 1023,2916 1062,2919 pen=35/tile:8x8:77B999C7C3AFB5CE:000000:C08040:0:0 brush=404040 dash=291,262@230 clipout=823,2716,1190,3043
)",
     {}},
    // Seed 760002's case 2050: a polyline running off the sheet's right
    // edge through the reach of a mitred star's pen above it. The star's
    // area read for ink ran 3 sheet pixels past the printable area, where
    // PCL XL and PostScript ink the line to the paper's edge and PCL 5e,
    // its logical page ending a quarter inch from the edge, none: PCL 5e
    // was blamed for the line's ink the printer cannot print.
    {"line_off_the_sheet_edge_beside_a_mitred_star", R"(document
page letter portrait
polygon 4332,952 3555,751 4178,1314 3832,501 3832,1403 4178,590 3555,1153 pen=126/C08040 brush=none
polyline -322,2203 1568,2734 5143,1974 pen=68/602080 brush=none
)",
     {}},
    // Seed 760003's case 1278: a short dashed curve whose pattern, from
    // its phase, starts just where its first dash ends and runs on in the
    // gap past the curve's end. No language prints ink; the judge asked
    // for it, reading a dash of no length at the curve's start.
    {"short_dashed_curve_wholly_in_a_gap", R"(document
page letter landscape
curve 2239,3586 2296,3624 2232,3600 2209,3574 pen=26/808080 brush=none dash=80,287@80
)",
     {}},
    // Seed 760003's case 2984: a dashed line drawn over a black ground,
    // a gap read off the ground just past the ground's edge, where the
    // sheet pixel blends the ground's black with the paper: every
    // language read 170 where the judge asked for white.
    {"dashed_line_gap_at_the_edge_of_a_black_ground", R"(document
page letter portrait
polyline 4291,5262 3985,5180 3733,5457 3803,5690 4171,5577 pen=12/808080 brush=none dash=148,238@238 rop=B0FC/1 over
)",
     {}},
    // Seed 760004's case 935: a 4x4 tile, scaled to 16 device dots, fills
    // a polygon on a 6-up page. PCL 5e lays the tile on device dots, so
    // the 24-dot square the judge read held a tile and a half, the half
    // with most of its ink: 184 where the tile's gray is 208.
    {"scaled_tile_fill_on_a_6up_page", R"(document
page a4 landscape nup=6/0/0
polygon 4494,3636 3916,3463 3801,3835 4408,3946 pen=none brush=tile:4x4:D080F0F0:2040C0:FFFFFF:1:0
)",
     {}},
    // Seed 760004's case 1017: a "T" at 30 degrees on a 6-up sheet turned
    // half a turn, a sheet pixel some 2 points of the page. Its left
    // edge is a serif's tip that a dot bolder brings into the band's
    // border pixel (the font's image laid on the sheet starts at 3.1 pt,
    // a dot bolder at 0.5 pt): PostScript's pixel took in part of it and
    // read 1.5 pt, its ink centred where the image's is.
    {"serif_t_turned_30_on_a_6up_sheet_turned_180", R"(document
page letter portrait nup=6/4/180
text 1973 4348 font="DejaVu Serif" size=30 angle=30 "T"
)",
     {}},
    // Seed 760005's case 2053: a rectangle's tile pen, light, over its
    // tile brush, dark, under a transparent pattern copy: the fill shows
    // through the pen's white on the band's inner half in every language.
    // The judge read the band's middle as the pen's gray alone.
    {"light_tile_pen_over_dark_tile_brush_under_transparent_copy", R"(document
page letter portrait
rect 1969 1973 2805 2921 pen=120/tile:4x4:00A00030:FFFFFF:602080:0:1 brush=tile:4x4:E0E070E0:808080:602080:1:1 rop=A0F0/1
)",
     {}},
    // Seed 760005's case 22: a wide dashed polygon whose dash starts a dot
    // before a sharp mitred corner in PCL XL and PostScript, which join it
    // round the corner into a spike 7 pens long, and a dot after it in
    // PCL 5e's line type, which leaves the spike out. Where a dash starts
    // or ends within a few dots of a mitred corner the spike's area is
    // not compared.
    {"wide_dash_starting_at_a_mitred_corner", R"(document
page letter landscape
polygon 2712,3866 2262,3699 2623,4167 2423,3491 2423,4241 2623,3565 2262,4033 pen=59/602080 brush=none dash=235,187,35,128@398
)",
     {}},
    // Seed 760005's case 567: a tile pen with round caps under a
    // transparent pattern copy, in a gray job on a printer without raster
    // operations: PCL 5e, laying the tile on the pen's dots itself, ended
    // the curve flat where the others round it.
    {"laid_tile_pen_round_caps", R"(document
page letter portrait
curve 960,962 960,962 919,785 919,785 900,893 976,891 968,911 pen=127/tile:8x8:BBBE5F333FF3FFF9:FFFFFF:404040:0:1 brush=none cap=round rop=A0FC/1
)",
     {}},
    // Its siblings: square caps, and the round caps of each dash of a
    // dashed tile pen.
    {"laid_tile_pen_square_caps", R"(document
page letter portrait
curve 960,962 960,962 919,785 919,785 900,893 976,891 968,911 pen=127/tile:8x8:BBBE5F333FF3FFF9:FFFFFF:404040:0:1 brush=none cap=square rop=A0FC/1
)",
     {}},
    {"laid_tile_pen_round_capped_dashes", R"(document
page letter portrait
polyline 700,900 1500,900 1500,1500 pen=101/tile:8x8:BBBE5F333FF3FFF9:FFFFFF:404040:0:1 brush=none cap=round dash=300,250 rop=A0FC/1
)",
     {}},
    // Seed 760006's case 1805: a 12-dot black dashed pen, two sheet
    // pixels wide, whose middle PCL 5e laid on a pixel's border: the
    // pixel read held 80 % of the pen's ink. A thin pen's dash is read by
    // the pixel nearest its gray within a pixel of its middle.
    {"thin_dashed_pen_on_a_pixel_border", R"(document
page letter landscape
polygon 5685,1091 5437,916 5018,1099 5293,1236 5554,1259 pen=12/000000 brush=tile:4x4:20008000:FFFFFF:208020:0:0 dash=180,298
)",
     {}},
    // Seed 760007's cases 1509 and 2023: such a pen lighter than the brush
    // it edges. Its darkest pixel near the middle is the brush's, in every
    // language; the pixel nearest the pen's gray is read.
    {"thin_dashed_pen_lighter_than_its_brush", R"(document
page letter portrait
polygon 1016,740 871,606 704,681 689,893 850,1036 1005,1007 pen=17/208020 brush=000000 dash=167,264
)",
     {}},
    {"thin_dashed_pen_lighter_than_its_brush_on_a_rectangle", R"(document
page a4 landscape
rect 689 794 1620 1430 pen=16/C08040 brush=000000 dash=79,287
)",
     {}},
    // Seed 760007's case 1402: a wide tile pen, its cap not given, whose
    // flat end's corner enters its clip by 3 dots. The judge took the end
    // for a round one reaching 20 dots into the clip and asked for ink
    // there; every language ends such a pen flat. Beside it the same curve
    // with round caps, whose cap does reach into the clip.
    {"tile_pen_without_a_cap_ending_flat_at_its_clip", R"(document
page a4 portrait
curve 612,5578 612,5578 799,5752 799,5752 pen=126/tile:4x4:E0E0F0F0:C08040:C02020:1:1 brush=none clip=563,5177,1100,5535
curve 1612,5578 1612,5578 1799,5752 1799,5752 pen=126/tile:4x4:E0E0F0F0:C08040:C02020:1:1 brush=none cap=round clip=1563,5177,2100,5535
)",
     {}},
    // Seed 760009's case 1853: a narrow star whose light 130-dot tile pen
    // covers its dark fill whole, in every language; the judge asked for
    // the fill's ink. A pen that covers every point of the fill leaves it
    // unasked. Beside it the same star with a 30-dot pen, whose fill shows.
    {"star_fill_covered_whole_by_its_pen", R"(document
page letter portrait
polygon 4080,3856 3563,3696 3978,4144 3747,3496 3747,4216 3978,3568 3563,4016 pen=130/tile:4x4:F070B0F0:808080:FFFFFF:0:1 brush=tile:8x8:A10008408A489492:C8C8C8:404040:1:0
polygon 2080,3856 1563,3696 1978,4144 1747,3496 1747,4216 1978,3568 1563,4016 pen=30/tile:4x4:F070B0F0:808080:FFFFFF:0:1 brush=tile:8x8:A10008408A489492:C8C8C8:404040:1:0
)",
     {}},
    // Seed 760008's case 1721: a curve whose light, opaque 160-dot tile pen
    // covers its darker fill whole, in every language; PCL 5e's lightest
    // shade of the pen is a shade too light to count as the fill's ink.
    // The judge asked for the fill's ink, as it did under a polygon's pen.
    {"curve_fill_covered_whole_by_its_pen", R"(document
page letter landscape
curve 2360,2655 2531,2577 2392,2472 2440,2570 2503,2592 2504,2751 2359,2659 pen=160/tile:8x8:10840540A0000000:FFFFFF:208020:0:1 brush=tile:8x8:C2E38FDDC6DEE37B:208020:FFFFFF:0:1
)",
     {}},
    // Seed 760002's case 1647: a wide curve whose last segment hooks just
    // before its end, its chords turning sharply onto the piece along the
    // end's tangent and again off that piece's start: PCL 5e printed a
    // spike where the fan laid back into the last chord found no room
    // after the fan of the turn before it.
    {"wide_curve_hooked_at_its_end", R"(document
page a4 landscape
curve 972,3671 934,3925 994,3517 1001,3842 857,3929 914,3959 833,3640 976,3812 903,3944 878,3928 pen=141/C02020 brush=none
)",
     {}},
    {"wide_curve_turning_back_within_a_segment_in_colour", R"(document 296=0
page letter landscape
curve 5262,3845 5448,3827 5765,3993 5335,3812 5193,3888 5588,3827 5519,3835 5367,3863 5247,3807 5391,3977 pen=117/2040C0 brush=none
curve 1262,3845 1448,3827 1765,3993 1335,3812 1193,3888 1588,3827 1519,3835 pen=117/tile:8x8:8028008001023000:C08040:000000:0:0 brush=none join=miter/10
)",
     {}},
    // "т" in DejaVu Sans Mono bold at 30 degrees in PostScript with Type 42
    // fonts: its bar reaches across the top border of the band its left
    // edge is read in, PostScript's print reads as the face's image a dot
    // thinner, and the border pixels hold a sliver of the bar from a point
    // and a half along only: read 1.6 points from its start.
    {"bold_cyrillic_turned_30_in_type42", R"(document 570=0
page a4 landscape
text 5156 1282 font="DejaVu Sans Mono" size=24 angle=30 bold "Привет мир"
)",
     {}},
    // Its kin: bold letters with bars at the top in other faces, sizes and
    // turns, in each of the TrueType download choices.
    {"turned_bold_bars_at_the_bands_border", R"(document 570=0
page a4 landscape
text 5156 1282 font="DejaVu Sans Mono" size=24 angle=30 bold "т Т Г т"
text 600 1000 font="DejaVu Sans" size=24 angle=30 bold "т Т Г Е"
text 600 2500 font="DejaVu Sans Mono" size=36 angle=330 bold "т Т Г Е"
text 3000 1000 font="Arial" size=24 angle=30 bold "т Т Г Е"
text 3000 2500 font="Courier New" size=20 angle=30 bold "т Т Г Е"
document 570=1
page a4 landscape
text 5156 1282 font="DejaVu Sans Mono" size=24 angle=30 bold "Привет мир"
text 600 2500 font="DejaVu Sans Mono" size=36 angle=330 bold "т Т Г Е"
document 570=2
page a4 landscape
text 5156 1282 font="DejaVu Sans Mono" size=24 angle=30 bold "Привет мир"
text 600 2500 font="DejaVu Sans Mono" size=36 angle=330 bold "т Т Г Е"
)",
     {}},
    // The interpreter fits PCL 5e's soft-font outlines to its grid with the
    // font's instructions (not PCL XL's, which carry the same): "Щ" of
    // DejaVu Sans Mono on a 2-up page turned 90 printed a dot longer and
    // its ink, in the cell of the "у" after it, read as that glyph starting
    // 1.7 points early. Its glyphs are read again from PCL 5e's job without
    // the fonts' hinting (seed 620002, case 146).
    {"cyrillic_on_a_turned_2up_page_hinted_in_pcl5e", R"(document
page letter portrait nup=2/0/90
text 317 4428 font="DejaVu Sans Mono" size=36 angle=0 "Жук Щу"
)",
     {}},
    // A star's pen beside an image that a combining code (here the brush
    // and the page, 0x47 with a black brush) draws over its black ground:
    // PCL XL combines and prints white on the ground, the others print the
    // image's colours on white paper there. The star's area, as far as its
    // mitres may reach, takes in the ground's edge, which is no more the
    // star's to answer for than the image's.
    {"star_pen_whose_reach_takes_in_a_combined_images_black_ground", R"(document
page a4 landscape
polygon 4490,2462 3781,2247 4219,2808 4219,2115 3781,2676 pen=134/602080 brush=none
image 3648 282 4595 1468 bits=4x4:00B0F0D0 c0=C02020 c1=A0A0A0 brush=000000 rop=A047/1 over
)",
     {}},
    // Subscripts turned 30 and 330 degrees: "₁" read 1.0 and 1.2 points
    // from its starts before the glyph was laid on the sheet's pixels.
    {"subscripts_turned_30_degrees", R"(document 570=1
page a4 portrait
text 3367 1306 font="DejaVu Sans Mono" size=24 angle=30 "x₀ x₁ H₂O"
)",
     {}},
    {"subscripts_turned_330_degrees", R"(document 570=1 296=1
page letter landscape
text 4890 881 font="DejaVu Sans Mono" size=24 angle=330 "x₀ x₁ H₂O"
)",
     {}},
};

std::string RowName(const ::testing::TestParamInfo<FixedRow>& info) { return info.param.name; }

class FixedRows : public ::testing::TestWithParam<FixedRow> {};

TEST_P(FixedRows, PrintAsTheRowSays) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("Arial").empty(), "the Liberation or DejaVu fonts are not installed");
  const FixedRow& row = GetParam();
  qvtest::PdlCase c;
  std::string why;
  ASSERT_TRUE(qvtest::PdlCase::Parse(row.text, c, &why)) << why;
  for (const Mark& mark : row.marks) ASSERT_NE(qvtest::KnownFaultNamed(mark.fault), nullptr) << mark.fault;
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdlrow_" + std::to_string(getpid()) + "_" + row.name);
  const qvtest::PdlVerdict verdict = judge.Judge(c);
  // Where QV_JUDGE_OUT names a folder, every row's sheets go there to be
  // looked at, side by side.
  const qvtest::JudgeRunSettings run(0);
  if (!run.out().empty())
    qvtest::PdlJudgeReport::Write(run.out() + "/rows", row.name, c, verdict, verdict.faults, &why);
  for (const PdlLanguage language : qvtest::kAllLanguages) {
    SCOPED_TRACE(qvtest::LanguageName(language));
    std::vector<const Mark*> marks;
    for (const Mark& mark : row.marks)
      if (std::find(mark.languages.begin(), mark.languages.end(), language) != mark.languages.end())
        marks.push_back(&mark);
    std::vector<const Mark*> shown;
    for (const qvtest::PdlFault& fault : verdict.faults) {
      if (fault.language != language) continue;
      const auto explaining = std::find_if(marks.begin(), marks.end(), [&](const Mark* mark) {
        return qvtest::KnownFaultNamed(mark->fault)->explains(c, verdict, fault);
      });
      if (explaining == marks.end()) {
        ADD_FAILURE() << fault.Describe();
      } else {
        shown.push_back(*explaining);
      }
    }
    for (const Mark* mark : marks)
      if (std::find(shown.begin(), shown.end(), mark) == shown.end())
        ADD_FAILURE() << "the row prints as it should in " << qvtest::LanguageName(language)
                      << " now: take off its mark " << mark->fault << " there ("
                      << qvtest::KnownFaultNamed(mark->fault)->says << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FixedRows, ::testing::ValuesIn(kRows), RowName);

}  // namespace
