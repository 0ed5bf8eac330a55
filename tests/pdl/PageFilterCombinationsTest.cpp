// The page filters combined as users combine them, in every language: a
// file of numbered pages goes through the sample printer's chain of filters
// (fit to size, scale, n-up, booklet, margin emulation, symmetrical duplex,
// copies, manual duplex, reverse order) into the printer, and the job is
// rendered by the interpreters (gpcl6 for PCL 5e and PCL XL, Ghostscript
// for PostScript) and read back sheet by sheet: which pages each sheet
// shows, at what size, where, and whether their texts printed.
//
// Page n of a numbered file draws n black squares of 16 points, 24 points
// apart, in a row from (72, 72) points of the page, and its number as text
// below them. The pages are read from their page file and sent one at a
// time, each let go of once it is sent, as the host prints them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/HostFaces.h"
#include "host/PageDescription.h"
#include "model/GAttributeComposite.h"
#include "graphics/GFontDatabase.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GStringAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "printpath/filters/GBookletFilter.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/filters/GEmulateMarginsFilter.h"
#include "printpath/filters/GFitToSizeFilter.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/filters/GNupFilter.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/filters/GReverseFilter.h"
#include "printpath/filters/GScalePageFilter.h"
#include "printpath/filters/GSymetricalDuplexFilter.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "w32test/Testing.h"

