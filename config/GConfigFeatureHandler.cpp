/*
 * Implements the mechanics every feature handler shares: fixed-capacity text buffers for the
 * library, lookups of groups and value attributes, option-table searches, the change list, decimal
 * parsing and the lock check. A table import runs FindValue, then ReadOption (set the library's
 * context, get its text), then FindRowByText; it writes the matched row's value and records it by
 * the rule. A table export goes the other way through ExportValue and DMCSetExport. Each method
 * that talks to the library does nothing, or answers 0, when the handler was built without one.
 */
#include "config/GConfigFeatureHandler.h"

#include <climits>
#include <cstdio>

#include "config/GDMCLibrary.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"

// ---- Buffers ----

GDMCTextBuffer::GDMCTextBuffer(size_t bytes, WCHAR fill)
    : data_(new WCHAR[bytes / 2 > 0 ? bytes / 2 : 1]), chars_(bytes / 2 > 0 ? bytes / 2 : 1), fill_(fill) {
  // Capacity is bytes / 2 characters, at least 1. For example, 510 bytes give 255 characters: 254
  // fill characters and the terminator. 0 or 1 byte gives one character holding only the
  // terminator.
  Refill();
}

void GDMCTextBuffer::Refill() {
  // Stopping at i + 1 keeps the last element for the terminator, which the library reads the
  // capacity from.
  for (size_t i = 0; i + 1 < chars_; ++i) data_[i] = fill_;
  data_[chars_ - 1] = 0;
}

// The same rule in bytes: at least one byte, the last one 0. For example, 64 bytes give 63 blanks
// and the terminator.
GDMCNarrowBuffer::GDMCNarrowBuffer(size_t bytes) : data_(new char[bytes > 0 ? bytes : 1]), bytes_(bytes > 0 ? bytes : 1) {
  for (size_t i = 0; i + 1 < bytes_; ++i) data_[i] = ' ';
  data_[bytes_ - 1] = 0;
}

// ---- Handler base ----

GConfigFeatureHandler::GConfigFeatureHandler() : library_(nullptr) {}

// The library is only pointed to; the defaulted destructor does not delete it.
GConfigFeatureHandler::GConfigFeatureHandler(GDMCLibrary* library) : library_(library) {}

GConfigFeatureHandler::~GConfigFeatureHandler() = default;

GAttributeComposite* GConfigFeatureHandler::FindGroup(GAttributeComposite* settings, int32_t group) {
  if (settings == nullptr) return nullptr;
  // Only a container is returned: an attribute with the id that is no GAttributeComposite gives
  // null.
  return dynamic_cast<GAttributeComposite*>(settings->FindById(group));
}

GValueAttribute* GConfigFeatureHandler::FindValue(GAttributeComposite* settings, int32_t group, int32_t id,
                                                  GAttributeComposite** holder) {
  MPersistentObject* found = nullptr;
  auto* value = dynamic_cast<GValueAttribute*>(GSettingQuery::FindSetting(settings, group, id, &found));
  // *holder gets the setting's group only when the setting is a value attribute and that group is
  // a container; otherwise it gets null.
  if (holder != nullptr) *holder = value != nullptr ? dynamic_cast<GAttributeComposite*>(found) : nullptr;
  return value;
}

int GConfigFeatureHandler::FindRowByText(const GOptionRow* rows, uint16_t count, LPCWSTR text) {
  for (uint16_t i = 0; rows != nullptr && i < count; ++i) {
    // The first equal row wins, so with duplicate texts the earliest row's value is used. Null
    // rows give -1.
    if (GDMCLibrary::IsSameText(text, rows[i].text) != 0) return i;
  }
  return -1;
}

int GConfigFeatureHandler::FindRowByValue(const GOptionRow* rows, uint16_t count, int16_t value) {
  for (uint16_t i = 0; rows != nullptr && i < count; ++i) {
    if (rows[i].value == value) return i;
  }
  return -1;
}

void GConfigFeatureHandler::RecordChange(GAttributeComposite* changes, GAttribute* attribute, int16_t value,
                                         GChangeRule rule) {
  // With no change list or no attribute, nothing is recorded, whatever the rule.
  if (changes == nullptr || attribute == nullptr) return;
  switch (rule) {
    case GChangeRule::kNone:
      break;
    case GChangeRule::kCopy:
      changes->AddChild(attribute->DeepCopy());
      break;
    case GChangeRule::kNew: {
      const int32_t id = attribute->FeatureId();
      // kNew records a fresh attribute built from the given value and the attribute's feature id,
      // not a copy of the attribute.
      changes->AddChild(new GValueAttribute(value, &id));
      break;
    }
  }
}

