/*
 * Gives each watermark control access to the session's pool of named watermark records and to a
 * working copy of the selected one. All accessors of one session share a GWatermarkEditState,
 * which holds that copy, the edit state and the pool-walk position, and is released when the last
 * accessor goes. SelectCurrent must run first: it fills an empty pool with default records and
 * deep-copies the selected record, and until then the getters return fallbacks and the setters do
 * nothing. Setters change the copy, log each change under the UI-state path and move a stored
 * record from unchanged to changed. Commit puts the copy back into the pool under its name, and
 * the job's watermark group holds the selected name.
 */
#include "ui/pages/GWatermarkAccessor.h"

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GOSVersionInfo.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "resources/StringIds.h"
#include "ui/framework/GSessionSharedState.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GVersionInfo.h"
#include "ui/framework/UIResources.h"

// The edit state every watermark accessor of one UI session shares.
struct GWatermarkEditState {
  // The pool size at which IsListFull reports the list as full.
  int16_t limit = GWatermarkAccessor::kListLimit;
  // Owned here; null before SelectCurrent, or when no record was found.
  std::unique_ptr<GAttributeComposite> workingCopy;
  // Advanced by MarkChanged, set by SelectCurrent and Commit, and read throughout to decide what
  // Commit and DeleteSelected do.
  int16_t editState = GWatermarkAccessor::kNoneSelected;
  // The number of live accessors sharing this state; the last destructor releases it.
  int16_t shareCount = 0;
  // Position of the running walk over the pool.
  size_t walk = 0;
};

namespace {

using namespace GFeatureIds;

// The origin value MarkOwn writes. NextListEntry and IsForeign treat records without it as not the
// driver's own.
constexpr int16_t kOwnRecord = 2;
// BuiltInIndexFor's result for a name that matches none of the four default records.
constexpr int16_t kOtherBuiltIn = 999;
// Used when SetColor gets an id outside the six colours. It stores 255 in each channel, which
// GetColorTextId reads back as Gray.
constexpr int32_t kNoColour = 0xFFFFFF;

// The module's string, or the English text when the resource library
// lacks it (the watermark names must never come out empty).
RWWString LoadedString(int id) {
  RWWString text = LoadedUIString(id);
  if (!text.IsEmpty()) return text;
  // An id outside this table still yields the empty string.
  static const std::pair<int, const char16_t*> kFallback[] = {{GWatermarkAccessor::kNoneText, u" (none)"},
                                                              {GWatermarkAccessor::kConfidentialText, u"Confidential"},
                                                              {GWatermarkAccessor::kDraftText, u"Draft"},
                                                              {GWatermarkAccessor::kSampleText, u"SAMPLE"},
                                                              {GWatermarkAccessor::kNumberSeparatorText, u" #"},
                                                              {StringIds::kNoWatermarkSize, u"80"},
                                                              {StringIds::kConfidentialSize, u"90"},
                                                              {StringIds::kSampleSize, u"140"},
                                                              {StringIds::kDraftSize, u"220"}};
  for (const auto& [key, fallback] : kFallback) {
    if (key == id) text = fallback;
  }
  return text;
}

// Reads leading decimal digits only. For example, "80" gives 80, "12ab" gives 12 and an empty text
// gives 0. Values are capped at 0x7FFF to fit an int16_t.
int16_t DecimalOf(const RWWString& text) {
  int value = 0;
  for (size_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text.Data()[i];
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    if (value > 0x7FFF) return 0x7FFF;
  }
  return static_cast<int16_t>(value);
}

GValueAttribute* ValueMember(GAttributeComposite* record, int32_t id) {
  // Null for a null record, a missing member, or a member of another attribute type.
  return record != nullptr ? dynamic_cast<GValueAttribute*>(record->FindById(id)) : nullptr;
}

GStringAttribute* StringMember(GAttributeComposite* record, int32_t id) {
  return record != nullptr ? dynamic_cast<GStringAttribute*>(record->FindById(id)) : nullptr;
}

RWWString WideMember(GAttributeComposite* record, int32_t id) {
  RWWString out;
  // An empty string when the member is absent.
  if (GStringAttribute* text = StringMember(record, id)) ToWideString(text->GetString(), out);
  return out;
}

RWCString Narrow(const RWWString& text) {
  RWCString out;
  ToNarrowString(text, out);
  return out;
}

// The face and character set of new default records for the resource
// library's code page and the platform family.
void DefaultFace(uint16_t codePage, int family, RWWString* face, int16_t* charSet) {
  *face = u"Arial";
  // The code page picks the character set, and for some code pages also the face. Family code 2
  // selects a different face or suffix, and a code page without a case keeps Arial with character
  // set 255.
  switch (codePage) {
    case 874: *charSet = 222; break;
    case 932:
      *charSet = 128;
      *face = family == 2 ? u"\uFF2D\uFF33 \u660E\u671D" : u"\uFF2D\uFF33 \uFF30\u660E\u671D";
      break;
    case 936:
      *charSet = 134;
      *face = u"\u5B8B\u4F53";
      break;
    case 949:
      *charSet = 129;
      *face = family == 2 ? u"\uBC14\uD0D5\uCCB4" : u"\uBC14\uD0D5";
      break;
    case 950:
      *charSet = 136;
      *face = family == 2 ? u"\u7D30\u660E\u9AD4" : u"\u65B0\u7D30\u660E\u9AD4";
      break;
    case 1200:
    case 1252: *charSet = 0; break;
    case 1250:
      *charSet = 238;
      if (family == 2) face->AppendText(u" CE");
      break;
    case 1251:
      *charSet = 204;
      if (family == 2) face->AppendText(u" Cyr");
      break;
    case 1253: *charSet = 161; break;
    case 1254: *charSet = 162; break;
    case 1255: *charSet = 177; break;
    case 1256: *charSet = 178; break;
    case 1257: *charSet = 186; break;
    case 1361: *charSet = 130; break;
    default: *charSet = 255; break;
  }
}

// Hands the record a newly allocated attribute.
void AddValue(GAttributeComposite* record, int32_t id, int16_t value) { record->AddChild(new GValueAttribute(value, &id)); }
void AddString(GAttributeComposite* record, int32_t id, const RWWString& text) {
  record->AddChild(new GStringAttribute(Narrow(text), &id));
}

}  // namespace