namespace {

using qvtest::GrayPage;
using qvtest::PdlLanguage;

constexpr int kSheetDpi = 100;
const char16_t kSpoolDirectory[] = u"C:\\FilterChains";

class ChainFactory : public qvtest::ScriptedFactory {
 public:
  RWWString GetTempDirectory(GDriverInstance*) override { return RWWString(kSpoolDirectory); }
};

// The print side: the sample media, a duplex unit, manual duplex decided by
// the output bin when it is on, and copies the driver makes for the "LOW"
// qualifier.
class ChainPrintSide : public qvtest::Pcl5PrintSide {
 public:
  explicit ChainPrintSide(bool manualDuplex) {
    using namespace GFeatureIds;
    GConfiguration* configuration = GetPrinterConfiguration();
    const int32_t none = 0;
    for (const auto& [id, value] : std::initializer_list<std::pair<int32_t, int16_t>>{
             {kDuplexUnit, 1}, {kDiscoveredDuplexUnit, 1}, {kManualDuplex, manualDuplex ? 3 : 0}})
      configuration->AddChild(new GValueAttribute(value, &id));
    const int32_t listId = kCopyQualifierList;
    auto* qualifiers = new MAssociationList(listId);
    qualifiers->Add(
        new MPersistentAssociation(new GValueAttribute(1, &none), new GStringAttribute("LOW", &none), none));
    configuration->AddChild(qualifiers);
  }
};

// ---- The pages ----

// A PNG of light gray (200) of the size, for the image of a page.
std::string GrayPng(int width, int height) {
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    auto put32 = [&](uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string header;
  for (int v : {width, height})
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<char>(v >> s));
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit gray
  std::string raw;
  for (int y = 0; y < height; ++y) raw += '\0' + std::string(static_cast<size_t>(width), static_cast<char>(200));
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

// The page file of a numbered document: the paper of each page (Letter
// beyond the list), and a large light-gray image under the page's marks
// when asked.
std::string NumberedPages(int count, const std::vector<std::string>& papers, bool image) {
  std::ostringstream out;
  for (int n = 1; n <= count; ++n) {
    out << "page " << (static_cast<size_t>(n - 1) < papers.size() ? papers[n - 1] : "Letter")
        << "\npen none\nbrush solid\n";
    for (int i = 0; i < n; ++i) out << "rectangle " << 72 + 24 * i << " 72 16 16\n";
    if (image) out << "image 72 200 400 500 gray.png\n";
    out << "text 72 150 Arial 48 " << n << "\n";
  }
  return out.str();
}

// ---- Reading a sheet ----

struct Blob {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int pixels = 0;
  double Cx() const { return (left + right) / 2.0; }
  double Cy() const { return (top + bottom) / 2.0; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  // A filled square: a page's mark.
  bool Square() const {
    const double ratio = static_cast<double>(Width()) / Height();
    return Width() >= 3 && ratio > 0.75 && ratio < 1.33 && pixels >= 0.8 * Width() * Height();
  }
};

// The dark blobs (8-connected) of a sheet.
std::vector<Blob> Blobs(const GrayPage& page) {
  std::vector<Blob> blobs;
  std::vector<char> seen(static_cast<size_t>(page.width) * page.height, 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (!page.Dark(x, y) || seen[static_cast<size_t>(y) * page.width + x]) continue;
      Blob blob;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[static_cast<size_t>(y) * page.width + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++blob.pixels;
        blob.left = std::min(blob.left, px), blob.right = std::max(blob.right, px);
        blob.top = std::min(blob.top, py), blob.bottom = std::max(blob.bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height || !page.Dark(nx, ny)) continue;
            char& mark = seen[static_cast<size_t>(ny) * page.width + nx];
            if (mark == 0) {
              mark = 1;
              stack.emplace_back(nx, ny);
            }
          }
      }
      blobs.push_back(blob);
    }
  return blobs;
}

// One page as a sheet shows it: its number (the squares in its row), the
// size of a square in points, where the row's middle lies on the sheet
// (points from its top left corner), whether the row runs across, and
// whether the page's number printed beside it.
struct ShownPage {
  int number = 0;
  double square = 0;
  double x = 0, y = 0;
  bool across = true;
  bool text = false;
};

// The pages a sheet shows, in reading order (top to bottom, left to right
// by the middle of their row).
std::vector<ShownPage> ReadSheet(const GrayPage& sheet) {
  const std::vector<Blob> blobs = Blobs(sheet);
  std::vector<const Blob*> squares, others;
  for (const Blob& b : blobs) (b.Square() ? squares : others).push_back(&b);
  // Squares of one page: the same size, each within a step and a half of
  // the next in its row.
  std::vector<int> group(squares.size(), -1);
  int groups = 0;
  for (size_t i = 0; i < squares.size(); ++i) {
    if (group[i] >= 0) continue;
    group[i] = groups;
    std::vector<size_t> stack = {i};
    while (!stack.empty()) {
      const Blob* a = squares[stack.back()];
      stack.pop_back();
      for (size_t k = 0; k < squares.size(); ++k) {
        const Blob* b = squares[k];
        if (group[k] >= 0 || std::abs(b->Width() - a->Width()) > 1 + a->Width() / 5) continue;
        const double reach = 2.2 * std::max(a->Width(), a->Height());
        if (std::hypot(b->Cx() - a->Cx(), b->Cy() - a->Cy()) > reach) continue;
        group[k] = groups;
        stack.push_back(k);
      }
    }
    ++groups;
  }
  std::vector<ShownPage> pages(static_cast<size_t>(groups));
  std::vector<Blob> extent(static_cast<size_t>(groups));
  for (size_t i = 0; i < squares.size(); ++i) {
    ShownPage& page = pages[static_cast<size_t>(group[i])];
    Blob& box = extent[static_cast<size_t>(group[i])];
    ++page.number;
    page.square += squares[i]->Width() * 72.0 / kSheetDpi;
    box.left = std::min(box.left, squares[i]->left), box.right = std::max(box.right, squares[i]->right);
    box.top = std::min(box.top, squares[i]->top), box.bottom = std::max(box.bottom, squares[i]->bottom);
  }
  for (size_t g = 0; g < pages.size(); ++g) {
    ShownPage& page = pages[g];
    const Blob& box = extent[g];
    page.square /= page.number;
    page.x = box.Cx() * 72.0 / kSheetDpi;
    page.y = box.Cy() * 72.0 / kSheetDpi;
    page.across = page.number == 1 || box.Width() >= box.Height();
    // The number is written 4 to 5 square sizes from the row's middle.
    const double size = page.square * kSheetDpi / 72.0;
    for (const Blob* b : others)
      if (std::hypot(b->Cx() - box.Cx(), b->Cy() - box.Cy()) < 7.0 * size && b->Height() > size) page.text = true;
  }
  std::sort(pages.begin(), pages.end(),
            [](const ShownPage& a, const ShownPage& b) { return std::abs(a.y - b.y) > 20 ? a.y < b.y : a.x < b.x; });
  return pages;
}

// The numbers of the pages of each sheet: "3" for one page, "1+2" for two.
std::string Numbers(const std::vector<std::vector<ShownPage>>& sheets) {
  std::string out;
  for (const auto& sheet : sheets) {
    if (!out.empty()) out += " | ";
    std::vector<int> numbers;
    for (const ShownPage& page : sheet) numbers.push_back(page.number);
    std::sort(numbers.begin(), numbers.end());
    std::string cell;
    for (int n : numbers) cell += (cell.empty() ? "" : "+") + std::to_string(n);
    out += cell.empty() ? "-" : cell;
  }
  return out;
}

// The mean gray of a part of a sheet (0 black, 255 white).
double MeanGray(const GrayPage& page, int left, int top, int right, int bottom) {
  double sum = 0;
  long count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x, ++count) sum += page.At(x, y);
  return count != 0 ? sum / count : 255;
}

// ---- The job ----

struct ChainJob {
  std::string name;
  int pages = 4;
  std::vector<std::pair<int32_t, int16_t>> settings;  // the document's
  int nup = 1;                                        // pages a sheet
  std::vector<std::string> papers;                    // of the pages ("A4")
  bool fitToLetter = false;                           // fit to Letter, scaled
  bool manualDuplex = false;                          // the printer's manual duplex is on
  bool documentBreak = false;                         // before the document end
  bool image = false;
  int16_t pageCopies = 1;  // the copies each page's start and end ask for
  qvtest::JobChannel channel = qvtest::JobChannel::kMemory;
};

struct ChainResult {
  std::string bytes;
  std::vector<GrayPage> sheets;
  std::vector<std::vector<ShownPage>> shown;
  size_t jobs = 0;  // the jobs the channel made for the print
};

class PageFilterCombinationsTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override {
    w32test::Reset();
    w32test::MakeDirectories(kSpoolDirectory);
    qvhost::RegisterHostFaceClasses();
  }
  void TearDown() override { qvhost::UnregisterHostFaceClasses(); }