int32_t GConfigFeatureHandler::ParseNumber(const char* text, size_t bytes) {
  if (text == nullptr) return 0;
  size_t i = 0;
  // The same six characters the C locale counts as white space.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < bytes && text[i] != 0 && space(text[i])) ++i;
  bool negative = false;
  // Only one sign is taken. For example, "--5" stops at the second '-' and gives 0.
  if (i < bytes && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  while (i < bytes && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Capping at INT32_MAX + 1 keeps long digit strings from overflowing the 64-bit accumulator.
    // It still lets "-2147483648" reach INT32_MIN exactly.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    ++i;
  }
  if (negative) value = -value;
  // "99999999999" is capped at 2147483648 and ends as INT32_MAX here. Its negative form ends as
  // INT32_MIN.
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

int GConfigFeatureHandler::ReadOption(LPCWSTR path, GDMCTextBuffer& buffer) {
  if (library_ == nullptr) return 0;
  if (library_->DMCSetContext(path) == 0) return 0;
  // DMCGet's answer is not checked; only an unknown context makes the read fail.
  library_->DMCGet(nullptr, buffer.Data(), buffer.Chars());
  return 1;
}

int GConfigFeatureHandler::ImportTable(GAttributeComposite* settings, GAttributeComposite* changes, int32_t group,
                                       int32_t id, LPCWSTR path, const GOptionRow* rows, uint16_t count,
                                       size_t bufferBytes, GChangeRule rule, int16_t* matched) {
  GValueAttribute* attribute = FindValue(settings, group, id);
  if (attribute == nullptr) return 0;
  GDMCTextBuffer buffer(bufferBytes);
  if (ReadOption(path, buffer) == 0) return 0;
  const int row = FindRowByText(rows, count, buffer.Text());
  if (row < 0) return 0;
  // The value is set before recording, so a kCopy rule copies the new value.
  attribute->SetValue(rows[row].value);
  RecordChange(changes, attribute, rows[row].value, rule);
  if (matched != nullptr) *matched = rows[row].value;
  return 1;
}

int GConfigFeatureHandler::ExportTable(GAttributeComposite* settings, int32_t group, int32_t id, LPCWSTR path,
                                       const GOptionRow* rows, uint16_t count, bool strict) {
  return ExportValue(FindValue(settings, group, id), path, rows, count, strict);
}

int GConfigFeatureHandler::ExportValue(GValueAttribute* attribute, LPCWSTR path, const GOptionRow* rows,
                                       uint16_t count, bool strict) {
  if (attribute == nullptr || library_ == nullptr) return 0;
  const int16_t value = attribute->GetValue();
  for (uint16_t i = 0; rows != nullptr && i < count; ++i) {
    if (rows[i].value != value) continue;
    const int accepted = library_->DMCSetExport(path, rows[i].text);
    // A non-strict export ends with 1 at the first row with the value, whatever the library
    // answered. A strict export moves on to the next row with the same value when the library
    // refused.
    if (!strict) return 1;
    if (accepted != 0) return 1;
  }
  // Reached when the value has no row, or when a strict export was refused for every row holding
  // it.
  return 0;
}

void GConfigFeatureHandler::CheckLock(GAttributeComposite* settings, LPCWSTR path, int32_t lockedFeatureId,
                                      GDMCTextBuffer& buffer, bool acceptAnyAnswer) {
  if (library_ == nullptr) return;
  // The buffer belongs to the caller and may still hold an earlier text, so the fill and
  // terminator are restored first.
  buffer.Refill();
  const int answer = library_->DMCGetNamedFeatureAttribute(path, u"lock", buffer.Data(), buffer.Chars());
  // An answer of 0 always stops. Without acceptAnyAnswer, only an answer of exactly 1 goes on.
  if (answer == 0 || (!acceptAnyAnswer && answer != 1)) return;
  if (GDMCLibrary::IsSameText(buffer.Text(), u"TRUE") == 0 && GDMCLibrary::IsSameText(buffer.Text(), u"true") == 0) {
    return;
  }
  GAttributeComposite* preferences = FindGroup(settings, GFeatureIds::kDriverPreferences);
  if (preferences == nullptr) return;
  auto* locked = dynamic_cast<GAttributeComposite*>(preferences->FindById(GFeatureIds::kLockedFeatures));
  if (locked == nullptr) return;
  // The marker has id 0 and carries the locked feature's id as its 16-bit value. Repeated calls
  // append repeated markers.
  const int32_t markerId = 0;
  locked->AddChild(new GValueAttribute(static_cast<int16_t>(lockedFeatureId), &markerId));
}

int GConfigFeatureHandler::ReadNumber(LPCWSTR path, size_t bufferBytes, int32_t* number) {
  GDMCTextBuffer buffer(bufferBytes);
  if (ReadOption(path, buffer) == 0) return 0;
  // ParseNumber is given this buffer's size, so an unterminated conversion stops at its 64th byte.
  GDMCNarrowBuffer narrow(kNumberNarrowBytes);
  // library_ is not null here: ReadOption answers 1 only when a library is present.
  library_->DMCWideToChar(narrow.Data(), narrow.Bytes(), buffer.Text());
  *number = ParseNumber(narrow.Data(), narrow.Bytes());
  return 1;
}

int GConfigFeatureHandler::ExportNumber(LPCWSTR path, int32_t number) {
  if (library_ == nullptr) return 0;
  GDMCNarrowBuffer narrow(kNumberNarrowBytes);
  // An int32 takes at most 11 characters, so the text fits the 64-byte buffer.
  std::snprintf(narrow.Data(), narrow.Bytes(), "%d", static_cast<int>(number));
  WCHAR wide[kNumberWideBytes / 2] = {};
  // A null answer from the conversion means failure, and nothing is exported.
  if (library_->DMCCharToWide(wide, kNumberWideBytes / 2, narrow.Data()) == nullptr) return 0;
  return library_->DMCSetExport(path, wide);
}
