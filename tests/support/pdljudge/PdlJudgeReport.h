// What the in-process print judge says about a failing case, for the test
// log and for the folder QV_JUDGE_OUT names: the case as a fixed row ready
// to paste into the table of tests/pdljudge/FixedRowsTest.cpp, the
// findings, and each page's sheets in PCL 5e, PCL XL and PostScript side
// by side as a PNG file.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlSheets.h"

namespace qvtest {

class PdlJudgeReport {
 public:
  // The findings, one a line.
  static std::string Faults(const std::vector<PdlFault>& faults) {
    std::string text;
    for (const PdlFault& f : faults) text += f.Describe() + "\n";
    return text;
  }

  // The case as a row of the fixed table, without marks; the findings as
  // comments above it.
  static std::string Row(const std::string& name, const PdlCase& c, const std::vector<PdlFault>& faults) {
    std::string row;
    for (const PdlFault& f : faults) row += "    // " + f.Describe() + "\n";
    std::string text = c.Text();
    row += "    {\"" + name + "\", R\"(" + text + ")\",\n     {}},\n";
    return row;
  }

  // Writes NAME.txt (the row and the findings) and NAME-DOCUMENT-PAGE.png
  // (the languages' sheets side by side) into the folder, made with its
  // parents when missing; the files' paths, or empty with the reason in
  // `why`.
  static std::vector<std::string> Write(const std::string& folder, const std::string& name, const PdlCase& c,
                                        const PdlVerdict& verdict, const std::vector<PdlFault>& faults,
                                        std::string* why) {
    std::vector<std::string> written;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string base = folder + "/" + name;
    {
      std::ofstream out(base + ".txt", std::ios::binary);
      out << "Findings:\n" << Faults(faults) << "\nThe case as a fixed row of tests/pdljudge/FixedRowsTest.cpp:\n\n"
          << Row(name, c, faults);
      if (!out) {
        if (why != nullptr) *why = "cannot write " + base + ".txt";
        return {};
      }
    }
    written.push_back(base + ".txt");
    for (size_t d = 0; d < c.documents.size(); ++d)
      for (size_t p = 0; p < c.documents[d].pages.size(); ++p) {
        std::vector<const SheetImage*> sheets;
        for (const PdlLanguageRun& run : verdict.runs)
          sheets.push_back(d < run.sheets.size() && p < run.sheets[d].pages.size() ? &run.sheets[d].pages[p] : nullptr);
        const std::string path = base + "-" + std::to_string(d + 1) + "-" + std::to_string(p + 1) + ".png";
        if (WriteSideBySide(path, sheets, why)) written.push_back(path);
      }
    return written;
  }
};

}  // namespace qvtest