  // Prints the job through the chain and reads its sheets.
  ChainResult Print(const ChainJob& job) {
    ChainResult result;
    const size_t jobsBefore = w32test::PrintJobs(qvtest::JobDriver::kSpoolerPrinter).size();
    qvtest::JobDriver driver(GetParam(), job.channel);
    qvtest::ScopedUpwardServices services;
    ChainFactory factory;
    services.Change([&](GUpwardServices& s) { s.factory = &factory; });
    ChainPrintSide side(job.manualDuplex);

    const int32_t rootId = GFeatureIds::kDeviceEntry;
    GCountedPtr root(new GPeripheralComposite(&rootId));
    auto* chain = static_cast<GPeripheralComposite*>(root.Pointee());
    for (GPeripheral* filter : std::initializer_list<GPeripheral*>{
             new GFitToSizeFilter, new GScalePageFilter, new GNupFilter, new GBookletFilter, new GEmulateMarginsFilter,
             new GSymetricalDuplexFilter, new GCopyPageFilter, new GManualDuplexFilter, new GReverseFilter})
      chain->AddChild(filter);
    chain->AddChild(&driver.Printer());
    chain->RebuildCurrentState();

    int16_t status = 0;
    auto send = [&](GCommand* command) {
      GCountedPtr held(command);
      if (status != 0) return;
      const GCountedPtr out = chain->Send(command);
      MPersistentObject* object = out.Pointee();
      MPersistentObject* error = object == nullptr || object->ClassId() == GErrorCommandClassId
                                     ? object
                                     : object->FindByClass(GErrorCommandClassId);
      if (auto* failed = dynamic_cast<GErrorCommand*>(error)) status = static_cast<int16_t>(failed->GetStatus());
    };

    using namespace GFeatureIds;
    const int32_t jobId = kJobSettings;
    auto* settings = new GState(&jobId);
    settings->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId));
    settings->AddChild(new GValueAttribute(0, &kOrientation));
    for (const auto& [id, value] : job.settings) settings->AddChild(new GValueAttribute(value, &id));
    if (job.nup > 1) {
      auto* layout = new GAttributeComposite(&kNUpLayout);
      layout->AddChild(new GValueAttribute(static_cast<int16_t>(job.nup), &kNUpChoice));
      layout->AddChild(new GValueAttribute(0, &kNUpPageOrderChoice));
      layout->AddChild(new GValueAttribute(0, &kNUpBordersChoice));
      settings->AddChild(layout);
    }
    if (job.fitToLetter) {
      settings->AddChild(new GValueAttribute(1, &kFitToOtherSizeChoice));
      settings->AddChild(new GValueAttribute(1, &kScalePageChoice));
      GMedia* target = qvtest::Pcl5Medium(qvtest::kPcl5LetterId);
      target->SetFeatureId(kTargetMedia);
      settings->AddChild(target);
    }
    send(new GDocumentStart(RWWString(u"Chain"), RWCString(), RWWString(u"LPT1:"), &side, &side, settings));

    const std::string directory = ::testing::TempDir();
    if (job.image) std::ofstream(directory + "gray.png", std::ios::binary) << GrayPng(40, 50);
    qvhost::PageDescriptionOptions options;
    options.baseDirectory = directory;
    options.fontInstance = side.GetFontDatabase() != nullptr ? side.GetFontDatabase()->GetInstance() : 0;
    options.sheet = [](const std::string& paper, int, qvhost::PageSheet& sheet, std::string&) {
      sheet.paperId = paper == "A4" ? qvtest::kPcl5A4Id : qvtest::kPcl5LetterId;
      const GShortPoint origin = qvtest::Pcl5ImageableOrigin(sheet.paperId, 0);
      sheet.originX = origin.x;
      sheet.originY = origin.y;
      return true;
    };
    std::string error;
    const bool read = qvhost::ReadPageDescription(
        NumberedPages(job.pages, job.papers, job.image), options,
        [&](qvhost::DescribedPage& page) {
          const int32_t pageId = kPageState;
          auto* pageSettings = new GState(&pageId);
          pageSettings->AddChild(qvtest::Pcl5Medium(page.sheet.paperId));
          pageSettings->AddChild(new GValueAttribute(0, &kOrientation));
          pageSettings->AddChild(new GValueAttribute(1, &kInputBin));
          pageSettings->AddChild(new GValueAttribute(job.pageCopies, &kPageCopies));
          // The page's end carries its copies, as the print side's does.
          auto* endSettings = new GState(&pageId);
          endSettings->AddChild(new GValueAttribute(job.pageCopies, &kPageCopies));
          send(new GPageStart(pageSettings));
          for (const GCountedPtr& graphic : page.graphics) send(static_cast<GCommand*>(graphic.Pointee()));
          send(new GPageEnd(endSettings));
          return status == 0;
        },
        error);
    EXPECT_TRUE(read) << error;
    if (job.documentBreak) send(new GDocumentBreak);
    send(new GDocumentEnd);
    EXPECT_EQ(status, 0);
    result.bytes = driver.LastJobBytes();
    result.jobs = driver.JobCount() - (job.channel == qvtest::JobChannel::kSpooler ? jobsBefore : 0);
    qvtest::RenderedJob rendered = driver.Render(result.bytes, job.name, kSheetDpi);
    for (const GrayPage& sheet : rendered.pages) result.sheets.push_back(qvtest::UprightSheet(sheet));
    for (const GrayPage& sheet : result.sheets) result.shown.push_back(ReadSheet(sheet));
    return result;
  }

  bool HaveFonts() { return !qvhost::HostFontFile("Arial").empty(); }
};

