// A page's set-up in the three printer languages: the duplex changes, the
// tray selections and the media types each job asks of the printer, read
// back from the job in each language's own terms, and the sheets as the
// interpreters render them (one a copy, their paper and orientation). One
// row is one job; the same pages must ask the same of the printer in every
// language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/shared/JobDriver.h"

namespace page_set_up_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kDpi = 50;

// The page's mark: a box well inside the imageable area.
const GRect kMark(300, 300, 900, 900);
constexpr int kMarkX = 600, kMarkY = 600;

struct Row {
  const char* name;
  std::vector<JobPage> pages;
  bool manualDuplex = false;    // set in the print side's printer configuration
  const char* duplex;           // the duplex modes asked, in order
  const char* trays;            // the trays selected, in order ("auto": one the tray map lacks)
  const char* mediaTypes = "";  // the media types named, in order
};

// What a job asks of the printer, in the same terms for every language:
// the duplex modes (0 off, 1 long edge, 2 short edge), the media types and
// the input bins selected, from the codes of the job driver's tray maps (PCL 5e: bin 1
// code 4, bin 2 code 1, the printer's automatic choice 7 for others; PCL
// XL: 3 and 4, the default source 0; PostScript: positions 1 and 2, nothing
// for others).
struct Asked {
  std::string duplex;
  std::string trays;
  std::string mediaTypes;
};

void Append(std::string& list, const std::string& word) { list += (list.empty() ? "" : " ") + word; }

Asked AskedOf(PdlLanguage language, const std::string& job) {
  Asked asked;
  // A media type is named by its bytes: in PCL 5e after its escape, in PCL
  // XL ahead of the MediaType attribute (0xF8 0x27), in PostScript as the
  // page device's string.
  const std::regex mediaType(language == PdlLanguage::kPcl5e   ? "\x1b&n[0-9]+Wd([A-Za-z]+)"
                             : language == PdlLanguage::kPclXl ? "([A-Za-z]+)\xf8\x27"
                                                               : "/MediaType \\(([A-Za-z]+)\\)");
  for (std::sregex_iterator it(job.begin(), job.end(), mediaType), end; it != end; ++it)
    Append(asked.mediaTypes, (*it)[1]);
  if (language == PdlLanguage::kPcl5e) {
    const std::regex command("\x1b&l([0-9]+)([SH])");
    for (std::sregex_iterator it(job.begin(), job.end(), command), end; it != end; ++it) {
      const int value = std::stoi((*it)[1]);
      if ((*it)[2] == "S")
        Append(asked.duplex, std::to_string(value == 1 ? 2 : value == 2 ? 1 : 0));
      else
        Append(asked.trays, value == 4 ? "1" : value == 1 ? "2" : value == 7 ? "auto" : "code" + std::to_string(value));
    }
  } else if (language == PdlLanguage::kPclXl) {
    // A page attribute is its ubyte value (0xC0 v) and its id (0xF8 id).
    for (size_t i = 0; i + 3 < job.size(); ++i) {
      if (static_cast<uint8_t>(job[i]) != 0xC0 || static_cast<uint8_t>(job[i + 2]) != 0xF8) continue;
      const int value = static_cast<uint8_t>(job[i + 1]);
      switch (static_cast<uint8_t>(job[i + 3])) {
        case 0x34: Append(asked.duplex, "0"); break;                      // SimplexPageMode
        case 0x35: Append(asked.duplex, value == 0 ? "1" : "2"); break;  // DuplexPageMode
        case 0x26:                                                        // MediaSource
          Append(asked.trays,
                 value == 3 ? "1" : value == 4 ? "2" : value == 0 ? "auto" : "code" + std::to_string(value));
          break;
        default: break;
      }
    }
  } else {
    const std::regex position("/MediaPosition ([0-9]+)");
    for (std::sregex_iterator it(job.begin(), job.end(), position), end; it != end; ++it) Append(asked.trays, (*it)[1]);
    // The page device's duplex entries; a landscape entry is the choice
    // of a printer without the other maker's dictionary, its second
    // branch. The setup's entry is the job's duplex (off here), as the
    // PJL header states it for the other languages, unless the first page
    // changed it.
    const std::regex duplex(
        "(?:userdict /FieryXJdict known \\{[^}]*\\}\\{(/Duplex true /Tumble (?:true|false))\\} ifelse)|"
        "(/Duplex false|/Duplex true /Tumble (?:true|false))");
    const size_t setupEnd = job.find("%%EndSetup");
    for (std::sregex_iterator it(job.begin(), job.end(), duplex), end; it != end; ++it) {
      const std::string entry = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      const std::string mode = entry == "/Duplex false" ? "0" : entry.ends_with("true") ? "1" : "2";
      if (static_cast<size_t>(it->position()) < setupEnd && mode == "0") continue;
      Append(asked.duplex, mode);
    }
  }
  return asked;
}

JobPage Page(int16_t paper, int16_t degrees, int16_t bin, int16_t duplex, const char* mediaType = nullptr,
             int16_t copies = 1) {
  JobPage page;
  page.copies = copies;
  page.mediaType = mediaType;
  page.paperId = paper;
  page.orientation = degrees;
  page.inputBin = bin;
  page.duplex = duplex;
  return page;
}

