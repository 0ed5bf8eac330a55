// The module's resources stay as authored: every dialog template (its id,
// caption and size, and every control's id, kind, text, place and flags) and
// every string of the table, against the record of them in
// tests/fixtures/resources/. The pages find their controls and texts by
// these ids, and extensions and help files by the help and control ids, so
// a change here changes what the user and those peers see. A deliberate
// change to a template or a text updates the record with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"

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

std::vector<std::string> StringLines() {
  std::vector<std::string> lines;
  size_t count = 0;
  const StringTableEntry* entries = StringTableEntries(&count);
  for (size_t i = 0; i < count; ++i) lines.push_back(std::to_string(entries[i].id) + " \"" + Narrow(entries[i].text) + "\"");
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

TEST(ResourceRecordTest, StringTableIsAsRecorded) { ExpectSame(StringLines(), "string-table.txt"); }

// The record itself, written by hand when a template or text changes on
// purpose: run with --gtest_also_run_disabled_tests and this filter.
TEST(ResourceRecordTest, DISABLED_WriteRecord) {
  for (const auto& [name, lines] : {std::pair{"dialog-templates.txt", DialogLines()}, std::pair{"string-table.txt", StringLines()}}) {
    std::ofstream out(std::string(QV_FIXTURES_DIR) + "/resources/" + name);
    for (const std::string& line : lines) out << line << "\n";
  }
}

}  // namespace