GWatermarkAccessor::GWatermarkAccessor(GUISession* session) : GFeatureAccessor(session) {
  // The first accessor of a session creates the state, and later ones attach to the same object
  // through the key.
  state_ = GSessionSharedState<GWatermarkEditState>::Attach(session_, kStateKeyLow, kStateKeyHigh, &key_, [] {
    return std::make_unique<GWatermarkEditState>();
  });
  ++state_->shareCount;
}

GWatermarkAccessor::~GWatermarkAccessor() {
  if (--state_->shareCount > 0) return;
  GSessionSharedState<GWatermarkEditState>::Release(session_, kStateKeyLow, kStateKeyHigh, key_);
}

// ---- Helpers ----

GAttributeComposite* GWatermarkAccessor::WorkingCopy() const { return state_->workingCopy.get(); }

// Null without a session, or when the session's watermark list is not a composite.
GAttributeComposite* GWatermarkAccessor::GetPool() const {
  return session_ != nullptr ? dynamic_cast<GAttributeComposite*>(session_->FindWatermarkList()) : nullptr;
}

GSettingsView GWatermarkAccessor::JobView() const {
  if (session_ == nullptr) return GSettingsView();
  GSettingsView view = session_->GetSettingsView();
  // The selection lives in the job's watermark group; a pool record holds
  // some of the same ids, so without the group nothing is touched.
  return view.Descend(&kWatermarks) != 0 ? view : GSettingsView();
}

int GWatermarkAccessor::Changed(int32_t id) {
  // A null path asks about the job's settings; WorkingChanged asks about the UI-state path
  // LogWorkingMember uses.
  return session_ != nullptr && session_->IsChangeLogged(&id, nullptr) != 0 ? 1 : 0;
}

int GWatermarkAccessor::WorkingChanged(int32_t id) {
  const GChangePath path{kUIState};
  return session_ != nullptr && session_->IsChangeLogged(&id, &path) != 0 ? 1 : 0;
}

