// The module's resources stay as authored: every dialog template (its id,
// caption and size, and every control's id, kind, text, place and flags),
// every string of the module's table and of the family's, and every picture
// (its id, size and a digest of its pixels), against the record of them in
// tests/fixtures/resources/. The pages find their controls and texts by
// these ids, and extensions and help files by the help and control ids, so
// a change here changes what the user and those peers see. A deliberate
// change to a template or a text updates the record with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/AboutPictures.h"
#include "resources/BannerPictures.h"
#include "resources/DialogTemplates.h"
#include "resources/FamilyStringTable.h"
#include "resources/PreviewPictures.h"
#include "resources/PrinterPictures.h"
#include "resources/StringTable.h"
#include "resources/TipPictures.h"

namespace {

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    const unsigned unit = static_cast<unsigned>(*text);
    if (unit >= 0x20 && unit < 0x7F && unit != '\\') {
      out += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", unit);
      out += escaped;
    }
  }
  return out;
}

std::vector<std::string> DialogLines() {
  std::vector<std::string> lines;
  size_t count = 0;
  const IMAGE_RESOURCE_DIALOG* dialogs = DialogTemplateEntries(&count);
  for (size_t i = 0; i < count; ++i) {
    const IMAGE_RESOURCE_DIALOG& d = dialogs[i];
    std::ostringstream line;
    line << "dialog " << d.id << " \"" << Narrow(d.caption) << "\" " << d.width << "x" << d.height << " "
         << d.controlCount;
    lines.push_back(line.str());
    for (DWORD c = 0; c < d.controlCount; ++c) {
      const IMAGE_RESOURCE_CONTROL& k = d.controls[c];
      std::ostringstream row;
      row << "  " << k.id << " " << k.kind << " \"" << Narrow(k.text) << "\" " << k.x << "," << k.y << " "
          << k.width << "x" << k.height << " " << k.flags;
      lines.push_back(row.str());
    }
  }
  return lines;
}

std::vector<std::string> StringLines(const StringTableEntry* (*table)(size_t*)) {
  std::vector<std::string> lines;
  size_t count = 0;
  const StringTableEntry* entries = table(&count);
  for (size_t i = 0; i < count; ++i) lines.push_back(std::to_string(entries[i].id) + " \"" + Narrow(entries[i].text) + "\"");
  return lines;
}

std::vector<std::string> PictureLines() {
  std::vector<std::string> lines;
  for (const auto entries : {PrinterPictureEntries, PreviewPictureEntries, BannerPictureEntries, AboutPictureEntries,
                             TipPictureEntries}) {
    size_t count = 0;
    const IMAGE_RESOURCE_BITMAP* pictures = entries(&count);
    for (size_t i = 0; i < count; ++i) {
      const IMAGE_RESOURCE_BITMAP& p = pictures[i];
      // FNV-1a over the pixels' colours, low byte first.
      uint64_t digest = 0xCBF29CE484222325u;
      for (size_t k = 0; p.pixels != nullptr && k < static_cast<size_t>(p.width) * static_cast<size_t>(p.height); ++k)
        for (int b = 0; b < 4; ++b) digest = (digest ^ ((p.pixels[k] >> (8 * b)) & 0xFF)) * 0x100000001B3u;
      char line[96];
      std::snprintf(line, sizeof line, "picture %u %dx%d %016llx", p.id, p.width, p.height,
                    static_cast<unsigned long long>(digest));
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> Record(const std::string& name) {
  std::ifstream in(std::string(QV_FIXTURES_DIR) + "/resources/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line where the two differ, for a message a reader can act on.
void ExpectSame(const std::vector<std::string>& actual, const std::string& name) {
  const std::vector<std::string> record = Record(name);
  ASSERT_FALSE(record.empty()) << "no record " << name;
  for (size_t i = 0; i < actual.size() || i < record.size(); ++i) {
    const std::string a = i < actual.size() ? actual[i] : "(nothing)";
    const std::string r = i < record.size() ? record[i] : "(nothing)";
    ASSERT_EQ(a, r) << name << " line " << i + 1;
  }
}

TEST(ResourceRecordTest, DialogTemplatesAreAsRecorded) { ExpectSame(DialogLines(), "dialog-templates.txt"); }

TEST(ResourceRecordTest, StringTableIsAsRecorded) { ExpectSame(StringLines(StringTableEntries), "string-table.txt"); }

// The texts the sample family's resource library carries beside the
// module's table.
TEST(ResourceRecordTest, FamilyStringsAreAsRecorded) {
  ExpectSame(StringLines(FamilyStringTableEntries), "family-strings.txt");
}

TEST(ResourceRecordTest, PicturesAreAsRecorded) { ExpectSame(PictureLines(), "pictures.txt"); }

// The record itself, written by hand when a template or text changes on
// purpose: run with --gtest_also_run_disabled_tests and this filter.
TEST(ResourceRecordTest, DISABLED_WriteRecord) {
  for (const auto& [name, lines] : {std::pair{"dialog-templates.txt", DialogLines()},
                                    std::pair{"string-table.txt", StringLines(StringTableEntries)},
                                    std::pair{"family-strings.txt", StringLines(FamilyStringTableEntries)},
                                    std::pair{"pictures.txt", PictureLines()}}) {
    std::ofstream out(std::string(QV_FIXTURES_DIR) + "/resources/" + name);
    for (const std::string& line : lines) out << line << "\n";
  }
}

}  // namespace
