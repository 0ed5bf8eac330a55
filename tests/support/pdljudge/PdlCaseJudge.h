// The in-process print judge: prints a case (support/pdljudge/PdlCase.h) through the
// print path in PCL 5e, PCL XL and PostScript (support/shared/JobDriver.h), renders
// every job (support/pdljudge/PdlSheets.h) and says what is wrong, language by
// language:
//  - the interpreter complained, or printed another number of pages;
//  - the job downloads more fonts than its faces need (one a face and
//    block of 256 codes, at every size and angle);
//  - the languages differ side by side: on every page's printable area,
//    and within each item, ink within 2 pixels (at 100 dpi) of the other
//    languages' ink on at least 97 % of it; a language that differs from both others (which
//    agree) is the one at fault, and where the request says an item's
//    grays, the languages that print them otherwise;
//  - a character's left edge more than a point from where its position
//    and its glyph put it (from where the others put it when the font does
//    not say), unless the three languages agree;
//  - the page differs from what was asked where the request says it
//    plainly (support/pdljudge/PdlCaseDrawing.h's layout): ink outside every item,
//    an item without ink, a fill, pen, pattern, dash, gap or image pixel
//    of another gray than its colours give;
//  - a document after the first prints otherwise than the same document
//    printed alone: it starts from its own settings, not the last one's.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "graphics/GTransformAttribute.h"
#include "host/HostFaces.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "printpath/GNoCommand.h"
#include "support/shared/JobDriver.h"
#include "support/shared/JobRequests.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseDrawing.h"
#include "support/pdljudge/PdlSheets.h"
#include "support/shared/PclUnhintedJob.h"

namespace qvtest {

struct PdlFault {
  PdlLanguage language = PdlLanguage::kPcl5e;
  size_t document = 0;
  size_t page = 0;
  int item = -1;      // the item of the page, -1 for the page or the job
  // "print", "message", "time" (the interpreter did not finish), "sheets", "fonts", "ink", "glyph", "gray", "dash", "pen", "missing", "stray", "alone"
  std::string kind;
  std::string text;
  // For a side-by-side finding: how far each pair of languages agrees
  // (Pcl5e-PclXl, Pcl5e-PostScript, PclXl-PostScript); else -1.
  std::array<double, 3> shares{-1, -1, -1};

  // The share of agreement between this finding's language and another.
  double AgreementWith(PdlLanguage other) const {
    const auto index = [](PdlLanguage l) { return static_cast<int>(l); };
    const int a = std::min(index(language), index(other)), b = std::max(index(language), index(other));
    return a == b ? 1.0 : shares[static_cast<size_t>(a + b - 1)];
  }

  std::string Describe() const {
    std::string where = std::string(LanguageName(language)) + ", document " + std::to_string(document + 1) +
                        ", page " + std::to_string(page + 1);
    if (item >= 0) where += ", item " + std::to_string(item + 1);
    return where + ": " + kind + ": " + text;
  }
};

// One language's print of a case: each document's job and its sheets.
struct PdlLanguageRun {
  std::vector<std::string> jobs;
  std::vector<RenderedSheets> sheets;
  // Each document after the first printed alone, by a printer that printed
  // nothing before (none for the first), and its job.
  std::vector<RenderedSheets> alone;
  std::vector<std::string> aloneJobs;
};

struct PdlVerdict {
  bool judged = true;  // every interpreter was there
  std::vector<PdlFault> faults;
  std::array<PdlLanguageRun, 3> runs;
  // The layout of every item, by document and page.
  std::vector<std::vector<std::vector<PdlItemLayout>>> layouts;

  bool FailsIn(PdlLanguage language) const {
    return std::any_of(faults.begin(), faults.end(), [&](const PdlFault& f) { return f.language == language; });
  }
};

class PdlCaseJudge {
 public:
  // How much the languages and the model may differ.
  static constexpr double kInkShare = 0.97;   // of the ink that must have ink near it
  static constexpr int kInkReach = 2;         // pixels
  static constexpr int kDark = 128;           // ink that must be matched
  static constexpr int kFaint = 224;          // what matches it
  static constexpr double kGlyphReach = 600.0 / 72;  // one point, in dots
  // How far a glyph's ink's centre along its baseline may lie from where
  // its image laid on the sheet puts it: half a point.
  static constexpr double kGlyphCentreReach = 600.0 / 72 / 2;
  static constexpr int kStrayPixels = 12;

  explicit PdlCaseJudge(std::string scratch) : scratch_(std::move(scratch)) {}