void GWatermarkAccessor::LogWorkingMember(const GAttribute* attribute) {
  // Under the UI state, where no member of the working copy stands: the
  // log tells the controls what changed, and undo finds nothing to put back.
  if (session_ != nullptr && attribute != nullptr)
    session_->LogChange(attribute, std::make_unique<GChangePath>(GChangePath{kUIState}));
}

void GWatermarkAccessor::MarkChanged() {
  // Only a stored, unchanged record becomes changed. New records and the none selection keep their
  // state.
  if (state_->editState == kStoredUnchanged) state_->editState = kStoredChanged;
}

int GWatermarkAccessor::WorkingValue(int32_t id, int16_t fallback) {
  GValueAttribute* value = ValueMember(WorkingCopy(), id);
  // The fallback is returned when there is no working copy or the member is absent.
  return value != nullptr ? value->GetValue() : fallback;
}

void GWatermarkAccessor::SetUIValue(int32_t id, int16_t value) {
  if (session_ != nullptr) session_->GetUIStateView().SetInt(&id, value);
}

// Returns 0, changing nothing, when the member is missing. When asked, the change is logged before
// the value is overwritten.
int GWatermarkAccessor::ChangeMember(int32_t id, int16_t value, int log) {
  GValueAttribute* member = ValueMember(WorkingCopy(), id);
  if (member == nullptr) return 0;
  if (log != 0) LogWorkingMember(member);
  member->SetValue(value);
  return 1;
}

void GWatermarkAccessor::ReplaceString(int32_t id, const RWWString& text) {
  GAttributeComposite* copy = WorkingCopy();
  if (copy == nullptr) return;
  // A text the code page cannot hold leaves the member as it is, rather
  // than emptying it.
  RWCString narrow;
  if (ToNarrowString(text, narrow) == 0) return;
  const GStringAttribute replacement(narrow, &id);
  // Replaces the member when present, otherwise adds a copy of it.
  if (copy->FindById(id) != nullptr)
    copy->ReplaceChildById(id, &replacement);
  else
    copy->AddChild(new GStringAttribute(replacement));
}

// The first record whose name matches under SameUIText. An empty name finds the none record, whose
// name is empty.
GAttributeComposite* GWatermarkAccessor::FindByWideName(const RWWString& name) {
  GAttributeComposite* pool = GetPool();
  const int count = pool != nullptr ? pool->GetEntryCount() : 0;
  for (int i = 0; i < count; ++i) {
    auto* record = dynamic_cast<GAttributeComposite*>(pool->ChildAt(static_cast<size_t>(i)));
    if (record != nullptr && StringMember(record, kWatermarkName) != nullptr &&
        SameUIText(WideMember(record, kWatermarkName), name))
      return record;
  }
  return nullptr;
}

// ---- Selection ----