// ---- Manual duplex with reverse order ----

// The manual-duplex document printed back to front: the even sides first
// (turned, for feeding again), then the odd ones, each pass reversed, and
// every page printed.
TEST_P(PageFilterCombinationsTest, ManualDuplexBackToFrontPrintsBothPasses) {
  const ChainResult result = Print(
      {.name = "manual_duplex_reverse",
       .pages = 6,
       .settings = {{GFeatureIds::kDuplex, 2}, {GFeatureIds::kStraightPaperPath, 1}, {GFeatureIds::kPageOrder, 1}},
       .manualDuplex = true,
       .documentBreak = true});
  ASSERT_EQ(Numbers(result.shown), "6 | 4 | 2 | 5 | 3 | 1");
  for (size_t i = 0; i < result.shown.size(); ++i) {
    SCOPED_TRACE(i);
    const ShownPage& page = result.shown[i][0];
    EXPECT_NEAR(page.square, 16, 1.5) << "at full size";
    // The first pass is turned a half for feeding again: its row lies at
    // the sheet's bottom right.
    EXPECT_EQ(page.y > 396, i < 3);
  }
}

// Manual duplex with reverse order of a document too short for two passes,
// or with copies, through the spooler: one spooler job, every page once
// for each copy (a one-page document ended the job with a freed channel).
TEST_P(PageFilterCombinationsTest, ManualDuplexReversedThroughTheSpoolerIsOneJob) {
  struct Case {
    int pages;
    int16_t copies;
    const char* numbers;
  };
  for (const Case& c : {Case{1, 1, "1"}, Case{1, 2, "1 | 1"}, Case{3, 2, "- | 2 | - | 2 | 3 | 1 | 3 | 1"}}) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.copies) + " copies");
    const ChainResult result = Print({.name = "manual_duplex_reverse_spooler_" + std::to_string(c.pages),
                                      .pages = c.pages,
                                      .settings = {{GFeatureIds::kDuplex, 2},
                                                   {GFeatureIds::kStraightPaperPath, 1},
                                                   {GFeatureIds::kPageOrder, 1},
                                                   {GFeatureIds::kCopies, c.copies},
                                                   {GFeatureIds::kPrinterCopies, c.copies}},
                                      .manualDuplex = true,
                                      .documentBreak = true,
                                      .channel = qvtest::JobChannel::kSpooler});
    EXPECT_EQ(result.jobs, 1u);
    EXPECT_EQ(Numbers(result.shown), c.numbers);
  }
}

