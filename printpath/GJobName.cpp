/*
 * Builds a job name and its byte text from a document name and the job's settings. The name is the
 * title without its path or application prefix, a configured default, or a local time stamp; with
 * job storage on, its tail is replaced by a unique id read from printer data. The result is cut to
 * at most 16 UTF-16 units and must pass a check: either every unit is in the printer's display
 * character table, or all are printable upper-case ASCII. Otherwise the time stamp is used.
 * Utf8Length and EncodeUtf8 turn an accepted Unicode name into at most 48 UTF-8 bytes.
 */
#include "printpath/GJobName.h"

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/osfactry.h"
#include "model/GBinaryData.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "printpath/GAnsiText.h"
#include "printpath/GRenderSettings.h"

using namespace GFeatureIds;
using GRenderSettings::ValueIn;

namespace {

// A character of the printer's table (cmap format 4 layout from the
// language word on: little-endian words).
bool InCharacterTable(const uint8_t* bytes, uint32_t length, char16_t c) {
  // Reads the little-endian word at index and refuses any whose second byte lies past length; with
  // length 10, index 4 reads bytes 8 and 9, and index 5 is refused.
  auto word = [&](uint32_t index, uint16_t* out) {
    if (2 * index + 1 >= length) return false;
    *out = static_cast<uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    return true;
  };
  uint16_t doubled = 0;
  if (!word(1, &doubled)) return false;
  // The table stores twice the segment count. End codes start at word 5, and start codes begin one
  // word after the end array, past the reserved pad.
  const uint32_t segments = doubled / 2u;
  for (uint32_t i = 0; i < segments; ++i) {
    uint16_t end = 0, start = 0;
    if (!word(5 + i, &end) || !word(5 + segments + 1 + i, &start)) return false;
    // The first segment whose end reaches c decides. With ends {0x7E, 0xFFFF} and starts {0x20,
    // 0xFFFF}, 'A' is in, while 0x100 falls into the last segment and is out. A character past
    // every end is out.
    if (end >= c) return start <= c;
  }
  return false;
}

}  // namespace