void GWatermarkAccessor::MakeDefaultRecords(GAttributeComposite* pool) {
  // Runs only on an empty pool, so existing records are never duplicated.
  if (pool->GetEntryCount() != 0) return;
  uint16_t codePage = 0;
  // Without a resource library the code page stays 0, which takes DefaultFace's fallback case.
  if (HINSTANCE library = GetUIResourceInstance()) codePage = GVersionInfo(library).GetCodePage();
  GOSVersionInfo os;
  os.Query();
  RWWString face;
  int16_t charSet = 0;
  DefaultFace(codePage, os.GetFamilyCode(), &face, &charSet);
  int shade = kDefaultShade;
  // The job's default shade, when present, replaces kDefaultShade.
  if (session_ != nullptr) session_->GetSettingsView().GetInt(&kWMDefaultShade, &shade);

  struct Row {
    int nameId;  // 0: the none record, empty name
    int textId;
    int16_t style;
    int sizeId;
    int16_t builtIn;
  };
  // Built-in values 0 to 3 match BuiltInIndexFor, which gives Draft 2 and Sample 3 even though
  // Sample comes first here.
  static const Row kRows[] = {{0, kNoneText, 0, StringIds::kNoWatermarkSize, 0},
                              {kConfidentialText, kConfidentialText, 1, StringIds::kConfidentialSize, 1},
                              {kSampleText, kSampleText, 1, StringIds::kSampleSize, 3},
                              {kDraftText, kDraftText, 1, StringIds::kDraftSize, 2}};
  for (const Row& row : kRows) {
    auto* record = new GAttributeComposite(&kWatermarkEntry);
    AddString(record, kWatermarkName, row.nameId != 0 ? LoadedString(row.nameId) : RWWString());
    AddString(record, kWatermarkText, LoadedString(row.textId));
    AddString(record, kWMFont, face);
    AddValue(record, kWMFontCharSet, charSet);
    AddValue(record, kWMFontStyle, row.style);
    AddValue(record, kWMIgnoredValue, 0);
    // Sizes come from string resources, for example "220" for Draft when the resource is missing.
    AddValue(record, kWMFontSize, DecimalOf(LoadedString(row.sizeId)));
    AddValue(record, kWMFontWidth, 0);
    AddValue(record, kWMFontEscapement, 1);
    AddValue(record, kWMCustomAngle, 0);
    AddValue(record, kWMExtraValueFirst, 0);
    AddValue(record, kWMExtraValueSecond, 0);
    // All three channels get the same value, and none of the six colours has equal channels, so
    // default records always read back as Gray.
    AddValue(record, kWMRed, static_cast<int16_t>(shade));
    AddValue(record, kWMGreen, static_cast<int16_t>(shade));
    AddValue(record, kWMBlue, static_cast<int16_t>(shade));
    AddValue(record, kWMShadeLevel, static_cast<int16_t>(shade));
    AddValue(record, kWatermarkBuiltIn, row.builtIn);
    pool->AddChild(record);
  }
}

int GWatermarkAccessor::SelectCurrent() {
  // The old copy is dropped first, so a failed lookup leaves no working copy.
  state_->workingCopy.reset();
  GAttributeComposite* pool = GetPool();
  if (pool != nullptr && pool->GetEntryCount() == 0) MakeDefaultRecords(pool);
  RWWString selected;
  GetSelectedName(&selected);
  GAttributeComposite* record = FindByWideName(selected);
  // A selected name missing from the pool falls back to the none record, and the selection is
  // rewritten to the empty name.
  if (record == nullptr) {
    selected = RWWString();
    SelectByName(selected);
    record = FindByWideName(selected);
  }
  if (record != nullptr) state_->workingCopy.reset(dynamic_cast<GAttributeComposite*>(record->DeepCopy()));
  // Any nonempty selection that was found starts as stored and unchanged.
  state_->editState = selected.IsEmpty() ? kNoneSelected : kStoredUnchanged;
  return 1;
}

int GWatermarkAccessor::IsStateShared() const { return state_->shareCount > 1 ? 1 : 0; }

int16_t GWatermarkAccessor::BuiltInIndexFor(const RWWString& name) {
  // An empty name and the localized "(none)" text both map to 0.
  if (name.IsEmpty() || SameUIText(name, LoadedString(kNoneText))) return 0;
  if (SameUIText(name, LoadedString(kConfidentialText))) return 1;
  if (SameUIText(name, LoadedString(kDraftText))) return 2;
  if (SameUIText(name, LoadedString(kSampleText))) return 3;
  return kOtherBuiltIn;
}

void GWatermarkAccessor::SelectByName(const RWWString& name) {
  GSettingsView job = JobView();
  if (session_ != nullptr) {
    // A pool record holds the same id: the change is logged with the path of
    // the job's group so that undoing it puts it back there.
    if (GValueAttribute* builtIn = job.FindValueAttribute(&kWatermarkBuiltIn)) {
      const int16_t index = BuiltInIndexFor(name);
      if (builtIn->GetValue() != index) {
        session_->LogChange(builtIn, std::make_unique<GChangePath>(GChangePath{kWatermarks}));
        builtIn->SetValue(index);
      }
    }
  }
  job.SetString(&kSelectedWatermark, name);
}

void GWatermarkAccessor::GetSelectedName(RWWString* out) { JobView().GetString(&kSelectedWatermark, out); }

// ---- The working copy ----