  // The jobs of the case in one language, each document's on its own
  // when `alone` names it (a fresh printer that printed nothing before).
  // One job at a time in the process: the job driver installs the upward
  // services the print path reads.
  static std::vector<std::string> Print(const PdlCase& c, PdlLanguage language, std::vector<int16_t>* statuses,
                                        std::vector<std::vector<std::vector<PdlItemLayout>>>* layouts,
                                        int alone = -1) {
    static std::mutex printing;
    std::lock_guard<std::mutex> hold(printing);
    JobDriver job(language);
    std::vector<std::string> jobs;
    for (size_t d = 0; d < c.documents.size(); ++d) {
      if (alone >= 0 && static_cast<size_t>(alone) != d) continue;
      const PdlDocument& document = c.documents[d];
      for (const auto& [id, value] : document.settings) job.SetJobValue(id, value);
      if (!document.pjl.empty()) {
        auto* lines = new GAttributeComposite(&GFeatureIds::kExtensionPjlLines);
        const int32_t noId = 0;
        for (const std::string& line : document.pjl) lines->AddChild(new GStringAttribute(line.c_str(), &noId));
        job.AddJobSetting(lines);
      }
      std::vector<std::vector<PdlItemLayout>> pageLayouts(document.pages.size());
      const size_t before = job.JobCount();
      const int16_t status = job.PrintDocument(PagesOf(document), [&](size_t p) {
        std::vector<GCommand*> commands;
        // After an item with a raster operation, the others give the one
        // the page started with, as a front end gives the state each
        // drawing asks for.
        bool ropGiven = false;
        const PdlPageFrame frame = PdlPageFrame::Of(document.pages[p], PrintsInColour(document));
        if (frame.placed) commands.push_back(PlacementCommand(frame.placement));
        for (const PdlItem& item : document.pages[p].items) {
          PdlItem drawn = item;
          if (item.ropCode >= 0) {
            ropGiven = true;
          } else if (ropGiven) {
            drawn.ropCode = PdlCaseDrawing::kPlainRop;
            drawn.ropKind = 1;
          }
          PdlItemLayout layout;
          for (GCommand* command : PdlCaseDrawing::Graphics(drawn, &layout, &frame)) commands.push_back(command);
          pageLayouts[p].push_back(layout);
        }
        return commands;
      });
      if (statuses != nullptr) statuses->push_back(status);
      if (layouts != nullptr && layouts->size() <= d) layouts->push_back(pageLayouts);
      jobs.push_back(job.JobCount() > before ? job.JobBytes(job.JobCount() - 1) : std::string());
    }
    return jobs;
  }

  // What the n-up filter sends after the start of a page it places in a
  // cell: a command that changes nothing but the drawing's transform.
  static GCommand* PlacementCommand(const PdlNupPlacement& placement) {
    auto* bundle = new GGraphicBundle;
    bundle->AddChild(new GTransformAttribute(static_cast<int16_t>(placement.rotation),
                                             GShortPoint(static_cast<int16_t>(placement.x), static_cast<int16_t>(placement.y)),
                                             GRealPair(placement.scale, placement.scale)));
    auto* carrier = new GNullCommand;
    carrier->SetSettings(bundle);
    return carrier;
  }

  // The sheets the pages start: a page's own paper and orientation, or
  // the n-up sheet it is placed on.
  static std::vector<JobPage> PagesOf(const PdlDocument& document) {
    std::vector<JobPage> pages;
    for (const PdlPage& page : document.pages) {
      JobPage p;
      p.paperId = page.a4 ? kPcl5A4Id : kPcl5LetterId;
      p.orientation = static_cast<int16_t>(page.landscape ? 90 : 0);
      if (page.nup > 0) p.orientation = static_cast<int16_t>(PdlPageFrame::Of(page).placement.sheetOrientation);
      pages.push_back(p);
    }
    return pages;
  }

  // The fonts a document's job may download at most: one for each face
  // (its font file in its weight and slant, or a damaged copy) and each
  // block of 256 codes its texts use, the first block of each face
  // counted as well; a face at several sizes or angles is still one.
  static int FontsNeeded(const PdlDocument& document) {
    std::set<std::pair<std::string, int>> needed;
    for (const PdlPage& page : document.pages)
      for (const PdlItem& item : page.items) {
        if (item.kind != PdlItemKind::kText) continue;
        const std::string face = qvhost::HostFontFile(item.font, item.bold, item.italic) + "/" + item.damage;
        needed.insert({face, 0});
        for (char16_t ch : PdlCase::Utf16(item.utf8)) needed.insert({face, ch >> 8});
      }
    return static_cast<int>(needed.size());
  }
  // The fonts a job downloads: the soft font headers of PCL 5e, the font
  // headers of PCL XL, the fonts PostScript defines.
  static int FontsDownloaded(PdlLanguage language, const std::string& job) {
    static const char* const kNames[] = {"pcl5e", "pclxl", "postscript"};
    return JobRequests::Read(kNames[static_cast<int>(language)], job).fonts;
  }

  // Whether the document's job prints in colour (its colours reach the
  // interpreter as colours).
  static bool PrintsInColour(const PdlDocument& document) {
    for (const auto& [id, value] : document.settings)
      if (id == GFeatureIds::kPrintColorAsGray) return value == 0;
    return false;
  }

  // Settings that only PostScript prints (a negative, mirrored or kept
  // portrait page): a document with them is not compared across languages.
  static bool PrintsAlikeInEveryLanguage(const PdlDocument& document) {
    for (const auto& [id, value] : document.settings)
      if (value != 0 && (id == GFeatureIds::kPsNegative || id == GFeatureIds::kPsMirror ||
                         id == GFeatureIds::kPsKeepPortrait))
        return false;
    return true;
  }

