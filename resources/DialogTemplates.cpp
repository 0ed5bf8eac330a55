// The pages' dialog templates. A page is 360 x 400 pixels; the document
// pages share the footer at the bottom (the quick sets on the left, the page
// preview on the right, the about button below). Controls that the page
// draws itself (pictures, previews, tip buttons, the about button) carry no
// text.
#include "resources/DialogTemplates.h"

#include <iterator>

namespace {

constexpr DWORD S = IMAGE_CONTROL_STATIC;
constexpr DWORD B = IMAGE_CONTROL_BUTTON;
constexpr DWORD C = IMAGE_CONTROL_CHECKBOX;
constexpr DWORD E = IMAGE_CONTROL_EDIT;
constexpr DWORD CB = IMAGE_CONTROL_COMBOBOX;
constexpr DWORD LB = IMAGE_CONTROL_LISTBOX;
constexpr DWORD UD = IMAGE_CONTROL_UPDOWN;
constexpr DWORD SB = IMAGE_CONTROL_SCROLLBAR;

constexpr INT kWidth = 360;
constexpr INT kHeight = 400;

#define FOOTER                                                                                           \
  {1010, S, u"Print Task &Quick Sets", 8, 292, 230, 16, 0}, {1011, CB, u"", 8, 310, 156, 22, 0},         \
      {1012, B, u"Sa&ve", 170, 310, 60, 22, 0}, {1014, B, u"D&elete", 170, 336, 60, 22, 0},               \
      {1013, B, u"", 236, 313, 16, 16, 0}, {1070, S, u"", 258, 236, 94, 126, 0},                          \
      {11525, B, u"", 8, 370, 40, 22, 0}

const IMAGE_RESOURCE_CONTROL kBasics[] = {
    {1023, S, u"&Copies", 16, 16, 80, 16, 0},
    {1021, E, u"1", 16, 34, 50, 22, 0},
    {1022, UD, u"", 66, 34, 16, 22, 0},
    {1024, S, u"&Copy", 90, 38, 80, 16, 0},
    {1031, C, u"&Portrait", 16, 80, 200, 18, 0},
    {1032, C, u"&Landscape", 16, 102, 200, 18, 0},
    {1033, C, u"&Rotate by 180 degrees", 16, 124, 220, 18, 0},
    {1050, B, u"A&bout...", 16, 160, 90, 24, 0},
    {1015, B, u"", 256, 313, 16, 16, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kPaper[] = {
    {2010, B, u"", 8, 8, 344, 22, 0},
    {2011, B, u"", 8, 30, 344, 2, 0},
    {2022, C, u"&Use different paper for first page", 16, 38, 300, 18, 0},
    {2023, S, u"", 16, 58, 300, 2, 0},
    {2013, S, u"Si&ze is:", 16, 66, 80, 16, 0},
    {2015, CB, u"", 16, 84, 120, 22, 0},
    {2014, S, u"", 16, 110, 136, 16, 0},
    {2024, B, u"", 140, 87, 16, 16, 0},
    {2016, B, u"Custo&m...", 16, 130, 90, 24, 0},
    {2019, S, u"&Source is:", 16, 162, 80, 16, 0},
    {2020, CB, u"", 16, 180, 120, 22, 0},
    {2025, B, u"", 140, 183, 16, 16, 0},
    {2017, S, u"Type &is:", 16, 206, 80, 16, 0},
    {2018, CB, u"", 16, 224, 120, 22, 0},
    {2021, S, u"", 156, 58, 200, 176, 0},
    {1015, B, u"", 256, 313, 16, 16, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kFinishing[] = {
    // The Document Options frame: the page moves its top to the controls
    // the printer offers (the stand-in draws no frame, so it has no text).
    {3010, S, u"", 8, 8, 240, 210, 0},
    {3011, C, u"Print &on Both Sides", 16, 26, 200, 18, 0},
    {3012, C, u"Flip Pages &Up", 32, 44, 180, 18, 0},
    {3013, B, u"", 222, 27, 16, 16, 0},
    {3024, S, u"Booklet &Printing:", 16, 64, 200, 16, 0},
    {3025, CB, u"", 16, 80, 200, 22, 0},
    {3026, B, u"", 222, 83, 16, 16, 0},
    // The Pages per Sheet group is placed below the Staple box when the
    // page opens (its rule lays it out).
    {3027, C, u"Stap&le", 16, 106, 80, 18, 0},
    {3028, B, u"", 100, 107, 16, 16, 0},
    {3029, B, u"Stapli&ng...", 122, 103, 90, 24, 0},
    {3015, E, u"1", 16, 135, 40, 22, 0},
    {3016, UD, u"", 56, 135, 16, 22, 0},
    {3017, S, u"Pages per &Sheet", 80, 137, 140, 16, 0},
    {3018, B, u"", 222, 135, 16, 16, 0},
    {3019, C, u"Print Page &Borders", 16, 161, 200, 18, 0},
    {3040, S, u"Pa&ge Order:", 16, 181, 90, 16, 0},
    {3041, CB, u"", 16, 197, 200, 22, 0},
    {3030, S, u"Print Quality", 8, 222, 110, 16, 0},
    {3031, C, u"Best Qualit&y", 16, 238, 106, 17, 0},
    {3032, C, u"", 16, 255, 106, 17, 0},
    {3033, C, u"Custo&m", 16, 272, 106, 17, 0},
    {3034, B, u"De&tails...", 128, 264, 90, 24, 0},
    {3035, C, u"S&paretone (Save Toner)", 128, 220, 160, 18, 0},
    {3036, B, u"", 292, 221, 16, 16, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kDestination[] = {
    {4009, S, u"Output Bin Options", 8, 8, 240, 16, 0},
    {4021, S, u"&Bin:", 16, 30, 60, 16, 0},
    {4022, CB, u"", 80, 26, 200, 22, 0},
    {4025, B, u"", 286, 29, 16, 16, 0},
    {4023, S, u"&Options:", 16, 60, 60, 16, 0},
    {4024, CB, u"", 80, 56, 200, 22, 0},
    {2021, S, u"", 16, 92, 200, 190, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kEffects[] = {
    {6019, S, u"", 8, 8, 344, 20, 0},
    {6021, E, u"100", 16, 36, 50, 22, 0},
    {6022, S, u"% of &Normal Size", 72, 40, 140, 16, 0},
    {6023, SB, u"", 16, 62, 200, 16, 0},
    {6025, B, u"", 222, 39, 16, 16, 0},
    {6024, C, u"&Print Document On:", 16, 90, 200, 18, 0},
    {6033, CB, u"", 32, 110, 184, 22, 0},
    {6034, C, u"&Scale to Fit", 32, 136, 180, 18, 0},
    {6026, B, u"", 222, 113, 16, 16, 0},
    {6010, S, u"&Watermarks", 16, 154, 200, 16, 0},
    {6011, CB, u"", 16, 170, 200, 22, 0},
    {6013, B, u"Ed&it...", 222, 168, 80, 24, 0},
    {6012, C, u"&First Page Only", 16, 198, 200, 18, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kPostScript[] = {
    {6528, S, u"Send TrueType Fonts as:", 16, 12, 200, 16, 0},
    {6514, CB, u"", 16, 30, 200, 22, 0},
    {6529, S, u"Font Substitution:", 16, 58, 200, 16, 0},
    {6515, CB, u"", 16, 76, 200, 22, 0},
    {6517, C, u"PS Level 2 (35 fonts)", 16, 104, 200, 18, 0},
    {6527, S, u"Optimize PS for:", 16, 132, 200, 16, 0},
    {6523, CB, u"", 16, 150, 200, 22, 0},
    {6531, C, u"Mirror Image", 16, 178, 200, 18, 0},
    {6532, C, u"Negative Image", 16, 198, 200, 18, 0},
    {6525, C, u"DBG: Return PS Passthru Esc.", 16, 222, 230, 18, IMAGE_CONTROL_HIDDEN},
    {6526, C, u"DBG: Report as PS Driver", 16, 242, 230, 18, IMAGE_CONTROL_HIDDEN},
    {6530, B, u"Advanced...", 16, 262, 90, 24, 0},
    FOOTER,
};

const IMAGE_RESOURCE_CONTROL kConfigure[] = {
    {7020, S, u"Paper Handling Options", 8, 6, 210, 16, 0},
    {7022, C, u"Env&elope Feeder", 16, 26, 200, 18, 0},
    {7024, C, u"&Plurex Enabled", 16, 46, 200, 18, 0},
    {7023, C, u"&Duplexing Unit", 16, 66, 200, 18, 0},
    {7021, B, u"", 222, 7, 16, 16, 0},
    {7032, S, u"Paper Des&tination:", 16, 88, 134, 16, 0},
    {7033, CB, u"", 16, 104, 134, 22, 0},
    {7036, S, u"Ope&ration Mode:", 16, 130, 134, 16, 0},
    {7035, CB, u"", 16, 146, 134, 22, 0},
    {7034, S, u"Paper Sour&ce:", 16, 172, 134, 16, 0},
    {7037, CB, u"", 16, 188, 134, 22, 0},
    {7049, B, u"M&ore...", 16, 232, 90, 24, 0},
    {7052, B, u"&Update Now", 16, 262, 100, 24, 0},
    {7051, B, u"", 122, 266, 16, 16, 0},
    {2021, S, u"", 156, 88, 200, 186, 0},
    {11525, B, u"", 8, 370, 40, 22, 0},
};

const IMAGE_RESOURCE_CONTROL kAbout[] = {
    {11527, S, u"", 8, 8, 60, 60, 0},
    {11521, S, u"", 76, 8, 276, 16, 0},
    {11526, S, u"", 76, 26, 276, 16, 0},
    {11523, S, u"", 76, 44, 276, 16, 0},
    {11524, S, u"", 76, 62, 276, 16, 0},
    {11522, LB, u"", 8, 84, 344, 120, 0},
    {11539, LB, u"", 8, 210, 344, 80, 0},
    {1, B, u"OK", 272, 298, 80, 24, 0},
};

// Custom Paper Size: the name box with its action button, height and width
// with their arrows and unit labels, the unit button and Close.
const IMAGE_RESOURCE_CONTROL kCustomPaper[] = {
    {11440, S, u"&Name:", 12, 12, 60, 16, 0},
    {2050, CB, u"", 12, 30, 200, 22, 0},
    {2051, B, u"Sa&ve", 220, 30, 80, 24, 0},
    {11441, S, u"&Width:", 12, 68, 60, 16, 0},
    {11411, E, u"", 80, 64, 70, 22, 0},
    {11412, UD, u"", 150, 64, 16, 22, 0},
    {11430, S, u"in.", 172, 68, 40, 16, 0},
    {11432, S, u"mm.", 172, 68, 40, 16, 0},
    {11442, S, u"&Height:", 12, 100, 60, 16, 0},
    {11421, E, u"", 80, 96, 70, 22, 0},
    {11422, UD, u"", 150, 96, 16, 22, 0},
    {11431, S, u"in.", 172, 100, 40, 16, 0},
    {11433, S, u"mm.", 172, 100, 40, 16, 0},
    {2052, B, u"&Use Millimeters", 12, 136, 140, 24, 0},
    {8, B, u"Close", 220, 136, 80, 24, 0},
};

// The notice shown when the source that asks for the paper at the printer
// is chosen, with the choice not to show it again.
const IMAGE_RESOURCE_CONTROL kSourceNotice[] = {
    {11536, S, u"The printer will ask for the paper to be loaded before it prints the job.", 12, 12, 296, 40, 0},
    {11530, C, u"&Do not show this message again", 12, 60, 296, 18, 0},
    {1, B, u"OK", 228, 88, 80, 24, 0},
};

// Manual two-sided printing: what the user does while the printer waits.
const IMAGE_RESOURCE_CONTROL kManualDuplex[] = {
    {11546, S, u"The first side of every sheet has been printed.", 12, 12, 336, 16, 0},
    {11547, S, u"Take the printed stack from the output bin, turn it", 12, 36, 336, 16, 0},
    {11548, S, u"over without changing its order and put it into", 12, 54, 336, 16, 0},
    {11549, S, u"Tray 1. The printer then prints the other sides.", 12, 72, 336, 16, 0},
    {1, B, u"OK", 268, 100, 80, 24, 0},
};

const IMAGE_RESOURCE_CONTROL kForms[] = {
    {12002, S, u"&Tray:", 16, 12, 200, 16, 0},
    {12003, CB, u"", 16, 28, 200, 22, 0},
    {12005, S, u"Paper &Size:", 16, 56, 200, 16, 0},
    {12006, CB, u"", 16, 72, 200, 22, 0},
    {12007, S, u"Paper T&ype:", 16, 100, 200, 16, 0},
    {12008, CB, u"", 16, 116, 200, 22, 0},
    {12009, B, u"&Clear All", 16, 148, 90, 24, 0},
    {11525, B, u"", 8, 370, 40, 22, 0},
};

// Advanced PS: the job-control options of the PostScript page.
const IMAGE_RESOURCE_CONTROL kAdvancedPostScript[] = {
    {6704, C, u"Send Ctrl-D before Job", 16, 16, 220, 18, 0},
    {6705, C, u"Send Ctrl-D after Job", 16, 38, 220, 18, 0},
    {6706, C, u"Send PJL - Job Commands", 16, 60, 220, 18, 0},
    {6707, B, u"", 240, 61, 16, 16, 0},
    {6701, C, u"Compress Bitmaps", 16, 82, 220, 18, 0},
    {6702, C, u"Print PS Error Information", 16, 104, 220, 18, 0},
    {1, B, u"OK", 96, 136, 80, 24, 0},
    {2, B, u"Cancel", 182, 136, 80, 24, 0},
};

// Watermark Details: the watermarks with New and Delete, the message, the
// font, shading, style and colour lists, the size and the angle.
const IMAGE_RESOURCE_CONTROL kWatermarkDetails[] = {
    {5001, S, u"&Select a Watermark", 12, 8, 200, 16, 0},
    {5002, LB, u"", 12, 26, 200, 110, 0},
    {5003, B, u"&New", 220, 26, 80, 24, 0},
    {5004, B, u"D&elete", 220, 56, 80, 24, 0},
    {5020, B, u"", 304, 30, 16, 16, 0},
    {5005, S, u"&Message Text", 12, 144, 200, 16, 0},
    {5006, E, u"", 12, 162, 288, 22, 0},
    {6533, B, u"", 304, 165, 16, 16, 0},
    {5011, S, u"&Font", 12, 194, 100, 16, 0},
    {5012, CB, u"", 12, 212, 180, 22, 0},
    {5013, S, u"Shading", 200, 194, 100, 16, 0},
    {5014, CB, u"", 200, 212, 120, 22, 0},
    {5018, S, u"Style", 12, 242, 100, 16, 0},
    {5019, CB, u"", 12, 260, 120, 22, 0},
    {5023, S, u"Color", 140, 242, 100, 16, 0},
    {5024, CB, u"", 140, 260, 120, 22, 0},
    {5015, S, u"Size", 268, 242, 60, 16, 0},
    {5016, E, u"", 268, 260, 40, 22, 0},
    {5017, UD, u"", 308, 260, 16, 22, 0},
    {5008, C, u"Dia&gonal", 12, 292, 100, 18, 0},
    {5009, C, u"&Horizontal", 12, 312, 100, 18, 0},
    {5021, C, u"Ang&le:", 12, 332, 80, 18, 0},
    {5022, E, u"", 92, 330, 40, 22, 0},
    {5025, UD, u"", 132, 330, 16, 22, 0},
    {1070, S, u"", 200, 290, 94, 70, 0},
    {1, B, u"OK", 160, 370, 80, 24, 0},
    {2, B, u"Cancel", 248, 370, 80, 24, 0},
};

// Configure Font DIMMs: the installed DIMMs with Remove and Add, the fonts
// of the selected DIMMs with the button that enables or disables one.
const IMAGE_RESOURCE_CONTROL kFontDimms[] = {
    {7101, S, u"&Installed Font DIMMs:", 12, 8, 220, 16, 0},
    {7105, IMAGE_CONTROL_MULTILISTBOX, u"", 12, 26, 220, 96, 0},
    {7107, B, u"&Remove", 244, 26, 96, 24, 0},
    {7110, B, u"&Add", 244, 56, 96, 24, 0},
    {7108, S, u"&Fonts on the selected DIMMs:", 12, 132, 220, 16, 0},
    {7109, IMAGE_CONTROL_MULTILISTBOX, u"", 12, 150, 220, 120, 0},
    {7106, B, u"&Enable Font", 244, 150, 96, 24, 0},
    {1, B, u"OK", 172, 282, 80, 24, 0},
    {2, B, u"Cancel", 260, 282, 80, 24, 0},
};

// Add Font DIMM: the DIMM's name, where its font files are and the button
// that picks them.
const IMAGE_RESOURCE_CONTROL kAddFontDimm[] = {
    {7203, S, u"Font DIMM &Name", 12, 10, 120, 16, 0},
    {7204, E, u"", 12, 28, 300, 22, 0},
    {7202, S, u"Location of the font files:", 12, 60, 200, 16, 0},
    {7205, S, u"", 12, 78, 300, 16, 0},
    {7201, B, u"&Browse...", 12, 100, 90, 24, 0},
    {1, B, u"OK", 144, 136, 80, 24, 0},
    {2, B, u"Cancel", 232, 136, 80, 24, 0},
};

// Error Configuring DIMM Fonts: the three lists of files that failed, each
// under the text that says why.
const IMAGE_RESOURCE_CONTROL kFontErrors[] = {
    {7302, S, u"The font file(s) listed below could not be added because the files were invalid or damaged", 12, 8,
     696, 32, 0},
    {7303, LB, u"", 12, 42, 696, 70, 0},
    {7305, S,
     u"The font file(s) listed below could not be added because this driver does not support the font file format.",
     12, 120, 696, 32, 0},
    {7306, LB, u"", 12, 154, 696, 70, 0},
    {7308, S,
     u"The TrueType font(s) listed below must be installed into Windows before the driver can select the font on "
     u"the DIMM.",
     12, 232, 696, 32, 0},
    {7309, LB, u"", 12, 266, 696, 70, 0},
    {1, B, u"OK", 628, 346, 80, 24, 0},
};

// Debug: dithering and image compression options; only the compression
// pair is bound.
const IMAGE_RESOURCE_CONTROL kDebug[] = {
    {10010, S, u"Dithering Options", 16, 16, 220, 16, 0},
    {10020, S, u"Image Compression Options", 16, 60, 220, 16, 0},
    {10021, C, u"No Compression", 24, 80, 200, 18, 0},
    {10022, C, u"RLE Compression", 24, 100, 200, 18, 0},
};

// Print Quality Details: the current preset's line, the resolution with the
// Zep switch, the rendering mode, the Kiv memory mode, the halftone screen,
// text as black, pattern scaling and TrueType as bitmaps.
const IMAGE_RESOURCE_CONTROL kPrintQualityDetails[] = {
    {9002, S, u"", 12, 8, 330, 16, 0},
    {9008, S, u"&Resolution:", 12, 32, 90, 16, 0},
    {9009, CB, u"", 104, 28, 150, 22, 0},
    {9013, S, u"Zep Resolution Enhancement", 12, 60, 200, 16, 0},
    {9014, C, u"&On", 24, 78, 60, 18, 0},
    {9015, C, u"O&ff", 90, 78, 60, 18, 0},
    {9019, B, u"", 216, 60, 16, 16, 0},
    {9020, S, u"Rendering Mode:", 12, 104, 200, 16, 0},
    {9021, C, u"Automat&ic", 24, 122, 190, 18, 0},
    {9022, C, u"&Send Graphics as Vector", 24, 140, 190, 18, 0},
    {9023, C, u"S&end Graphics as Raster", 24, 158, 190, 18, 0},
    {9024, C, u"Se&nd Page as Raster", 24, 176, 190, 18, 0},
    {9025, S, u"Complex Graphics:", 220, 104, 132, 16, 0},
    {9005, C, u"&Use QV Kiv", 226, 122, 128, 18, 0},
    {9006, C, u"Use &More Memory", 226, 140, 128, 18, 0},
    {9037, S, u"Halftone:", 12, 202, 160, 16, 0},
    {9035, C, u"Use Printer Settings", 24, 220, 170, 18, 0},
    {9036, C, u"Custom Settings:", 24, 238, 170, 18, 0},
    {9033, S, u"Frequency:", 36, 260, 80, 16, 0},
    {9028, E, u"", 120, 256, 60, 22, 0},
    {9031, UD, u"", 180, 256, 16, 22, 0},
    {9034, S, u"Ang&le:", 36, 288, 80, 16, 0},
    {9029, E, u"", 120, 284, 60, 22, 0},
    {9032, UD, u"", 180, 284, 16, 22, 0},
    {9030, C, u"Print all Text as &Black", 12, 312, 220, 18, 0},
    {9016, C, u"Scale &Patterns (WYSIWYG)", 12, 332, 220, 18, 0},
    {9003, S, u"Font Settings", 12, 356, 140, 16, 0},
    {3021, C, u"Send &TrueType as Bitmaps", 24, 374, 220, 18, 0},
    {3023, B, u"", 250, 375, 16, 16, 0},
    {1, B, u"OK", 180, 402, 80, 24, 0},
    {2, B, u"Cancel", 266, 402, 80, 24, 0},
};

// Stapling Options: one staple (with the angled choice), two, three or six
// staples, or the printer's custom pattern.
const IMAGE_RESOURCE_CONTROL kStaplingOptions[] = {
    {3501, S, u"Staple Position", 12, 8, 200, 16, 0},
    {3502, C, u"&One Staple", 24, 28, 140, 18, 0},
    {3503, C, u"A&ngled", 44, 48, 120, 18, 0},
    {3504, C, u"&Two Staples", 24, 70, 140, 18, 0},
    {3505, C, u"T&hree Staples", 24, 92, 140, 18, 0},
    {3506, C, u"&Six Staples", 24, 114, 140, 18, 0},
    {3507, C, u"Custom *", 24, 136, 140, 18, 0},
    {1070, S, u"", 176, 28, 94, 126, 0},
    {1, B, u"OK", 104, 166, 80, 24, 0},
    {2, B, u"Cancel", 190, 166, 80, 24, 0},
};

// More Configuration Options: the hard disk with job retention, the font
// DIMMs, the driver work space and the collation, letterhead and source
// list choices.
const IMAGE_RESOURCE_CONTROL kMoreConfiguration[] = {
    {7046, C, u"&Printer Hard Disk", 12, 12, 200, 18, 0},
    {7061, C, u"Job Retention Enabled", 28, 34, 200, 18, 0},
    {7071, S, u"Fonts", 12, 62, 200, 16, 0},
    {7047, C, u"&Font DIMM(s)", 28, 80, 150, 18, 0},
    {7048, B, u"&Configure...", 184, 77, 90, 24, 0},
    {7040, S, u"&Driver Work Space (MB):", 12, 114, 170, 16, 0},
    {7041, E, u"", 184, 110, 60, 22, 0},
    {7042, UD, u"", 244, 110, 16, 22, 0},
    {7062, C, u"&Ignore Application Collation", 12, 142, 260, 18, 0},
    {7076, C, u"&Alternative letterhead mode", 12, 164, 236, 18, 0},
    {7078, B, u"", 252, 165, 16, 16, 0},
    {7072, C, u"I&nclude Types in Application\nSource List", 12, 186, 270, 34, 0},
    {7074, B, u"", 286, 187, 16, 16, 0},
    {1, B, u"OK", 96, 232, 80, 24, 0},
    {2, B, u"Cancel", 184, 232, 80, 24, 0},
};

// The quick sets' text entry: the prompt, the name and the two buttons.
const IMAGE_RESOURCE_CONTROL kGetString[] = {
    {11513, S, u"", 12, 12, 276, 16, 0},
    {11514, E, u"", 12, 34, 276, 22, 0},
    {1, B, u"OK", 120, 68, 80, 24, 0},
    {2, B, u"Cancel", 208, 68, 80, 24, 0},
};

#undef FOOTER

template <size_t N>
constexpr IMAGE_RESOURCE_DIALOG Page(UINT id, const IMAGE_RESOURCE_CONTROL (&controls)[N], LPCWSTR caption = u"",
                                     INT width = kWidth, INT height = kHeight) {
  return IMAGE_RESOURCE_DIALOG{id, caption, width, height, static_cast<DWORD>(N), controls};
}

const IMAGE_RESOURCE_DIALOG kDialogs[] = {
    Page(1000, kBasics),      Page(2000, kPaper),    Page(3000, kFinishing),
    Page(4000, kDestination), Page(6000, kEffects),  Page(6500, kPostScript),
    Page(7000, kConfigure),   Page(11520, kAbout, u"About This Driver", 360, 330),
    Page(8000, kCustomPaper, u"Custom Paper Size", 312, 172),
    Page(11535, kSourceNotice, u"Paper Source", 320, 124),
    Page(11545, kManualDuplex, u"Manual Two-Sided Printing", 360, 136),
    Page(12000, kForms),
    Page(6700, kAdvancedPostScript, u"Advanced PS", 272, 172),
    Page(5000, kWatermarkDetails, u"Watermark Details", 336, 404),
    Page(7100, kFontDimms, u"Configure Font DIMMs", 352, 316),
    Page(7200, kAddFontDimm, u"Add Font DIMM", 324, 172),
    Page(7300, kFontErrors, u"Error Configuring DIMM Fonts", 720, 380),
    Page(10000, kDebug, u"Debug"),
    Page(9000, kPrintQualityDetails, u"Print Quality Details", 356, 434),
    Page(3500, kStaplingOptions, u"Stapling Options", 284, 200),
    Page(7500, kMoreConfiguration, u"More Configuration Options", 310, 268),
    Page(11511, kGetString, u"Print Task Quick Sets", 300, 104),
};

}  // namespace

const IMAGE_RESOURCE_DIALOG* DialogTemplateEntries(size_t* count) {
  if (count != nullptr) *count = std::size(kDialogs);
  return kDialogs;
}

// The dialog section of the module's image, where the platform's loader
// finds it.
extern "C" __attribute__((visibility("default"), used)) const IMAGE_DIALOG_SECTION w32_dialog_section = {
    IMAGE_DIALOG_SIGNATURE, IMAGE_DIALOG_VERSION, static_cast<DWORD>(std::size(kDialogs)), kDialogs};