void GWatermarkAccessor::GetName(RWWString* out) { *out = WideMember(WorkingCopy(), kWatermarkName); }
void GWatermarkAccessor::GetText(RWWString* out) { *out = WideMember(WorkingCopy(), kWatermarkText); }
void GWatermarkAccessor::GetFont(RWWString* out) { *out = WideMember(WorkingCopy(), kWMFont); }
// A missing member reads as character set 1, the same value the font list uses for missing item
// data.
int16_t GWatermarkAccessor::GetCharSet() { return static_cast<int16_t>(WorkingValue(kWMFontCharSet, 1)); }
int16_t GWatermarkAccessor::GetEscapement() { return static_cast<int16_t>(WorkingValue(kWMFontEscapement, 0)); }
int16_t GWatermarkAccessor::GetCustomAngle() { return static_cast<int16_t>(WorkingValue(kWMCustomAngle, 0)); }
int16_t GWatermarkAccessor::GetSize() { return static_cast<int16_t>(WorkingValue(kWMFontSize, 0)); }

int GWatermarkAccessor::GetStyleTextId() {
  // Stored styles 1 to 3 map to bold, italic and bold italic; any other value reads as regular.
  // SetStyle uses the reverse mapping.
  switch (WorkingValue(kWMFontStyle, 0)) {
    case 1: return StringIds::kBoldStyle;
    case 2: return StringIds::kItalicStyle;
    case 3: return StringIds::kBoldItalicStyle;
    default: return StringIds::kRegularStyle;
  }
}

int GWatermarkAccessor::GetShadeTextId() {
  // Only these eight exact levels have their own text. Any other level, including one typed
  // elsewhere, reads as very light, and SetShade stores kDefaultShade for that text.
  switch (WorkingValue(kWMShadeLevel, kDefaultShade)) {
    case 0: return StringIds::kDarkestShade;
    case 32: return StringIds::kVeryDarkShade;
    case 64: return StringIds::kDarkShade;
    case 96: return StringIds::kMediumDarkShade;
    case 128: return StringIds::kMediumShade;
    case 160: return StringIds::kMediumLightShade;
    case 192: return StringIds::kLightShade;
    case 255: return StringIds::kLightestShade;
    default: return StringIds::kVeryLightShade;
  }
}

int GWatermarkAccessor::GetColorTextId() {
  // Red goes in the low byte, as in a COLORREF. For example, red 255 with green and blue 0 gives
  // 0x0000FF, which is Red.
  const int32_t colour = (WorkingValue(kWMRed, 0) & 0xFF) | (WorkingValue(kWMGreen, 0) & 0xFF) << 8 |
                         (WorkingValue(kWMBlue, 0) & 0xFF) << 16;
  switch (colour) {
    case 0x0000FF: return StringIds::kRedColour;
    case 0x00FFFF: return StringIds::kYellowColour;
    case 0x00FF00: return StringIds::kGreenColour;
    case 0xFFFF00: return StringIds::kCyanColour;
    case 0xFF0000: return StringIds::kBlueColour;
    case 0xFF00FF: return StringIds::kMagentaColour;
    default: return StringIds::kGrayColour;
  }
}

// Not logged and not marking the record changed; it follows a face change that is.
void GWatermarkAccessor::SetCharSet(int16_t value) { ChangeMember(kWMFontCharSet, value, 0); }

void GWatermarkAccessor::SetEscapement(int16_t value) {
  if (ChangeMember(kWMFontEscapement, value, 1) != 0) MarkChanged();
}

void GWatermarkAccessor::SetCustomAngle(int16_t value) {
  if (ChangeMember(kWMCustomAngle, value, 1) != 0) MarkChanged();
}

int GWatermarkAccessor::SetSize(int16_t value) {
  // Returns 0 when the working copy has no size member.
  if (ChangeMember(kWMFontSize, value, 1) == 0) return 0;
  MarkChanged();
  return 1;
}

void GWatermarkAccessor::SetFont(const RWWString& face) {
  GAttributeComposite* copy = WorkingCopy();
  if (copy == nullptr) return;
  // The old face is logged before ReplaceString runs.
  LogWorkingMember(copy->FindById(kWMFont));
  ReplaceString(kWMFont, face);
  MarkChanged();
}