// ---- Booklets of n-up sheets ----

// A booklet of 2-up sheets: each side holds two booklet pages, each a 2-up
// sheet of two pages, all four at the same size, inside the sheet, the two
// pages of a 2-up sheet in the same half of the side.
TEST_P(PageFilterCombinationsTest, ABookletOf2UpSheetsPlacesEveryPageInItsHalf) {
  const ChainResult result =
      Print({.name = "booklet_2up", .pages = 8, .settings = {{GFeatureIds::kBookletPrintingChoice, 1}}, .nup = 2});
  ASSERT_EQ(Numbers(result.shown), "1+2+7+8 | 3+4+5+6");
  // A 2-up Letter sheet holds its pages at (6600 - 240 - 30) / 2 / 5100 of
  // their size; the booklet's half holds the sheet at as much again.
  const double nup = (6600 - 240 - 30) / 2.0 / 5100;
  const int halves[2][2][2] = {{{1, 2}, {7, 8}}, {{3, 4}, {5, 6}}};
  for (size_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const std::vector<ShownPage>& shown = result.shown[side];
    auto find = [&](int number) {
      return *std::find_if(shown.begin(), shown.end(), [&](const ShownPage& p) { return p.number == number; });
    };
    const double size = shown[0].square;
    EXPECT_NEAR(size, 16 * nup * nup, 1.5) << "a page of a 2-up sheet in a booklet's half";
    for (const ShownPage& page : shown) {
      EXPECT_NEAR(page.square, size, 0.8) << "page " << page.number;
      EXPECT_GT(page.x, 0);
      EXPECT_LT(page.x, 612);
      EXPECT_GT(page.y, 0);
      EXPECT_LT(page.y, 792);
    }
    // The booklet's halves are the sheet's upper and lower half; a 2-up
    // sheet turned into a half has its two pages side by side across it.
    for (const auto& pair : halves[side]) {
      const ShownPage& a = find(pair[0]);
      const ShownPage& b = find(pair[1]);
      EXPECT_EQ(a.y < 396, b.y < 396) << pair[0] << " and " << pair[1] << " share a half";
      EXPECT_NEAR(a.y, b.y, 30) << pair[0] << " and " << pair[1] << " side by side";
      EXPECT_GT(std::abs(a.x - b.x), 150) << pair[0] << " and " << pair[1] << " side by side";
    }
    EXPECT_NE(find(halves[side][0][0]).y < 396, find(halves[side][1][0]).y < 396);
  }
}