constexpr int16_t kLetter = qvtest::kPcl5LetterId;
constexpr int16_t kA4 = qvtest::kPcl5A4Id;

const Row kRows[] = {
    // Duplex goes on and changes on a front side; off at once. The fifth
    // page, a back, waits for the sixth to change to short edge.
    {"duplex_changes_on_a_front",
     {Page(kLetter, 0, 1, 2), Page(kLetter, 90, 1, 2), Page(kLetter, 180, 1, 0), Page(kA4, 270, 1, 1),
      Page(kA4, 0, 1, 2), Page(kLetter, 0, 1, 2)},
     false, "2 0 1 2", "1"},
    // Letterhead pages of a simplex job: the print side asks duplex for
    // each (and adds a blank back), so that the paper takes the duplex
    // path; the printer is asked once, at the first front.
    {"letterhead_takes_the_duplex_path",
     {Page(kLetter, 0, 1, 2, "Letterhead"), Page(kLetter, 0, 1, 2, "Letterhead"), Page(kLetter, 0, 1, 2, "Letterhead"),
      Page(kLetter, 0, 1, 2, "Letterhead")},
     false, "2", "1", "Letterhead"},
    // The driver feeds the sheets twice: the printer is never asked to
    // duplex.
    {"manual_duplex_asks_no_duplex", {Page(kLetter, 0, 1, 2), Page(kLetter, 0, 1, 2), Page(kLetter, 0, 1, 0)}, true,
     "", "1"},
    // A tray is selected when it changes; one the map lacks is the
    // language's default; a page that names none keeps the last.
    {"trays_when_they_change",
     {Page(kLetter, 0, 1, -1), Page(kA4, 0, 1, -1), Page(kLetter, 90, 2, -1), Page(kA4, 0, 3, -1),
      Page(kLetter, 0, -1, -1), Page(kLetter, 0, 1, -1)},
     false, "", "1 2 auto 1"},
    // A media type is named when it changes; a page without one keeps the
    // last.
    {"media_types_when_they_change",
     {Page(kLetter, 0, 1, -1, "Letterhead"), Page(kLetter, 0, 1, -1, "Letterhead"),
      Page(kA4, 90, 1, -1, "Transparency"), Page(kLetter, 0, 1, -1), Page(kLetter, 0, 1, -1, "Letterhead")},
     false, "", "1", "Letterhead Transparency Letterhead"},
    // Each page prints its own copies, one after many too.
    {"copies_of_each_page",
     {Page(kLetter, 0, 1, -1, nullptr, 2), Page(kA4, 90, 1, -1), Page(kLetter, 0, 1, -1, nullptr, 3),
      Page(kLetter, 0, 1, -1)},
     false, "", "1"},
};

class PageSetUpAcrossLanguagesTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override { w32test::Reset(); }
};

TEST_P(PageSetUpAcrossLanguagesTest, PagesAskTheSameOfThePrinter) {
  const PdlLanguage language = GetParam();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    qvtest::Pcl5PrintSide side;
    if (row.manualDuplex)
      side.GetPrinterConfiguration()->AddChild(new GValueAttribute(int16_t{1}, &GFeatureIds::kManualDuplex));
    JobDriver driver(language);
    driver.instance = &side;
    driver.context = &side;
    ASSERT_EQ(driver.PrintDocument(row.pages,
                                   [](size_t) {
                                     return std::vector<GCommand*>{
                                         qvtest::JobRectangle(kMark, qvtest::JobBundle(-1, 0))};
                                   }),
              0);
    const std::string job = driver.LastJobBytes();
    const Asked asked = AskedOf(language, job);
    EXPECT_EQ(asked.duplex, row.duplex);
    // PostScript selects no position for a tray its map lacks.
    std::string trays = row.trays;
    if (language == PdlLanguage::kPostScript) trays = std::regex_replace(trays, std::regex(" ?auto"), "");
    EXPECT_EQ(asked.trays, trays);
    EXPECT_EQ(asked.mediaTypes, row.mediaTypes);

    const qvtest::RenderedJob rendered = driver.Render(job, row.name, kDpi);
    if (rendered.status != 0) continue;  // the judge is missing, or has said why
    // Every copy is a sheet of its own.
    std::vector<JobPage> sheets;
    for (const JobPage& page : row.pages) sheets.insert(sheets.end(), page.copies, page);
    ASSERT_EQ(rendered.pages.size(), sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i + 1));
      const JobPage& page = sheets[i];
      const qvtest::GrayPage& sheet = rendered.pages[i];
      // The sheet is the page's paper, whichever way the interpreter lays
      // it out.
      const bool letter = page.paperId == kLetter;
      const int shortSide = std::min(sheet.width, sheet.height), longSide = std::max(sheet.width, sheet.height);
      EXPECT_NEAR(shortSide, (letter ? 5100 : 4960) * kDpi / 600, 2);
      EXPECT_NEAR(longSide, (letter ? 6600 : 7016) * kDpi / 600, 2);
      // The mark lands where the page's orientation puts it.
      EXPECT_TRUE(JobDriver::DarkAt(sheet, page, kDpi, kMarkX, kMarkY));
      EXPECT_FALSE(JobDriver::DarkAt(sheet, page, kDpi, kMarkX + 900, kMarkY + 900));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageSetUpAcrossLanguagesTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace page_set_up_across_languages
