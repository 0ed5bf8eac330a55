/*
 * Maps between stored paper-type names and the string ids the lists show, through one fixed table
 * searched in row order in both directions. The first row, Auto Select, has the empty name. So an
 * empty stored name maps to kAutoSelectMediaId, and that id maps back to "".
 */
#include "model/GMediaTypeNames.h"

#include <cstring>

#include "resources/StringIds.h"

namespace {

struct MediaRow {
  int16_t id;
  const char* name;  // the name stored in the settings
};

// The stored names differ from the shown ones where the printer's name has a
// space ("Card Stock", shown as "Cardstock").
constexpr MediaRow kMediaRows[] = {{StringIds::kAutoSelectType, ""},
                                   {StringIds::kPlainType, "Plain"},
                                   {StringIds::kPreprintedType, "Preprinted"},
                                   {StringIds::kLetterheadType, "Letterhead"},
                                   {StringIds::kTransparencyType, "Transparency"},
                                   {StringIds::kPrepunchedType, "Prepunched"},
                                   {StringIds::kLabelsType, "Labels"},
                                   {StringIds::kBondType, "Bond"},
                                   {StringIds::kRecycledType, "Recycled"},
                                   {StringIds::kColorType, "Color"},
                                   {StringIds::kCardstockType, "Card Stock"},
                                   {StringIds::kRoughType, "Rough"}};

// Lengths are compared first, then bytes, case-sensitively. memcmp is skipped at length 0, so the
// empty stored name matches only an empty name.
bool SameName(const RWCString& name, const char* stored) {
  const size_t length = std::strlen(stored);
  return name.Length() == length && (length == 0 || std::memcmp(name.Data(), stored, length) == 0);
}

}  // namespace

int16_t MediaTypeNameToStringId(const RWCString& name) {
  for (const MediaRow& row : kMediaRows) {
    if (SameName(name, row.name)) return row.id;
  }
  // Every name outside the table, such as a printer-reported one, collapses to this single id;
  // which reported name it was is not kept.
  return kFirstReportedMediaId;
}

void MediaTypeStringIdToName(int16_t id, RWCString& text) {
  if (id > kLastTableMediaId) return;
  for (const MediaRow& row : kMediaRows) {
    if (row.id == id) {
      // For example, kCardstockType gives "Card Stock" with its space, not the shown "Cardstock".
      text = row.name;
      return;
    }
  }
  text = "";
}