GJobName::Result GJobName::Build(GDriverInstance* instance, MPersistentObject* job, const RWWString& documentName) {
  Result result;
  std::string stamp;
  if (GOSFactory* factory = GOSFactory::GetInstance()) {
    GDateTime local, shifted;
    int16_t offset = 0;
    if (factory->GetDateTime(&local, &shifted, &offset) != 0) {
      char text[64];
      // Fourteen zero-padded digits, year through second. The stamp stays empty when there is no
      // factory or GetDateTime returns 0.
      std::snprintf(text, sizeof text, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", local.year, local.month, local.day, local.hour,
                    local.minute, local.second);
      stamp = text;
    }
  }

  // The name is worked on as wide text: a trip through the ANSI code page
  // would lose the characters that the Unicode mode is there to keep.
  std::u16string name;
  if (documentName.Length() == 0) {
    RWCString fallback;
    // A configured default job name, widened from narrow text, stands in for an empty title;
    // without one, the time stamp does.
    if (GSettingQuery::TextAt(job, kDefaultJobName, &fallback) && fallback.Length() != 0) {
      const RWWString wide = GAnsiText::Widen(fallback.Data(), std::strlen(fallback.Data()));
      name.assign(wide.Data(), wide.Length());
    } else {
      name.assign(stamp.begin(), stamp.end());
    }
  } else {
    name.assign(documentName.Data(), documentName.Length());
    // Both separators are stripped in turn, so "dir/sub\file" keeps only "file".
    const size_t slash = name.rfind(u'/');
    if (slash != std::u16string::npos) name = name.substr(slash + 1);
    const size_t backslash = name.rfind(u'\\');
    if (backslash != std::u16string::npos) name = name.substr(backslash + 1);
    // The application's name that some programs put before the title. The
    // pattern is ASCII: it is matched on a narrow mask of the name, one
    // byte per character, so positions carry over.
    std::string mask(name.size(), '\x01');
    for (size_t i = 0; i < name.size(); ++i)
      if (name[i] > 0 && name[i] < 0x80) mask[i] = static_cast<char>(name[i]);
    static const std::regex kApplicationPrefix("Microsoft [A-Z,a-z]+ - ");
    std::smatch match;
    // The first match anywhere is removed together with everything before it. Non-ASCII characters
    // are masked as 0x01, so they can never be part of a match.
    if (std::regex_search(mask, match, kApplicationPrefix))
      name = name.substr(static_cast<size_t>(match.position(0) + match.length(0)));
  }

  RWCString storageName;
  if (ValueIn(job, kJobStorageOn, 0) == 1 && GSettingQuery::TextAt(job, kJobStorageId, &storageName) &&
      storageName.Length() != 0) {
    RWWString unique(u"1");
    if (GOSFactory* factory = GOSFactory::GetInstance())
      unique = factory->GetPrinterDataString(instance, RWWString(u"JobStorageUniqueID"), RWWString(u"1"));
    // Keeps the first 13 units and appends the unique id, which defaults to "1"; "Quarterly
    // report" becomes "Quarterly rep1".
    name = name.substr(0, 13) + std::u16string(unique.Data(), unique.Length());
  }

  std::u16string wide = name;
  // Anything after an embedded NUL is dropped before the 16-unit limit is applied.
  if (const size_t zero = wide.find(u'\0'); zero != std::u16string::npos) wide.resize(zero);
  if (wide.size() > 16) wide.resize(16);

  const bool unicode = ValueIn(job, kUserNameByMap, 0) == 1;
  bool passed = !wide.empty();
  if (unicode) {
    // Each unit, including each half of a surrogate pair, must appear in the display character
    // map. A missing table or table data fails the name.
    auto* table = dynamic_cast<GBinaryData*>(GSettingQuery::Find(instance != nullptr ? instance->GetPrinterConfiguration() : nullptr, kDisplayCharMap));
    if (table == nullptr || table->GetData() == nullptr) passed = false;
    for (size_t i = 0; passed && i < wide.size(); ++i)
      passed = InCharacterTable(table->GetData(), table->GetLength(), wide[i]);
  } else {
    // Printable ASCII in upper case. A name that needs no change passes
    // too: an upper-case name is kept rather than replaced by a time stamp.
    for (char16_t& c : wide) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      // Lower case is raised first, so "report.docx" becomes "REPORT.DOCX" and passes. A control
      // character, anything past '~', or a double quote fails the whole name.
      if (c < 32 || c > 126 || c == u'"') passed = false;
    }
  }
  // A failed or empty name is replaced by the time stamp, which may itself be empty when no date
  // was obtained.
  if (!passed) wide.assign(stamp.begin(), stamp.end());
  result.name = RWWString(wide.data(), wide.size());

  if (unicode && passed) {
    // At most 48 bytes, whole characters only.
    size_t count = 0;
    uint16_t used = 0;
    while (count < wide.size()) {
      // A valid surrogate pair is taken as one step costing 4 bytes. Any other unit, including a
      // lone surrogate, costs what Utf8Length gives for one unit: 1 to 3 bytes.
      const size_t step = count + 1 < wide.size() && wide[count] >= 0xD800 && wide[count] <= 0xDBFF &&
                                  wide[count + 1] >= 0xDC00 && wide[count + 1] <= 0xDFFF
                              ? 2
                              : 1;
      const uint16_t next = step == 2 ? 4 : Utf8Length(wide.data() + count, wide.data() + count + 1);
      if (used + next > 48) break;
      used = static_cast<uint16_t>(used + next);
      count += step;
    }
    uint8_t bytes[48] = {};
    // Lenient encoding writes a lone surrogate as three bytes, matching what the loop counted for
    // it, so exactly used bytes are filled.
    EncodeUtf8(wide.data(), wide.data() + count, bytes, bytes + used, 1);
    result.text = RWCString(reinterpret_cast<const char*>(bytes), used);
  } else {
    // Printable ASCII (or the digits of the time stamp).
    std::string text(wide.begin(), wide.end());
    result.text = RWCString(text.c_str());
  }
  return result;
}

uint16_t GJobName::Utf8Length(const char16_t* wide, const char16_t* end) {
  uint32_t count = 0;
  // Counts each unit as a separate character below 0x10000; a null start gives 0.
  for (const char16_t* p = wide; p != nullptr && p < end; ++p) count += *p < 0x80 ? 1 : *p < 0x800 ? 2 : 3;
  return static_cast<uint16_t>(count);
}

// Returns 0 when all input fit, 2 when the next character would overrun bytesEnd (bytes already
// written stay), and 3 in strict mode on an unpaired surrogate.
int GJobName::EncodeUtf8(const char16_t* wide, const char16_t* wideEnd, uint8_t* bytes, uint8_t* bytesEnd,
                                int lenient) {
  const char16_t* in = wide;
  uint8_t* out = bytes;
  while (in < wideEnd) {
    uint32_t c = *in++;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (in < wideEnd) {
        const uint32_t low = *in;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // D83D followed by DE00 combine to 0x1F600, which is encoded below as F0 9F 98 80.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++in;
        } else if (lenient == 0) {
          return 3;
        }
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF && lenient == 0) {
      return 3;
    }
    uint8_t encoded[4];
    int n = 0;
    if (c < 0x80) {
      encoded[n++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      encoded[n++] = static_cast<uint8_t>(0xC0 | (c >> 6));
      encoded[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      encoded[n++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      encoded[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      encoded[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      encoded[n++] = static_cast<uint8_t>(0xF0 | (c >> 18));
      encoded[n++] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      encoded[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      encoded[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
    if (bytesEnd - out < n) return 2;
    std::memcpy(out, encoded, static_cast<size_t>(n));
    out += n;
    // A zero character is written and then ends the conversion, even before wideEnd.
    if (c == 0) break;
  }
  return 0;
}