// A booklet of 4-up sheets whose last sheet is not full: the texts print
// on every page, not only the squares.
TEST_P(PageFilterCombinationsTest, ABookletOfAnIncomplete4UpSheetPrintsItsTexts) {
  QV_NEED_JUDGE(HaveFonts(), "a system font for Arial (fonts-liberation)");
  const ChainResult result =
      Print({.name = "booklet_4up_5", .pages = 5, .settings = {{GFeatureIds::kBookletPrintingChoice, 1}}, .nup = 4});
  ASSERT_EQ(Numbers(result.shown), "1+2+3+4 | 5");
  for (const auto& sheet : result.shown)
    for (const ShownPage& page : sheet) EXPECT_TRUE(page.text) << "page " << page.number << " lost its number";
}

// ---- Margins with n-up ----

// Margin emulation or symmetrical margins after n-up: every page in its own
// cell at the cell's size, none printed again full size over the others.
TEST_P(PageFilterCombinationsTest, MarginsWithNUpKeepEveryPageInItsCell) {
  struct Case {
    const char* name;
    int32_t setting;
    int nup;
    const char* numbers;
  } cases[] = {{"emulated_4up", GFeatureIds::kQVEmulateSTMargins, 4, "1+2+3+4"},
               {"symmetrical_2up", GFeatureIds::kQVSymmetricalMargins, 2, "1+2 | 3+4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChainResult result = Print({.name = c.name, .settings = {{c.setting, 1}}, .nup = c.nup});
    ASSERT_EQ(Numbers(result.shown), c.numbers);
    for (const auto& sheet : result.shown)
      for (const ShownPage& page : sheet) {
        EXPECT_LT(page.square, 12) << "page " << page.number << " at full size";
      }
    // Each page of a sheet in a place of its own.
    for (const auto& sheet : result.shown)
      for (size_t i = 0; i < sheet.size(); ++i)
        for (size_t k = i + 1; k < sheet.size(); ++k)
          EXPECT_GT(std::hypot(sheet[i].x - sheet[k].x, sheet[i].y - sheet[k].y), 150)
              << "pages " << sheet[i].number << " and " << sheet[k].number << " overlap";
  }
}

// Symmetrical duplex after n-up: the cells stay small on both sides.
TEST_P(PageFilterCombinationsTest, SymmetricalDuplexWithNUpKeepsTheCells) {
  const ChainResult result = Print({.name = "symmetrical_duplex_4up",
                                    .pages = 8,
                                    .settings = {{GFeatureIds::kDuplex, 2}, {GFeatureIds::kQVAutoDuplexScaling, 0}},
                                    .nup = 4});
  ASSERT_EQ(Numbers(result.shown), "1+2+3+4 | 5+6+7+8");
  for (const auto& sheet : result.shown)
    for (const ShownPage& page : sheet) EXPECT_LT(page.square, 12) << "page " << page.number << " at full size";
}

// ---- Copies ----

// Uncollated copies the driver makes of a 2-up document of 5 pages: each
// sheet three times, the last (incomplete) one too, and no more; every
// copy with its pages' numbers.
TEST_P(PageFilterCombinationsTest, DriverCopiesOfAnNUpDocumentRepeatEachSheet) {
  QV_NEED_JUDGE(HaveFonts(), "a system font for Arial (fonts-liberation)");
  const ChainResult result = Print({.name = "driver_copies_2up",
                                    .pages = 5,
                                    .settings = {{GFeatureIds::kCopyQualifierIndex, 1},
                                                 {GFeatureIds::kCopies, 3},
                                                 {GFeatureIds::kPrinterCopies, 1},
                                                 {GFeatureIds::kPageCopies, 3}},
                                    .nup = 2,
                                    .pageCopies = 3});
  EXPECT_EQ(Numbers(result.shown), "1+2 | 1+2 | 1+2 | 3+4 | 3+4 | 3+4 | 5 | 5 | 5");
  for (const auto& sheet : result.shown)
    for (const ShownPage& page : sheet) EXPECT_TRUE(page.text) << "page " << page.number << " lost its number";
}

// Collated copies of a manual-duplex job: the filter sends each pass once
// for each copy, and the job asks the printer for no copies of its own.
TEST_P(PageFilterCombinationsTest, CollatedCopiesWithManualDuplexAreAskedForOnce) {
  const ChainResult result = Print({.name = "manual_duplex_copies",
                                    .pages = 4,
                                    .settings = {{GFeatureIds::kDuplex, 2},
                                                 {GFeatureIds::kStraightPaperPath, 1},
                                                 {GFeatureIds::kCopies, 2},
                                                 {GFeatureIds::kPrinterCopies, 2}},
                                    .manualDuplex = true,
                                    .documentBreak = true});
  EXPECT_EQ(result.shown.size(), 8u) << Numbers(result.shown);
  EXPECT_EQ(result.bytes.find("QTY="), std::string::npos) << "the printer is asked for copies as well";
  EXPECT_EQ(result.bytes.find("/NumCopies 2"), std::string::npos);
}

// ---- Fit to size ----

// Letter, A4, Letter fitted onto Letter: the A4 page is scaled down, the
// Letter page after it printed as it is, where page 1 printed.
TEST_P(PageFilterCombinationsTest, FitToSizeLeavesAPageAlreadyOnTheTargetAsItIs) {
  const ChainResult result =
      Print({.name = "fit_letter", .pages = 3, .papers = {"Letter", "A4", "Letter"}, .fitToLetter = true});
  ASSERT_EQ(Numbers(result.shown), "1 | 2 | 3");
  const ShownPage& first = result.shown[0][0];
  const ShownPage& fitted = result.shown[1][0];
  const ShownPage& third = result.shown[2][0];
  EXPECT_NEAR(first.square, 16, 1.5);
  // Fitted by its printable height: 6400 dots of Letter for 6816 of A4.
  EXPECT_NEAR(fitted.square / first.square, 6400.0 / 6816, 0.04) << "the A4 page is scaled to the Letter sheet";
  EXPECT_NEAR(third.square, first.square, 0.8) << "the Letter page after it is not";
  EXPECT_NEAR(third.y, first.y, 1.5);
  EXPECT_NEAR(third.x - 24, first.x, 2.0) << "its row starts where page 1's does";
}

// ---- Reverse order on both sides ----

// Three pages back to front on both sides: the last page's sheet first,
// with a blank back, then the sheet of pages 1 and 2.
TEST_P(PageFilterCombinationsTest, ReversedDuplexKeepsTheSheetsTogether) {
  const ChainResult result = Print(
      {.name = "reverse_duplex", .pages = 3, .settings = {{GFeatureIds::kPageOrder, 1}, {GFeatureIds::kDuplex, 2}}});
  EXPECT_EQ(Numbers(result.shown), "- | 3 | 2 | 1");
}

// ---- The frame's drawing state ----

// N-up cells draw their frame with a state of their own; the page after it
// on the sheet draws its image in its own state: a light image, not a
// black box, in every cell.
TEST_P(PageFilterCombinationsTest, AnImageInALaterCellIsNotPaintedBlack) {
  const ChainResult result = Print({.name = "nup_images", .pages = 2, .nup = 2, .image = true});
  ASSERT_EQ(result.sheets.size(), 1u);
  const GrayPage& sheet = result.sheets[0];
  // The two cells are the sheet's upper and lower half.
  const double upper = MeanGray(sheet, 0, 0, sheet.width, sheet.height / 2);
  const double lower = MeanGray(sheet, 0, sheet.height / 2, sheet.width, sheet.height);
  EXPECT_NEAR(upper, lower, 20) << "one cell's image is darker than the other's";
  EXPECT_GT(std::min(upper, lower), 170);
}

INSTANTIATE_TEST_SUITE_P(Languages, PageFilterCombinationsTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