  PdlVerdict Judge(const PdlCase& c) {
    PdlVerdict verdict;
    unhinted_.clear();
    std::array<std::vector<int16_t>, 3> statuses;
    // Each language prints in turn; its jobs are rendered while the next
    // language prints.
    std::array<std::vector<std::future<RenderedSheets>>, 3> rendering;
    for (size_t l = 0; l < 3; ++l) {
      const PdlLanguage language = kAllLanguages[l];
      verdict.runs[l].jobs = Print(c, language, &statuses[l], l == 0 ? &verdict.layouts : nullptr);
      for (size_t d = 0; d < c.documents.size(); ++d)
        rendering[l].push_back(std::async(std::launch::async, RenderSheets, language, verdict.runs[l].jobs[d],
                                          Base(language, d, ""), PagesOf(c.documents[d])));
    }
    for (size_t l = 0; l < 3; ++l) {
      const PdlLanguage language = kAllLanguages[l];
      for (size_t d = 0; d < c.documents.size(); ++d) {
        if (statuses[l][d] != 0)
          Add(verdict, language, d, 0, -1, "print", "the print path answered status " + std::to_string(statuses[l][d]));
        const int fonts = FontsDownloaded(language, verdict.runs[l].jobs[d]), needed = FontsNeeded(c.documents[d]);
        if (fonts > needed)
          Add(verdict, language, d, 0, -1, "fonts",
              "the job downloads " + std::to_string(fonts) + " fonts, more than the " + std::to_string(needed) +
                  " its faces need");
        RenderedSheets sheets = rendering[l][d].get();
        verdict.judged = verdict.judged && sheets.judged;
        if (sheets.judged) JudgeInterpreter(verdict, language, d, sheets, c.documents[d].pages.size());
        verdict.runs[l].sheets.push_back(std::move(sheets));
      }
    }
    if (!verdict.judged) return verdict;
    for (size_t d = 0; d < c.documents.size(); ++d) {
      const PdlDocument& document = c.documents[d];
      if (d > 0) JudgeAlone(verdict, c, d);
      if (!PrintsAlikeInEveryLanguage(document)) continue;
      const std::vector<JobPage> pages = PagesOf(document);
      for (size_t p = 0; p < document.pages.size(); ++p) {
        std::array<const SheetImage*, 3> sheets{};
        bool all = true;
        for (size_t l = 0; l < 3; ++l) {
          // A later document is judged as it prints alone: what it takes
          // from the one before is told once, by JudgeAlone.
          const PdlLanguageRun& run = verdict.runs[l];
          const auto& rendered = d > 0 && d < run.alone.size() ? run.alone[d].pages : run.sheets[d].pages;
          sheets[l] = p < rendered.size() ? &rendered[p] : nullptr;
          all = all && sheets[l] != nullptr;
        }
        for (size_t l = 0; l < 3; ++l)
          if (sheets[l] != nullptr)
            JudgeModel(verdict, kAllLanguages[l], d, p, document.pages[p], PrintsInColour(document), pages[p], *sheets[l]);
        if (all) JudgeSideBySide(verdict, d, p, document.pages[p], pages[p], sheets, pages);
      }
    }
    return verdict;
  }

  // ---- Side by side (public for the judge's own tests) ----