void GWatermarkAccessor::SetStyle(int textId) {
  int16_t style = 0;
  if (textId == StringIds::kBoldStyle) style = 1;
  if (textId == StringIds::kItalicStyle) style = 2;
  if (textId == StringIds::kBoldItalicStyle) style = 3;
  // Any id other than the three listed stores 0, which is regular.
  if (ChangeMember(kWMFontStyle, style, 1) != 0) MarkChanged();
}

int16_t GWatermarkAccessor::ShadeOfText(int textId, int16_t otherwise) {
  static const std::pair<int, int16_t> kShades[] = {{StringIds::kLightestShade, 255},
                                                    {StringIds::kLightShade, 192},
                                                    {StringIds::kMediumLightShade, 160},
                                                    {StringIds::kMediumShade, 128},
                                                    {StringIds::kMediumDarkShade, 96},
                                                    {StringIds::kDarkShade, 64},
                                                    {StringIds::kVeryDarkShade, 32},
                                                    {StringIds::kDarkestShade, 0}};
  for (const auto& [id, value] : kShades) {
    if (id == textId) return value;
  }
  return otherwise;
}

void GWatermarkAccessor::SetShade(int textId) {
  const int16_t shade = ShadeOfText(textId, kDefaultShade);
  if (ChangeMember(kWMShadeLevel, shade, 1) != 0) MarkChanged();
}

void GWatermarkAccessor::SetColor(int textId) {
  static const std::pair<int, int32_t> kColours[] = {{StringIds::kRedColour, 0x0000FF},
                                                     {StringIds::kYellowColour, 0x00FFFF},
                                                     {StringIds::kGreenColour, 0x00FF00},
                                                     {StringIds::kCyanColour, 0xFFFF00},
                                                     {StringIds::kBlueColour, 0xFF0000},
                                                     {StringIds::kMagentaColour, 0xFF00FF}};
  int32_t colour = kNoColour;
  for (const auto& [id, value] : kColours) {
    if (id == textId) colour = value;
  }
  int changed = 0;
  // Blue, 0xFF0000, stores red 0, green 0 and blue 255. The record is marked changed if any
  // channel member exists.
  changed |= ChangeMember(kWMRed, static_cast<int16_t>(colour & 0xFF), 1);
  changed |= ChangeMember(kWMGreen, static_cast<int16_t>((colour >> 8) & 0xFF), 1);
  changed |= ChangeMember(kWMBlue, static_cast<int16_t>((colour >> 16) & 0xFF), 1);
  if (changed != 0) MarkChanged();
}

// Neither logged nor marking the record changed.
void GWatermarkAccessor::SetText(const RWWString& text) { ReplaceString(kWatermarkText, text); }

void GWatermarkAccessor::SetNameFromText() {
  GAttributeComposite* copy = WorkingCopy();
  if (copy == nullptr) return;
  RWWString text;
  GetText(&text);
  RWWString name;
  // An empty text gives an empty name.
  if (!text.IsEmpty()) {
    RWWString selected;
    GetSelectedName(&selected);
    // A changed stored record keeps its selected name while its text still equals the stored text.
    GAttributeComposite* stored = state_->editState == kStoredChanged ? FindByWideName(selected) : nullptr;
    if (stored != nullptr && SameUIText(WideMember(stored, kWatermarkText), text)) {
      name = selected;
    } else {
      name = text;
      const RWWString separator = LoadedString(kNumberSeparatorText);
      // A taken name gets the separator and a counter starting at 2. For example, with "Draft" and
      // "Draft #2" both taken, the name becomes "Draft #3" under the fallback separator.
      for (int n = 2; FindByWideName(name) != nullptr; ++n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", n);
        name = text;
        name.AppendText(separator.Data());
        name.AppendText(RWWString(digits).Data());
      }
    }
  }
  LogWorkingMember(copy->FindById(kWatermarkName));
  ReplaceString(kWatermarkName, name);
}

