// Pages for `qvhost print`: a small text format with one drawing call a
// line (page size and orientation, pen, brush and colour, rectangle,
// ellipse, polyline, polygon, Bezier, clip, text, image), turned into the
// graphics library's objects in device coordinates at the job's resolution.
// The print command sends each page's graphics, in order, through the
// printer peripheral. The format is described in docs/PAGE-FORMAT.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/GCountedPtr.h"

class GGraphicBundle;
class GPathGraphic;
class PngRowSource;
struct GRect;

namespace qvhost {

// The sheet a page is printed on: its paper and orientation as the printer
// takes them, and where the printer's imageable area starts on it.
struct PageSheet {
  int16_t paperId = 0;      // the driver's paper id; 0: the job's
  int32_t orientation = 0;  // degrees
  int16_t originX = 0;      // the imageable origin in dots from the sheet's corner
  int16_t originY = 0;
  std::string notice;       // what the printer put in place of the paper asked, if anything
};

struct PageDescriptionOptions {
  // Dots per inch of the job: the page file's units become device dots.
  int32_t xResolution = 600;
  int32_t yResolution = 600;
  // Where relative image file names are looked up.
  std::string baseDirectory;
  // Texts are drawn by the system's fonts (HostFaces.h); off: texts carry
  // no face.
  bool faces = true;
  // The key of the print-side instance whose font database the faces of
  // the texts belong to.
  uint32_t fontInstance = 0;
  // The sheet of a page from its paper name (empty: the job's) and
  // orientation (0 the job's, 1 portrait, 2 landscape); false with the
  // reason when the paper cannot be printed. Without it pages are drawn
  // from the imageable origin.
  std::function<bool(const std::string& paper, int orientation, PageSheet& sheet, std::string& why)> sheet;
  // Reads and checks every line as for printing but makes no graphics:
  // images are checked by their file's header (their pixels are not
  // decoded), texts make no faces, and the pages come out with their paper
  // and sheet alone. A file that passes fails later only for what the
  // header does not show (a PNG damaged in its pixel data) or for a file
  // changed in between.
  bool checkOnly = false;
  // How often each image file (by the path it is read from) is drawn in
  // the whole page file: a checking reader given a table fills it. A
  // printing reader given the filled table keeps the decoded rows of an
  // image drawn more than once from its first drawing to its last, instead
  // of decoding them again for each, as long as all the rows it keeps take
  // at most keptImageBytes; other images are decoded for each page that
  // draws them (a streamed one for each drawing).
  std::shared_ptr<std::map<std::string, size_t>> imageDraws;
  uint64_t keptImageBytes = uint64_t{64} << 20;
  // A reader given a list adds to it, for each text with characters no
  // system font file has a glyph for, what it prints in their place:
  // "line 8: text "Done 中" on page 2: no system font file has a glyph for
  // U+4E2D; printed as the font's missing-glyph shape".
  std::shared_ptr<std::vector<std::string>> substitutions;
};

// A text run as the page file gives it (its position in device dots); the
// page's graphics hold it as a text graphic in drawing order too.
struct PageText {
  int32_t x = 0;
  int32_t y = 0;
  std::string font;
  double points = 0;
  std::string utf8;
};

// An image of a page whose rows are decoded as the page is printed (see
// host/PngRows.h): damage in its pixels is found only then.
struct StreamedImage {
  std::shared_ptr<PngRowSource> rows;
  size_t line = 0;  // the line of the page file that drew it
};

struct DescribedPage {
  // Paper name as the page file gives it ("Letter", "A4"); empty: the job's.
  std::string paper;
  // 0: the job's orientation, 1 portrait, 2 landscape.
  int orientation = 0;
  // The sheet it is printed on.
  PageSheet sheet;
  // The page's graphics in drawing order, each a GGraphic held by a handle.
  std::vector<GCountedPtr> graphics;
  std::vector<PageText> texts;
  // The page's streamed images, once for every line that draws one.
  std::vector<StreamedImage> streamed;
};

// Takes each page of a page file once its last line is read; the page is
// let go of when the call returns. False stops the reading.
using PageSink = std::function<bool(DescribedPage& page)>;

// Parses a page file's text. On failure returns false, leaves `pages` empty
// and sets `error` to a message that names the line ("line N: ...").
bool ParsePageDescription(std::string_view text, const PageDescriptionOptions& options,
                          std::vector<DescribedPage>& pages, std::string& error);

// Reads a page file's text, handing each page to `page` as soon as it is
// read, so that only one page's graphics are held at a time. False with
// `error` naming the line (and the page file, for a file) when a line is
// malformed, after the pages before that line went to `page`; false with
// `error` empty when `page` stopped the reading.
bool ReadPageDescription(std::string_view text, const PageDescriptionOptions& options, const PageSink& page,
                         std::string& error);
bool StreamPageDescriptionFile(const std::string& path, const PageDescriptionOptions& options, const PageSink& page,
                               std::string& error);

// Reads and parses a page file; image names are looked up beside it unless
// options.baseDirectory says otherwise.
bool LoadPageDescriptionFile(const std::string& path, const PageDescriptionOptions& options,
                             std::vector<DescribedPage>& pages, std::string& error);

// A drawing call of the page files as the help shows it: its name, another
// name it answers to (or ""), its arguments (alternatives apart by " | ")
// and what it does. The reader reads the calls of this table.
struct PageCallSyntax {
  const char* name;
  const char* alias;
  const char* arguments;
  const char* summary;
};
std::vector<PageCallSyntax> PageCalls();

// The ellipse inside the box as one closed path of four Bezier quarter arcs,
// from the right-hand end of the box's middle line, going down first (y
// grows downwards), drawn with `bundle`: as the page files draw an ellipse.
GPathGraphic* EllipsePath(const GRect& box, GGraphicBundle* bundle);

// Top-down rows of red, green and blue that vary as a photo's pixels do:
// smooth gradients, a soft round highlight and a little grain.
std::vector<uint8_t> PhotoLikeRows(int32_t width, int32_t height);

// The built-in reference page of `--sample`: text, vectors and a
// photo-like image at the job's resolution.
std::vector<DescribedPage> SamplePages(const PageDescriptionOptions& options);

}  // namespace qvhost