  // How far two sheets agree in the area: the smaller of the two shares of
  // dark ink with some ink of the other near it.
  // Pixels inside any of the rectangles of `leaveOut` are not looked at.
  static double Agreement(const SheetImage& a, const SheetImage& b, const GRect& area,
                          const std::vector<GRect>& leaveOut = {}) {
    return std::min(Matched(a, b, area, leaveOut), Matched(b, a, area, leaveOut));
  }
  static double Matched(const SheetImage& a, const SheetImage& b, const GRect& area, const std::vector<GRect>& leaveOut) {
    int dark = 0, near = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, a.height); ++y)
      for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, a.width); ++x) {
        if (a.At(x, y) >= kDark) continue;
        const bool left = std::any_of(leaveOut.begin(), leaveOut.end(), [&](const GRect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        if (left) continue;
        ++dark;
        bool found = false;
        for (int dy = -kInkReach; dy <= kInkReach && !found; ++dy)
          for (int dx = -kInkReach; dx <= kInkReach && !found; ++dx) found = b.At(x + dx, y + dy) < kFaint;
        near += found ? 1 : 0;
      }
    // A few pixels of difference in an area with almost no ink are the
    // rasterisers' edges, not a fault.
    if (dark - near <= 3) return 1.0;
    return static_cast<double>(near) / dark;
  }

  // The languages at fault when pairs disagree: one that disagrees with
  // both others while they agree; all that disagree when no pair agrees.
  static std::vector<size_t> AtFault(const std::array<bool, 3>& agree) {
    // agree[0]: 0-1, agree[1]: 0-2, agree[2]: 1-2.
    if (agree[0] && agree[1] && agree[2]) return {};
    if (!agree[0] && !agree[1] && agree[2]) return {0};
    if (!agree[0] && !agree[2] && agree[1]) return {1};
    if (!agree[1] && !agree[2] && agree[0]) return {2};
    std::vector<size_t> out;
    if (!agree[0]) out.insert(out.end(), {0, 1});
    if (!agree[1]) out.insert(out.end(), {0, 2});
    if (!agree[2]) out.insert(out.end(), {1, 2});
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  std::string Base(PdlLanguage language, size_t document, const char* more) const {
    return scratch_ + "_" + LanguageName(language) + "_" + std::to_string(document) + more;
  }

  // The sheet's printable area (sheet pixels), a pixel wider each way.
  static GRect Printable(const JobPage& page) {
    const PdlMediumGeometry m = PdlMediumGeometry::Of(page.paperId == kPcl5A4Id, page.orientation);
    const GRect area(0, 0, static_cast<int16_t>(m.ImageableWidth()), static_cast<int16_t>(m.ImageableHeight()));
    return PdlGrow(SheetRect(page, area), 1);
  }
  // The part of a sheet rectangle (sheet pixels) on the sheet.
  static GRect OnSheet(const SheetImage& sheet, const GRect& r) {
    return PdlIntersect(r, GRect(0, 0, static_cast<int16_t>(sheet.width), static_cast<int16_t>(sheet.height)));
  }

  static void Add(PdlVerdict& verdict, PdlLanguage language, size_t d, size_t p, int item, const char* kind,
                  std::string text) {
    verdict.faults.push_back({language, d, p, item, kind, std::move(text)});
  }

  static void JudgeInterpreter(PdlVerdict& verdict, PdlLanguage language, size_t d, const RenderedSheets& sheets,
                               size_t pages) {
    // A job the interpreter spins on is a finding of its own: a printer
    // that hangs, or an interpreter's defect to keep away from the judges.
    if (sheets.timedOut) {
      Add(verdict, language, d, 0, -1, "time", sheets.messages.substr(0, sheets.messages.find('\n')));
      return;
    }
    if (sheets.status != 0 || !sheets.messages.empty())
      Add(verdict, language, d, 0, -1, "message",
          "the interpreter exits " + std::to_string(sheets.status) + (sheets.messages.empty() ? "" : ": ") +
              sheets.messages.substr(0, 400));
    if (sheets.pages.size() != pages)
      Add(verdict, language, d, 0, -1, "sheets",
          std::to_string(sheets.pages.size()) + " pages printed, " + std::to_string(pages) + " asked for");
  }

  // ---- A document after another ----

  // What a job says before its first page and after its last: the PJL
  // header and footer, and the PostScript prolog and set-up.
  static std::string JobFrame(PdlLanguage language, const std::string& job) {
    const std::string uel = "\x1b%-12345X";
    const size_t enter = job.find("@PJL ENTER LANGUAGE");
    std::string frame = job.substr(0, enter);
    const size_t footer = job.rfind(uel + "@PJL");
    if (footer != std::string::npos && footer > enter) frame += "\n...\n" + job.substr(footer);
    if (language == PdlLanguage::kPostScript) {
      const std::string ps = UnwrapPostScriptJob(job);
      frame += "\n...\n" + ps.substr(0, ps.find("%%Page:"));
    }
    return frame;
  }

  // The lines of one frame that the other lacks, each way, a few of each.
  static std::string LineDifference(const std::string& after, const std::string& alone) {
    const auto lines = [](const std::string& text) {
      std::vector<std::string> out;
      std::string line;
      for (char ch : text) {
        if (ch == '\n') {
          out.push_back(line);
          line.clear();
        } else if (ch != '\r') {
          line += static_cast<unsigned char>(ch) < 32 ? '.' : ch;
        }
      }
      out.push_back(line);
      return out;
    };
    const std::vector<std::string> a = lines(after), b = lines(alone);
    const auto missing = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
      std::string said;
      int count = 0;
      for (const std::string& line : from) {
        if (line.empty() || std::find(in.begin(), in.end(), line) != in.end()) continue;
        if (count++ < 4) said += (said.empty() ? "\"" : "; \"") + line.substr(0, 80) + "\"";
      }
      if (count > 4) said += " and " + std::to_string(count - 4) + " more";
      return said;
    };
    const std::string extra = missing(a, b), lacking = missing(b, a);
    std::string said;
    if (!extra.empty()) said += "it has " + extra + " that the document printed alone has not";
    if (!lacking.empty()) said += std::string(said.empty() ? "" : ", and ") + "it lacks " + lacking;
    return said.empty() ? "its lines come in another order" : said;
  }

  void JudgeAlone(PdlVerdict& verdict, const PdlCase& c, size_t d) {
    for (size_t l = 0; l < 3; ++l) {
      const PdlLanguage language = kAllLanguages[l];
      const std::vector<std::string> alone = Print(c, language, nullptr, nullptr, static_cast<int>(d));
      const std::string& after = verdict.runs[l].jobs[d];
      if (alone.empty()) continue;
      const std::string frameAfter = JobFrame(language, after), frameAlone = JobFrame(language, alone[0]);
      if (frameAfter != frameAlone)
        Add(verdict, language, d, 0, -1, "alone",
            "the job's set-up differs from the same document printed alone: " + LineDifference(frameAfter, frameAlone));
      std::vector<RenderedSheets>& aloneSheets = verdict.runs[l].alone;
      aloneSheets.resize(c.documents.size());
      verdict.runs[l].aloneJobs.resize(c.documents.size());
      verdict.runs[l].aloneJobs[d] = alone[0];
      aloneSheets[d] = RenderSheets(language, alone[0], Base(language, d, "_alone"), PagesOf(c.documents[d]));
      const RenderedSheets& rendered = aloneSheets[d];
      const std::vector<SheetImage>& pages = verdict.runs[l].sheets[d].pages;
      for (size_t p = 0; p < std::min(pages.size(), rendered.pages.size()); ++p) {
        const SheetImage& a = pages[p];
        const SheetImage& b = rendered.pages[p];
        if (a.width != b.width || a.height != b.height) {
          Add(verdict, language, d, p, -1, "alone",
              "the sheet is " + std::to_string(a.width) + " x " + std::to_string(a.height) + " pixels, alone " +
                  std::to_string(b.width) + " x " + std::to_string(b.height));
          continue;
        }
        size_t differ = 0;
        for (size_t i = 0; i < a.gray.size(); ++i) differ += std::abs(a.gray[i] - b.gray[i]) > 32 ? 1 : 0;
        if (differ > 0)
          Add(verdict, language, d, p, -1, "alone",
              std::to_string(differ) + " pixels differ from the document printed alone");
      }
    }
  }

  // ---- Against the request ----

  static bool ExpectsInk(const PdlItem& item, bool colour, bool penHidesFill = false) {
    if (item.ropCode >= 0 && !(item.ropCode == PdlCaseDrawing::kPlainRop || (item.ropCode & 0xFF) == 0xFC)) return false;
    const auto visible = [colour](const PdlPaint& paint) {
      return paint.kind == PdlPaint::Kind::kColour ? PdlGrayIn(paint.colour, colour) < kFaint - 20
                                                   : paint.kind == PdlPaint::Kind::kTile && PdlPaintGray(paint, colour) < 200;
    };
    switch (item.kind) {
      case PdlItemKind::kImage: {
        if (item.pixels.depth == 0 && !item.sourceGiven) return PdlBitsMeanGray(item.image, colour) < 200;
        // Some pixel of what it draws is dark.
        const GRect source = PdlCaseDrawing::SourceOf(item);
        for (int y = 0; y < source.bottom - source.top; ++y)
          for (int x = 0; x < source.right - source.left; ++x)
            if (PdlGrayIn(PdlCaseDrawing::ShownColour(item, x, y), colour) < 160) return true;
        return false;
      }
      case PdlItemKind::kText: return PdlGrayIn(item.colour, colour) < kFaint - 20 && item.damage.empty();
      default: return (visible(item.brush) && !penHidesFill) || (visible(item.pen) && item.penWidth >= 6);
    }
  }

  // How far an area's mean gray may stray from a tile's gray because the
  // area holds a part of the tile's period as well as whole periods: that
  // part may be all of the tile's ink or none of it. The period on the
  // sheet is the tile's side in device dots on a page printed at full
  // size, and on a placed page in PCL 5e, which lays a tile on device
  // dots however small its page is printed (the others shrink the tile
  // with the page, far below a sheet pixel). An area smaller than the
  // tile may read anything.
  static double TileGrainSlack(PdlLanguage language, const PdlItemLayout::Probe& probe, const GRect& area) {
    if (probe.tileDots <= 0 || (probe.placed && language != PdlLanguage::kPcl5e)) return 0;
    const int width = (area.right - area.left) * kDotsPerPixel, height = (area.bottom - area.top) * kDotsPerPixel;
    if (width <= 0 || height <= 0) return 0;
    const double whole = static_cast<double>(width / probe.tileDots * probe.tileDots) *
                         static_cast<double>(height / probe.tileDots * probe.tileDots);
    const double part = 1.0 - whole / (static_cast<double>(width) * height);
    return part * std::max(probe.gray, 255 - probe.gray);
  }

 public:
  // One language's sheet against the model of its page (public for the
  // judge's own tests): ink outside every item, an item without ink where
  // its layout asks some, an area off its gray.
  void JudgeModel(PdlVerdict& verdict, PdlLanguage language, size_t d, size_t p, const PdlPage& page, bool colour,
                  const JobPage& jobPage, const SheetImage& sheet) {
    const std::vector<PdlItemLayout>& layouts = verdict.layouts[d][p];
    // Ink outside every item.
    std::vector<GRect> areas;
    for (size_t i = 0; i < layouts.size(); ++i) {
      if (!PdlEmpty(layouts[i].extent)) areas.push_back(PdlGrow(SheetRect(jobPage, layouts[i].extent), 4));
      if (!PdlEmpty(layouts[i].ground)) areas.push_back(PdlGrow(SheetRect(jobPage, layouts[i].ground), 4));
    }
    // Ink beyond the printable area is the interpreter's own: a printer
    // prints none there, Ghostscript prints to the paper's edge.
    const GRect printable = OnSheet(sheet, Printable(jobPage));
    int stray = 0, strayX = -1, strayY = -1;
    for (int y = printable.top; y < printable.bottom; ++y)
      for (int x = printable.left; x < printable.right; ++x) {
        if (sheet.At(x, y) >= kDark) continue;
        const bool inside = std::any_of(areas.begin(), areas.end(), [&](const GRect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        if (inside) continue;
        if (stray++ == 0) strayX = x, strayY = y;
      }
    if (stray > kStrayPixels)
      Add(verdict, language, d, p, -1, "stray",
          std::to_string(stray) + " pixels of ink where nothing was drawn, the first at sheet pixel (" +
              std::to_string(strayX) + ", " + std::to_string(strayY) + ")");
    for (size_t i = 0; i < layouts.size(); ++i) {
      const PdlItem& item = page.items[i];
      const PdlItemLayout& layout = layouts[i];
      // Where the item must show ink: a text's glyphs within its clip, any
      // other item's extent.
      std::vector<GRect> inked;
      if (layout.text && layout.glyphInkKnown) {
        for (const GRect& r : layout.glyphInk)
          if (!PdlEmpty(PdlIntersect(r, layout.extent))) inked.push_back(PdlIntersect(r, layout.extent));
      } else if (!PdlEmpty(layout.extent)) {
        inked.push_back(layout.extent);
      }
      if (ExpectsInk(item, colour, layout.penHidesFill) && !inked.empty() && !layout.inksNothing &&
          !layout.darkOutsideClip) {
        int faint = 0;
        for (const GRect& r : inked) {
          const GRect area = OnSheet(sheet, SheetRect(jobPage, r));
          for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) faint += sheet.At(x, y) < kFaint ? 1 : 0;
        }
        if (faint == 0) Add(verdict, language, d, p, static_cast<int>(i), "missing", "no ink where the item stands");
      }
      for (const PdlItemLayout::Probe& probe : layout.probes) {
        // The pixels wholly inside the area where it is wide enough to
        // leave some.
        GRect area = SheetRect(jobPage, probe.area);
        if (area.right - area.left > 4 && area.bottom - area.top > 4) area = PdlGrow(area, -1);
        const int asked = probe.GrayFor(static_cast<int>(language));
        const double mean = probe.nearest ? NearestGray(sheet, area, asked) : MeanGray(sheet, area);
        if (std::abs(mean - asked) > probe.tolerance + TileGrainSlack(language, probe, area)) {
          char text[200];
          std::snprintf(text, sizeof text, "%s: mean gray %.1f where its colours give %d", probe.what.c_str(), mean,
                        asked);
          Add(verdict, language, d, p, static_cast<int>(i), probe.kind, text);
        }
      }
    }
  }

  // The languages side by side on a page: each item's ink, each
  // character's edge, and the whole sheet (public for the judge's own
  // tests).
  void JudgeSideBySide(PdlVerdict& verdict, size_t d, size_t p, const PdlPage& page, const JobPage& jobPage,
                       const std::array<const SheetImage*, 3>& sheets, const std::vector<JobPage>& jobPages) {
    // PCL 5e's job (as the sheets judged print it) with its soft fonts'
    // hinting left out, rendered once a document when a glyph first asks.
    const auto unhinted = [this, &verdict, d, p, &jobPages]() -> const SheetImage* {
      auto found = unhinted_.find(d);
      if (found == unhinted_.end()) {
        const PdlLanguageRun& run = verdict.runs[0];
        const bool alone = d > 0 && d < run.aloneJobs.size() && !run.aloneJobs[d].empty();
        const std::string& job = alone ? run.aloneJobs[d] : run.jobs[d];
        found = unhinted_
                    .emplace(d, RenderSheets(kAllLanguages[0], PclJobWithoutHinting(job),
                                             Base(kAllLanguages[0], d, "_unhinted"), jobPages))
                    .first;
      }
      return p < found->second.pages.size() ? &found->second.pages[p] : nullptr;
    };
    const std::vector<PdlItemLayout>& layouts = verdict.layouts[d][p];
    const size_t pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Where a language may rightly print ink or none (an item's black
    // ground under a code a language cannot combine with the page, its
    // flattening's doubtful ends): left out of every item's comparison and
    // the sheet's, as an item's area may reach into another's.
    std::vector<GRect> unsure;
    for (const PdlItemLayout& layout : layouts)
      for (const GRect& r : layout.unsure) unsure.push_back(OnSheet(*sheets[0], PdlGrow(SheetRect(jobPage, r), 2)));
    // The items whose ink differs: the whole sheet is then compared
    // without them, so that each difference is told once.
    std::vector<GRect> differing = unsure;
    for (size_t i = 0; i < layouts.size(); ++i) {
      const PdlItemLayout& layout = layouts[i];
      GRect extent = layout.extent;
      if (!PdlEmpty(layout.ground)) {
        // The item's black ground as well.
        const GRect box = layout.ground;
        extent = PdlEmpty(extent) ? box
                                  : GRect(std::min(extent.left, box.left), std::min(extent.top, box.top),
                                          std::max(extent.right, box.right), std::max(extent.bottom, box.bottom));
      }
      if (PdlEmpty(extent)) continue;
      // A pattern's grain on a page drawn smaller is the language's own
      // (PCL 5e tiles device dots, the others shrink the tile with the
      // page): such an item is judged by its grays, not by where its ink
      // lies.
      const PdlItem& drawn = page.items[i];
      if (page.nup > 0 && (drawn.pen.kind == PdlPaint::Kind::kTile || drawn.brush.kind == PdlPaint::Kind::kTile)) {
        differing.push_back(OnSheet(*sheets[0], PdlGrow(SheetRect(jobPage, extent), 3)));
        continue;
      }
      // The item's ink and a little around it, as far as a printer prints:
      // the others' ink past the printable area (the paper's edge for a line
      // that runs off it) has none of PCL 5e's near it, whose logical page
      // ends there on the right as on the left, and it is not the item's
      // to answer for (the whole sheet is read the same way below).
      const GRect area = OnSheet(*sheets[0], PdlIntersect(PdlGrow(SheetRect(jobPage, extent), 3), Printable(jobPage)));
      std::array<bool, 3> agree{};
      std::array<double, 3> share{};
      for (size_t k = 0; k < 3; ++k) {
        share[k] = Agreement(*sheets[pairs[k][0]], *sheets[pairs[k][1]], area, unsure);
        agree[k] = share[k] >= kInkShare;
      }
      std::vector<size_t> faulty = AtFault(agree);
      if (!faulty.empty()) differing.push_back(area);
      // Where the request says the item's grays plainly, the languages
      // that print them otherwise are the ones at fault: a difference in
      // tone leaves the others' ink far from theirs too.
      std::vector<size_t> toned;
      for (size_t l = 0; l < 3; ++l)
        if (std::any_of(verdict.faults.begin(), verdict.faults.end(), [&](const PdlFault& f) {
              return f.language == kAllLanguages[l] && f.document == d && f.page == p &&
                     f.item == static_cast<int>(i) &&
                     (f.kind == "gray" || f.kind == "missing" || f.kind == "dash" || f.kind == "pen");
            }))
          toned.push_back(l);
      if (!faulty.empty() && !toned.empty()) faulty = toned;
      for (size_t l : faulty) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "its ink differs from the other languages' (ink near ink: Pcl5e-PclXl %.3f, Pcl5e-PostScript "
                      "%.3f, PclXl-PostScript %.3f)",
                      share[0], share[1], share[2]);
        Add(verdict, kAllLanguages[l], d, p, static_cast<int>(i), "ink", text);
        verdict.faults.back().shares = share;
      }
      if (layout.text) JudgeGlyphs(verdict, d, p, static_cast<int>(i), page.items[i], jobPage, layout, sheets, unhinted);
    }
    // The whole page, as far as a printer prints it.
    const GRect whole = OnSheet(*sheets[0], Printable(jobPage));
    std::array<bool, 3> agree{};
    std::array<double, 3> share{};
    for (size_t k = 0; k < 3; ++k) {
      share[k] = Agreement(*sheets[pairs[k][0]], *sheets[pairs[k][1]], whole, differing);
      agree[k] = share[k] >= kInkShare;
    }
    for (size_t l : AtFault(agree)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "the sheet's ink (beside the items told) differs from the other languages' (Pcl5e-PclXl %.3f, Pcl5e-PostScript %.3f, "
                    "PclXl-PostScript %.3f)",
                    share[0], share[1], share[2]);
      Add(verdict, kAllLanguages[l], d, p, -1, "ink", text);
      verdict.faults.back().shares = share;
    }
  }

 public:
  // Each character's left edge in each language against where its
  // position and its glyph put it (public for the judge's own tests).
  // `unhinted` gives PCL 5e's sheet printed with its soft fonts' hinting
  // left out (PclUnhintedJob.h), or null: a character PCL 5e would be
  // blamed for is read there again, as the interpreter fits PCL 5e's
  // outlines to its grid with the font's instructions and not the other
  // languages'.
  void JudgeGlyphs(PdlVerdict& verdict, size_t d, size_t p, int item, const PdlItem& drawn, const JobPage& jobPage,
                   const PdlItemLayout& layout, const std::array<const SheetImage*, 3>& sheets,
                   const std::function<const SheetImage*()>& unhinted = {}) {
    for (size_t c = 0; c < layout.cells.size(); ++c) {
      if (layout.cells[c].code == u' ') continue;
      // A character the clip cuts starts where the clip and its outline
      // leave ink, not at its side bearing: it is judged missing or not,
      // and its ink with the item's, but not by its edge.
      const GlyphCell g = GlyphCellOf(layout, c);
      const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(v, -32768, 32767)); };
      const bool cut = !layout.clip.Keeps(GRect(at(std::floor(g.left)), at(std::floor(g.top)), at(std::ceil(g.right)),
                                                at(std::ceil(g.bottom))));
      std::array<double, 3> edge{};
      std::array<double, 3> ink{};
      std::array<double, 3> light{};
      std::array<double, 3> centre{};
      for (size_t l = 0; l < 3; ++l)
        edge[l] = GlyphLeftEdge(*sheets[l], jobPage, layout, c, &ink[l], &light[l], &centre[l]);
      std::vector<std::pair<size_t, std::string>> blamed = JudgeGlyph(jobPage, layout, c, cut, edge, ink, light, centre);
      const auto pcl5e = [](const std::pair<size_t, std::string>& f) { return f.first == 0; };
      if (unhinted && std::any_of(blamed.begin(), blamed.end(), pcl5e)) {
        if (const SheetImage* plain = unhinted(); plain != nullptr) {
          edge[0] = GlyphLeftEdge(*plain, jobPage, layout, c, &ink[0], &light[0], &centre[0]);
          blamed = JudgeGlyph(jobPage, layout, c, cut, edge, ink, light, centre);
        }
      }
      for (const auto& [l, text] : blamed) Add(verdict, kAllLanguages[l], d, p, item, "glyph", text);
    }
  }

  // What one character's left edges in the three languages say: the
  // languages blamed, each with its finding.
  static std::vector<std::pair<size_t, std::string>> JudgeGlyph(const JobPage& jobPage, const PdlItemLayout& layout,
                                                                size_t c, bool cut, const std::array<double, 3>& edge,
                                                                const std::array<double, 3>& ink,
                                                                const std::array<double, 3>& light,
                                                                const std::array<double, 3>& centre) {
    std::vector<std::pair<size_t, std::string>> blamed;
    {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(layout.cells[c].code));
      const int inked = (edge[0] >= 0) + (edge[1] >= 0) + (edge[2] >= 0);
      if (inked == 0) return blamed;
      if (inked < 3) {
        // Missing where the others print it (a speck is no glyph); a
        // glyph whose ink is all lighter than the ink level is there (PCL
        // 5e dithers a light colour, and a thin glyph's dots may fill no
        // sheet pixel to the level; a clip may leave a sliver that one
        // rasteriser inks a dot narrower).
        for (size_t l = 0; l < 3; ++l) {
          const double others = (ink[0] + ink[1] + ink[2] - ink[l]) / 2;
          if (edge[l] < 0 && light[l] == 0 && others >= 4 && inked == 2)
            blamed.emplace_back(l, "character " + std::to_string(c + 1) + " (" + code + ") is missing");
        }
        return blamed;
      }
      if (cut) return blamed;
      // Where the glyph before it reaches to within two sheet pixels of
      // its start (an italic arm, a kerned pair), its edge cannot be told
      // from its neighbour's ink.
      if (layout.cells[c].neighbourRight + 2 * kDotsPerPixel > layout.cells[c].edge && layout.cells[c].edge > -1e8)
        return blamed;
      std::array<double, 3> sorted = edge;
      std::sort(sorted.begin(), sorted.end());
      // Languages that agree within a point, on the edge and on where
      // the ink lies on the whole, are not blamed (where they agree and
      // the font says otherwise, ink of a neighbour reaches into the
      // cell; a glyph moved along so that another part of a serif's tip
      // lies in a border pixel may read the same edge, not the same
      // centre). Else the glyph belongs where its position and its left
      // side bearing put it (at one of the starts the font's outline gives
      // as the sheet's pixels at the band's border take in more or less of
      // it); where the font does not say, where the other languages put
      // it.
      const auto [fewest, most] = std::minmax_element(centre.begin(), centre.end());
      if (sorted[2] - sorted[0] <= kGlyphReach && *most - *fewest <= kGlyphReach) return blamed;
      const PdlItemLayout::Cell& cell = layout.cells[c];
      const bool modelled = cell.edge > -1e8;
      const double low = modelled ? cell.edge : sorted[1];
      const double high = modelled ? std::max(cell.edge, cell.edgeInner) : sorted[1];
      const std::vector<double>& starts = cell.starts;
      // The glyph's image laid on the sheet's pixels, as it is, a dot
      // thinner and one or two dots bolder: where the reading finds its edge and its ink's
      // centre (filled once a language needs them).
      struct Laid {
        double edge, centre;
      };
      std::vector<Laid> laid;
      bool laidOnSheet = false;
      for (size_t l = 0; l < 3; ++l) {
        const auto near = [&](double start) { return std::abs(edge[l] - start) <= kGlyphReach; };
        const bool placed = modelled && !starts.empty() ? std::any_of(starts.begin(), starts.end(), near)
                                                        : edge[l] >= low - kGlyphReach && edge[l] <= high + kGlyphReach;
        if (placed) continue;
        // The starts of the band's border moved a dot row at a time hold
        // for pixels that lie along the band's rows. On a turned text a
        // pixel at the border lies across it and reads a tip that ends
        // beyond it (a serif's) at the pixel's own place, anywhere along
        // the tip, and so does a part that runs along the border just
        // beyond it (a bold letter's bar) at the place a pixel first takes
        // in a sliver of it: the glyph may also start where its image
        // laid on the sheet's pixels is read (the interpreters turn the
        // outline and fill it, a dot or two bolder than the upright image
        // turned, or a dot thinner where they ink only the dots whose
        // centres the outline holds).
        // Such an edge does not say where the glyph lies as a start does
        // (the glyph moved along puts another part of the tip in the
        // pixel), so its ink's centre must also lie where the laid
        // image's does.
        if (modelled && !starts.empty() && !laidOnSheet) {
          laidOnSheet = true;
          for (int grow : {-1, 0, 1, 2}) {
            Laid at{};
            if ((at.edge = ModelGlyphLeftEdge(jobPage, layout, c, grow, &at.centre)) >= 0) laid.push_back(at);
          }
        }
        // Where the edge is one the laid image gives: how far the ink's
        // centre lies from that image's.
        double centreOff = 1e9;
        for (const Laid& at : laid)
          if (near(at.edge) && std::abs(centre[l] - at.centre) < std::abs(centreOff)) centreOff = centre[l] - at.centre;
        if (std::abs(centreOff) <= kGlyphCentreReach) continue;
        // Where the laid images' edges differ (a dot bolder brings a tip
        // into a border pixel), a pixel that takes in part of the tip
        // reads an edge between theirs: the glyph lies where they put it
        // when its ink's centre does.
        if (laid.size() > 1) {
          const auto [first, last] = std::minmax_element(
              laid.begin(), laid.end(), [](const Laid& a, const Laid& b) { return a.edge < b.edge; });
          const bool centred = std::any_of(laid.begin(), laid.end(), [&](const Laid& at) {
            return std::abs(centre[l] - at.centre) <= kGlyphCentreReach;
          });
          if (centred && edge[l] >= first->edge - kGlyphReach && edge[l] <= last->edge + kGlyphReach) continue;
        }
        // How far from the nearest start it may have.
        double off = edge[l] < low ? edge[l] - low : edge[l] - high;
        for (const double start : starts)
          if (std::abs(edge[l] - start) < std::abs(off)) off = edge[l] - start;
        char font[48];
        if (high - low < 600.0 / 72 / 10)
          std::snprintf(font, sizeof font, "%.1f", low * 72 / 600);
        else
          std::snprintf(font, sizeof font, "%.1f to %.1f", low * 72 / 600, high * 72 / 600);
        char centred[100] = "";
        if (centreOff < 1e8)
          std::snprintf(centred, sizeof centred, "; its ink's centre %.1f pt from the font's image's on the sheet",
                        centreOff * 72 / 600);
        char text[360];
        std::snprintf(text, sizeof text,
                      "character %zu (%s) starts %.1f pt from where %s (left edges %.1f, %.1f, %.1f pt along the "
                      "baseline, the font's %s%s)",
                      c + 1, code, off * 72 / 600,
                      modelled ? "its position and the font's side bearing put it" : "the others put it",
                      edge[0] * 72 / 600, edge[1] * 72 / 600, edge[2] * 72 / 600, modelled ? font : "unknown", centred);
        blamed.emplace_back(l, text);
      }
    }
    return blamed;
  }

 private:
  std::string scratch_;
  // PCL 5e's sheets without its soft fonts' hinting, by document.
  std::map<size_t, RenderedSheets> unhinted_;
};

}  // namespace qvtest