void GWatermarkAccessor::MarkOwn() {
  // Only when the session's flag is set and a working copy exists.
  if (session_ == nullptr || session_->IsFlag8Set() == 0 || WorkingCopy() == nullptr) return;
  GAttributeComposite* copy = WorkingCopy();
  const GValueAttribute own(kOwnRecord, &kWatermarkOrigin);
  if (copy->FindById(kWatermarkOrigin) != nullptr)
    copy->ReplaceChildById(kWatermarkOrigin, &own);
  else
    copy->AddChild(new GValueAttribute(own));
}

// ---- The pool ----

void GWatermarkAccessor::Commit() {
  const int16_t state = state_->editState;
  // Nothing is written for the none selection or an unchanged stored record. The name must also be
  // nonempty.
  if (state == kNoneSelected || state == kStoredUnchanged) return;
  GAttributeComposite* pool = GetPool();
  RWWString name;
  GetName(&name);
  if (name.IsEmpty() || pool == nullptr || WorkingCopy() == nullptr) return;
  // The changed record's stored version is removed first. DeleteSelected then selects none, and
  // SelectByName below restores the name.
  if (state == kStoredChanged) DeleteSelected();
  // GetPool is null without a session, so session_ is set by this point.
  session_->LogChange(pool, std::unique_ptr<GChangePath>());
  pool->AddChild(state_->workingCopy.release());
  // The pool now owns the old copy. Editing continues on a fresh deep copy of the record just
  // appended as the last child.
  GAttribute* added = pool->ChildAt(static_cast<size_t>(pool->GetEntryCount() - 1));
  state_->workingCopy.reset(added != nullptr ? dynamic_cast<GAttributeComposite*>(added->DeepCopy()) : nullptr);
  SelectByName(name);
  state_->editState = kStoredUnchanged;
}

void GWatermarkAccessor::DeleteSelected() {
  const int16_t state = state_->editState;
  // Only stored records are removed from the pool, but in every state where the selected name is
  // not empty the selection becomes none.
  if (state == kStoredUnchanged || state == kStoredChanged) {
    RWWString selected;
    GetSelectedName(&selected);
    // An empty selected name returns before the selection is rewritten.
    if (selected.IsEmpty()) return;
    GAttributeComposite* pool = GetPool();
    if (GAttributeComposite* record = FindByWideName(selected)) {
      session_->LogChange(pool, std::unique_ptr<GChangePath>());
      delete pool->RemoveChild(record);
    }
  }
  SelectByName(RWWString());
}

GAttributeComposite* GWatermarkAccessor::FindByName(const RWCString& name) {
  GAttributeComposite* pool = GetPool();
  const int count = pool != nullptr ? pool->GetEntryCount() : 0;
  for (int i = 0; i < count; ++i) {
    auto* record = dynamic_cast<GAttributeComposite*>(pool->ChildAt(static_cast<size_t>(i)));
    GStringAttribute* recordName = StringMember(record, kWatermarkName);
    // An exact, length-checked comparison of the narrow names, unlike FindByWideName's SameUIText.
    if (recordName != nullptr && recordName->GetString().Length() == name.Length() &&
        recordName->GetString().Compare(name, 0) == 0)
      return record;
  }
  return nullptr;
}

void GWatermarkAccessor::StartWalk() { state_->walk = 0; }

int GWatermarkAccessor::NextListEntry(RWWString* name, int* flag) {
  GAttributeComposite* pool = GetPool();
  const size_t count = pool != nullptr ? static_cast<size_t>(pool->GetEntryCount()) : 0;
  // The walk position lives in the shared state, so StartWalk in any accessor of the session
  // restarts it. Children that are not composites are skipped.
  while (state_->walk < count) {
    auto* record = dynamic_cast<GAttributeComposite*>(pool->ChildAt(state_->walk++));
    if (record == nullptr) continue;
    *name = WideMember(record, kWatermarkName);
    GValueAttribute* origin = ValueMember(record, kWatermarkOrigin);
    *flag = origin != nullptr && origin->GetValue() == kOwnRecord ? 0 : 1;
    return 1;
  }
  return 0;
}

int GWatermarkAccessor::GetPoolCount() {
  GAttributeComposite* pool = GetPool();
  return pool != nullptr ? pool->GetEntryCount() : 0;
}

int GWatermarkAccessor::IsForeign() {
  // A selected record is foreign unless its origin is kOwnRecord.
  return WorkingValue(kWatermarkOrigin, 0) != kOwnRecord && state_->editState != kNoneSelected ? 1 : 0;
}

int GWatermarkAccessor::IsListFull() {
  int count = GetPoolCount();
  // A record still being created counts as taking a slot. For example, with a limit of 10, a pool
  // of 9 and a new record, the list is full.
  if (state_->editState == kNewRecord || state_->editState == kNewTyped) ++count;
  if (count < state_->limit) {
    // Also sets the New button's tip availability: 2 while there is room, otherwise 1 with the
    // full-list reason.
    SetUIValue(kNewTipAvailability, 2);
    return 0;
  }
  SetUIValue(kNewTipReason, kListFullText);
  SetUIValue(kNewTipAvailability, 1);
  return 1;
}

// ---- Job settings ----

void GWatermarkAccessor::SetEditable(int16_t flag) {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  // Written only when the job already has the member.
  if (settings.Contains(&kWatermarkEditable) != 0) settings.SetInt(&kWatermarkEditable, flag);
}

void GWatermarkAccessor::SetFirstPageByName(const RWWString& name) {
  GSettingsView job = JobView();
  // No watermark stores 2, the value GWMFirstPageWrapper writes when nothing is selected.
  if (name.IsEmpty() || SameUIText(name, LoadedString(kNoneText))) {
    job.SetInt(&kWMFirstPageOnly, 2);
    return;
  }
  int value = 0;
  // Choosing a watermark turns any value other than 1, such as 2, into 0. A missing member is left
  // alone.
  if (job.GetInt(&kWMFirstPageOnly, &value) != 0 && value != 1) job.SetInt(&kWMFirstPageOnly, 0);
}

// ---- Queries ----

int16_t GWatermarkAccessor::GetEditAvailability() { return ReadValue(&kEditAvailability); }

int16_t GWatermarkAccessor::GetDetailsAvailability() {
  const int16_t availability = GetEditAvailability();
  // An edit availability of 0 with nothing selected is reported as 1 for the details controls.
  return availability == 0 && GetState() == kNoneSelected ? 1 : availability;
}

int GWatermarkAccessor::HasChanged() {
  for (int32_t id : {kSelectedWatermark, kWatermarkName, kWMFont, kWMFontStyle, kWMIgnoredValue, kWMFontSize,
                     kWMFontEscapement, kWMCustomAngle, kWMShadeLevel, kWMRed, kWMGreen, kWMBlue}) {
    // A change in either the job's log or the UI-state log counts.
    if (Changed(id) != 0 || WorkingChanged(id) != 0) return 1;
  }
  return 0;
}

int GWatermarkAccessor::SelectionChanged() { return Changed(kSelectedWatermark); }
int GWatermarkAccessor::NameChanged() { return Changed(kWatermarkName) || WorkingChanged(kWatermarkName) ? 1 : 0; }
int GWatermarkAccessor::PoolChanged() { return Changed(kWatermarkPool); }

int GWatermarkAccessor::IsColorDevice() {
  int value = 0;
  // Only a model value of exactly 1 counts as a colour device.
  return session_ != nullptr && session_->GetModelView().GetInt(&kColorDevice, &value) != 0 && value == 1 ? 1 : 0;
}

int16_t GWatermarkAccessor::GetSizeMinimum() {
  int16_t value = 0;
  // 0 when the model has no range; GWMSizeWrapper then treats a maximum below 1 as no range.
  if (session_ != nullptr) session_->GetModelView().GetRangeMinimum(&kWMFontSizeRange, &value);
  return value;
}

int16_t GWatermarkAccessor::GetSizeMaximum() {
  int16_t value = 0;
  if (session_ != nullptr) session_->GetModelView().GetRangeMaximum(&kWMFontSizeRange, &value);
  return value;
}

int16_t GWatermarkAccessor::GetState() { return state_->editState; }

void GWatermarkAccessor::SetState(int16_t value) {
  // Values outside kNoneSelected to kStoredChanged are ignored.
  if (value >= kNoneSelected && value <= kStoredChanged) state_->editState = value;
}
