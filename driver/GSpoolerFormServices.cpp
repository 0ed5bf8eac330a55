/*
 * Connects the driver's papers with the spooler's forms. GSpoolerFormList reads a printer's forms
 * through EnumFormsW, and GSpoolerFormServices answers paper questions from that list. A DMPAPER
 * number is a 1-based index into the list, a built-in form's paper id comes from the paper mapping
 * list, a user or printer form's id is derived from its index, and DMPAPER_USER stands for the
 * custom paper. The methods that read the list reach it through Forms(), which keeps one list per
 * printer handle while formHolds_ is above zero; adding or deleting a form drops that kept list.
 * Sizes are compared in micrometres within kSizeTolerance.
 */
#include "driver/GSpoolerFormServices.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "driver/GSettingValue.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperIds.h"
#include "model/GResourceMappingList.h"
#include "win32/DevMode.h"
#include "win32/Kernel.h"
#include "win32/Spooler.h"

using namespace GFeatureIds;

namespace {

// units * 25400 / resolution, rounded to the nearest; 0 for a resolution
// of 0 or less.
int32_t DotsToMicrometres(int32_t units, int32_t resolution) {
  // Rounds half away from zero: 5100 dots at 600 per inch give 129,540,000 / 600 = 215,900
  // micrometres.
  if (resolution <= 0) return 0;
  const int64_t product = static_cast<int64_t>(units) * 25400;
  const int64_t half = resolution / 2;
  return static_cast<int32_t>(product >= 0 ? (product + half) / resolution : (product - half) / resolution);
}

// A medium's size in micrometres, upright as the spooler's forms give it.
// The media of a turned page (90 or 270 degrees) hold their size across and
// down the turned sheet, so width and length are exchanged back for them.
void MediumSize(const GMedia& medium, int16_t x, int16_t y, int32_t orientation, int32_t* width, int32_t* length) {
  *width = DotsToMicrometres(medium.GetSize()->x, x);
  *length = DotsToMicrometres(medium.GetSize()->y, y);
  if (orientation == 90 || orientation == 270) std::swap(*width, *length);
}

// Both dimensions must lie within the tolerance, inclusive; the sizes are not also tried turned.
bool SameSize(int32_t w1, int32_t l1, int32_t w2, int32_t l2, int32_t tolerance) {
  return std::abs(w1 - w2) <= tolerance && std::abs(l1 - l2) <= tolerance;
}

// Orientation in degrees from the settings' Orientation: 0 for portrait
// (0 or 180), else 90.
int32_t FormOrientation(MPersistentObject* settings) {
  // Any value other than 0 or 180, 270 included, counts as landscape.
  const int32_t o = GSettingValue::GetOr(settings, kOrientation, 0);
  return (o == 0 || o == 180) ? 0 : 90;
}

void SettingsResolution(MPersistentObject* settings, int16_t* x, int16_t* y) {
  // The resolution is looked for in the resolution group first, then on the settings themselves; a
  // missing value gives 0, which callers treat as no resolution.
  MPersistentObject* scope = GSettingValue::Find(settings, GFeatureIds::kResolution);
  if (scope == nullptr) scope = settings;
  *x = static_cast<int16_t>(GSettingValue::GetOr(scope, GFeatureIds::kXResolution, 0));
  *y = static_cast<int16_t>(GSettingValue::GetOr(scope, GFeatureIds::kYResolution, 0));
}

// The imageable area is the whole sheet. pName points into name, so name must outlive every use of
// the record.
FORM_INFO_1W FormRecord(const RWWString& name, DWORD flags, uint32_t width, uint32_t length) {
  FORM_INFO_1W form{};
  form.Flags = flags;
  form.pName = const_cast<LPWSTR>(name.Data());
  form.Size.cx = static_cast<LONG>(width);
  form.Size.cy = static_cast<LONG>(length);
  form.ImageableArea.left = 0;
  form.ImageableArea.top = 0;
  form.ImageableArea.right = static_cast<LONG>(width);
  form.ImageableArea.bottom = static_cast<LONG>(length);
  return form;
}

struct MediaSearch {
  int32_t width;
  int32_t length;
  int16_t x;
  int16_t y;
  int32_t orientation;
  GMedia* found;
};

// This is an enumeration callback. It returns 1 to go on, or returns 0 with *found set, stopping
// at the first medium whose size, at the search's resolution and orientation, is within the
// tolerance of the form's size.
int MatchMediumSize(GMedia* medium, GResourceMapping* /*mapping*/, int /*index*/, void* context, int* found) {
  auto* search = static_cast<MediaSearch*>(context);
  int32_t width = 0;
  int32_t length = 0;
  MediumSize(*medium, search->x, search->y, search->orientation, &width, &length);
  if (!SameSize(width, length, search->width, search->length, GSpoolerFormServices::kSizeTolerance)) return 1;
  search->found = medium;
  *found = 1;
  return 0;
}

}  // namespace

GSpoolerFormList::GSpoolerFormList(HANDLE printer) {
  DWORD needed = 0;
  DWORD returned = 0;
  // The first call only asks for the size needed; a failure for any reason other than a short
  // buffer gives an empty list.
  if (!EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned)) return;
  // The count is bounded by the number of records the returned bytes can hold.
  TakeRecords(buffer.data(), std::min<size_t>(returned, needed / sizeof(FORM_INFO_1W)));
}

// Names are copied into owned strings, so the list does not depend on the buffer it was read from.
void GSpoolerFormList::TakeRecords(const BYTE* bytes, size_t count) {
  const auto* records = reinterpret_cast<const FORM_INFO_1W*>(bytes);
  forms_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Form form;
    form.flags = records[i].Flags;
    if (records[i].pName != nullptr) form.name = RWWString(records[i].pName);
    form.width = records[i].Size.cx;
    form.length = records[i].Size.cy;
    forms_.push_back(form);
  }
}

std::shared_ptr<const GSpoolerFormList> GSpoolerFormList::Read(HANDLE printer) {
  // The answer is read into a room this thread keeps, so that the same
  // answer comes back at the same address with the same name pointers; the
  // bytes of the last answer are kept beside the list made from them.
  // The thread's kept room goes before the process's exit handlers run; a
  // read made by them (a driver object let go at exit) reads the forms
  // afresh.
  thread_local bool keptGone = false;
  struct Kept {
    std::vector<BYTE> room;
    std::vector<BYTE> answer;
    DWORD returned = 0;
    std::shared_ptr<const GSpoolerFormList> list;
    bool* gone;
    ~Kept() { *gone = true; }
  };
  // Once this thread's kept room has been destroyed, each read builds a new, unshared list through
  // the constructor.
  if (keptGone) return std::make_shared<const GSpoolerFormList>(printer);
  thread_local Kept kept{{}, {}, 0, nullptr, &keptGone};
  // The first try uses 4096 bytes; a larger answer grows the room once to the size asked for, and
  // the forms are read again.
  if (kept.room.empty()) kept.room.resize(4096);
  DWORD needed = 0;
  DWORD returned = 0;
  if (!EnumFormsW(printer, 1, kept.room.data(), static_cast<DWORD>(kept.room.size()), &needed, &returned)) {
    // A failed enumeration gives no forms.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::shared_ptr<GSpoolerFormList>(new GSpoolerFormList);
    kept.room.resize(needed);
    if (!EnumFormsW(printer, 1, kept.room.data(), needed, &needed, &returned))
      return std::shared_ptr<GSpoolerFormList>(new GSpoolerFormList);
  }
  // Only bytes that lie within the room are compared and kept.
  if (needed > kept.room.size()) needed = static_cast<DWORD>(kept.room.size());
  const size_t count = std::min<size_t>(returned, needed / sizeof(FORM_INFO_1W));
  // The same bytes say the same forms only when every name lies within
  // them: a name kept elsewhere could have changed behind the same pointer.
  const BYTE* begin = kept.room.data();
  const BYTE* end = begin + needed;
  bool namesWithin = true;
  const auto* records = reinterpret_cast<const FORM_INFO_1W*>(begin);
  for (size_t i = 0; i < count && namesWithin; ++i) {
    const auto* name = reinterpret_cast<const BYTE*>(records[i].pName);
    namesWithin = name == nullptr || (name >= begin && name < end);
  }
  // The kept list is returned only when the count matches and the bytes are identical, so repeated
  // calls get the same list object.
  if (namesWithin && kept.list != nullptr && returned == kept.returned && kept.answer.size() == needed &&
      std::memcmp(kept.answer.data(), begin, needed) == 0)
    return kept.list;
  std::shared_ptr<GSpoolerFormList> list(new GSpoolerFormList);
  list->TakeRecords(begin, count);
  // The old list is let go before deciding what to keep. An answer with names outside the room is
  // never kept, so the next read rebuilds the list.
  kept.list.reset();
  if (namesWithin) {
    kept.answer.assign(begin, end);
    kept.returned = returned;
    kept.list = list;
  }
  return list;
}

std::shared_ptr<const GSpoolerFormList> GSpoolerFormServices::Forms() {
  HANDLE printer = GetPrinterHandle();
  // A held list serves only the printer handle it was read for; another handle reads afresh and,
  // while holds last, replaces the held list.
  if (formHolds_ > 0 && heldForms_ != nullptr && heldPrinter_ == printer) return heldForms_;
  std::shared_ptr<const GSpoolerFormList> forms = GSpoolerFormList::Read(printer);
  if (formHolds_ > 0) {
    heldForms_ = forms;
    heldPrinter_ = printer;
  }
  return forms;
}

GSpoolerFormServices::GSpoolerFormServices() = default;
GSpoolerFormServices::~GSpoolerFormServices() = default;

void GSpoolerFormServices::DevModeGeometry(int32_t* orientation, int16_t* x, int16_t* y) {
  MPersistentObject* settings = GetDevModeSettings();
  *orientation = FormOrientation(settings);
  SettingsResolution(settings, x, y);
}

int GSpoolerFormServices::FormFitsCustomLimits(const GSpoolerFormList::Form& form, int16_t x, int16_t y,
                                               int32_t orientation, int check) {
  // A check of 0 skips the test, and so do a missing media pool and a resolution of 0 or less.
  if (check == 0) return 1;
  GMediaPool* pool = GetMediaPool();
  if (pool == nullptr || x <= 0 || y <= 0) return 1;
  GMedia* smallest = pool->FindMedia(GPaperIds::kSmallestPrintablePaper, orientation, static_cast<uint16_t>(x),
                                     static_cast<uint16_t>(y));
  GMedia* largest = pool->FindMedia(GPaperIds::kLargestPrintablePaper, orientation, static_cast<uint16_t>(x),
                                    static_cast<uint16_t>(y));
  // A device without custom-size limits takes any form.
  if (smallest == nullptr || largest == nullptr) return 1;
  int32_t minWidth = 0;
  int32_t minLength = 0;
  int32_t maxWidth = 0;
  int32_t maxLength = 0;
  MediumSize(*smallest, x, y, orientation, &minWidth, &minLength);
  MediumSize(*largest, x, y, orientation, &maxWidth, &maxLength);
  // Bounds are inclusive and in micrometres, with the limit media measured at the given resolution
  // and orientation. For example, a 215,900 by 279,400 form fits limits running from 76,200 by
  // 127,000 up to 297,000 by 431,800.
  return (maxWidth >= form.width && maxLength >= form.length && form.width >= minWidth &&
          form.length >= minLength)
             ? 1
             : 0;
}

int GSpoolerFormServices::IsPaperSupported(const GPaperRequest* request) {
  // spoolerPaper is 1-based, so 1 is the first form, and a number past the list's count is
  // refused.
  if (request == nullptr || request->spoolerPaper <= 0) return 0;
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  const size_t index = static_cast<size_t>(request->spoolerPaper);
  if (index > forms.Count()) return 0;
  // A built-in form the printer has no paper for is not offered (the paper
  // list leaves it out), so a job cannot ask for it either.
  if (forms.IsBuiltin(index - 1)) {
    GResourceMappingList* mappings = GetPaperMappings();
    if (mappings == nullptr || mappings->FindBySystemCode(request->spoolerPaper) == nullptr) return 0;
  }
  return FormFitsCustomLimits(forms.At(index - 1), request->resolution[0], request->resolution[1],
                              request->orientation, request->customLimits);
}

// User and printer forms map to kFormPaperBase + spoolerPaper, so form 120 becomes kFormPaperBase
// + 120. Built-in forms need a paper mapping and fail without one.
int GSpoolerFormServices::DmPaperToPaperId(int16_t spoolerPaper, int16_t* paperId) {
  if (spoolerPaper == DMPAPER_USER) {
    *paperId = kCustomPaperId;
    return 1;
  }
  if (spoolerPaper < 1) return 0;
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  const size_t n = static_cast<size_t>(spoolerPaper);
  if (n > forms.Count()) return 0;
  if (!forms.IsBuiltin(n - 1)) {
    *paperId = static_cast<int16_t>(kFormPaperBase + spoolerPaper);
    return 1;
  }
  GResourceMappingList* mappings = GetPaperMappings();
  GResourceMapping* mapping = mappings != nullptr ? mappings->FindBySystemCode(spoolerPaper) : nullptr;
  if (mapping == nullptr) return 0;
  *paperId = mapping->GetDeviceCode();
  return 1;
}

int GSpoolerFormServices::PaperIdToDmPaper(int16_t paperId, int16_t* spoolerPaper) {
  return PaperIdToSpoolerPaper(paperId, RWWString(), spoolerPaper);
}

GMedia* GSpoolerFormServices::DevModeMedium(int16_t paperId) {
  GMediaPool* pool = GetMediaPool();
  int32_t orientation = 0;
  int16_t x = 0;
  int16_t y = 0;
  DevModeGeometry(&orientation, &x, &y);
  if (pool == nullptr || x <= 0 || y <= 0) return nullptr;
  return pool->FindMedia(paperId, orientation, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

int GSpoolerFormServices::PaperIdToSpoolerPaper(int16_t paperId, const RWWString& displayName,
                                                int16_t* spoolerPaper) {
  if (paperId == kCustomPaperId) {
    *spoolerPaper = DMPAPER_USER;
    return 1;
  }
  // Ids above kCustomPaperId are taken as kFormPaperBase plus a form number, which reverses the
  // mapping in DmPaperToPaperId.
  if (paperId > kCustomPaperId) {
    *spoolerPaper = static_cast<int16_t>(paperId - kFormPaperBase);
    return 1;
  }
  // A mapping whose system code is 0 falls through to the size search below.
  GResourceMappingList* mappings = GetPaperMappings();
  GResourceMapping* mapping = mappings != nullptr ? mappings->FindByDeviceCode(paperId) : nullptr;
  if (mapping != nullptr && mapping->GetSystemCode() != 0) {
    *spoolerPaper = mapping->GetSystemCode();
    return 1;
  }
  // A device paper without a DMPAPER number: the first user or printer form
  // of the same size (or of the paper's name, when one is given).
  GMedia* medium = DevModeMedium(paperId);
  if (medium == nullptr) return 0;
  int16_t x = 0;
  int16_t y = 0;
  int32_t orientation = 0;
  DevModeGeometry(&orientation, &x, &y);
  int32_t width = 0;
  int32_t length = 0;
  // The medium's own orientation is used, so the size compared is upright like the forms' sizes.
  MediumSize(*medium, x, y, medium->GetOrientation(), &width, &length);
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  // Only non-built-in forms are searched. The first one within tolerance, or with the same name
  // when a name is given, wins, and its 1-based position is returned.
  for (size_t i = 0; i < forms.Count(); ++i) {
    if (forms.IsBuiltin(i)) continue;
    if (SameSize(forms.At(i).width, forms.At(i).length, width, length, kSizeTolerance) ||
        (!displayName.IsEmpty() && forms.At(i).name == displayName)) {
      *spoolerPaper = static_cast<int16_t>(i + 1);
      return 1;
    }
  }
  return 0;
}

int16_t GSpoolerFormServices::SpoolerPaperForFormName(const RWWString& formName) {
  if (formName.IsEmpty()) return 0;
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  // An exact name anywhere in the list wins over a form found only by the second comparison; an
  // empty name or no match gives 0.
  for (size_t i = 0; i < forms.Count(); ++i)
    if (forms.At(i).name == formName) return static_cast<int16_t>(i + 1);
  for (size_t i = 0; i < forms.Count(); ++i)
    if (forms.At(i).name.Compare(formName, 1) == 0) return static_cast<int16_t>(i + 1);
  return 0;
}

int GSpoolerFormServices::MatchPaperByName(int16_t /*paperId*/, int16_t* /*spoolerPaper*/) { return 0; }

// Returns 1 when a form is added or updated, and 0 otherwise. An existing form of the same name is
// updated, keeping its flags, only when update is 1 and the form is not built-in; otherwise
// nothing changes and 0 is returned. AddFormW is reached only when the GetFormW lookup fails or
// finds nothing.
int GSpoolerFormServices::AddFormForMedium(HANDLE printer, GCustomMediaSize* medium, DWORD flags, int update) {
  if (medium == nullptr) return 0;
  heldForms_.reset();  // the forms change
  const RWWString name(medium->GetName());
  GCustomMediaSize::Pair size;
  medium->GetSizeInUnit(size, GCustomMediaSize::kMicrometre);
  FORM_INFO_1W form = FormRecord(name, flags, size.width, size.height);
  DWORD needed = 0;
  GetFormW(printer, name.Data(), 1, nullptr, 0, &needed);
  if (needed != 0) {
    std::vector<BYTE> buffer(needed);
    if (GetFormW(printer, name.Data(), 1, buffer.data(), needed, &needed)) {
      const auto* existing = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
      if (update == 1 && existing->Flags != FORM_BUILTIN) {
        form.Flags = existing->Flags;
        return SetFormW(printer, name.Data(), 1, reinterpret_cast<LPBYTE>(&form)) ? 1 : 0;
      }
      return 0;
    }
  }
  return AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)) ? 1 : 0;
}

int GSpoolerFormServices::AddCustomForm(GCustomMediaSize* medium, GAttributeComposite* list, int /*ignored*/) {
  const int added = AddFormForMedium(GetPrinterHandle(), medium, FORM_USER, 1);
  if (added != 1) return added;
  const RWWString name(medium->GetName());
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  size_t match = 0;  // 1-based; 0 none
  // The list is searched from the end, so the last form with this name gives the medium's paper
  // id: kFormPaperBase plus its 1-based position.
  for (size_t i = forms.Count(); i > 0; --i) {
    if (forms.At(i - 1).name == name) {
      match = i;
      break;
    }
  }
  if (match == 0) return 1;
  medium->SetPaperId(static_cast<int16_t>(kFormPaperBase + static_cast<int16_t>(match)));
  // When the match is past the first form, another list entry of the same name is removed and
  // deleted, and the medium itself is added to the list.
  if (match > 1 && list != nullptr) {
    for (size_t i = 0; i < static_cast<size_t>(list->GetEntryCount()); ++i) {
      auto* entry = dynamic_cast<GCustomMediaSize*>(list->ChildAt(i));
      if (entry != nullptr && entry != medium && entry->GetName() == medium->GetName()) {
        delete list->RemoveChild(entry);
        break;
      }
    }
    list->AddChild(medium);
  }
  return 1;
}

int GSpoolerFormServices::DeleteCustomForm(GCustomMediaSize* medium, GAttributeComposite* list,
                                           int /*ignored*/) {
  // After a successful delete the list is rebuilt from the stored document settings; a failed
  // delete leaves the list as it was.
  if (medium == nullptr) return 0;
  const RWWString name(medium->GetName());
  heldForms_.reset();  // the forms change
  if (!DeleteFormW(GetPrinterHandle(), name.Data())) return 0;
  FillCustomMediaList(list, StoredDocumentSettings());
  return 1;
}

int GSpoolerFormServices::RebuildCustomMediaList(GAttributeComposite* settings) {
  return FillCustomMediaList(dynamic_cast<GAttributeComposite*>(GSettingValue::Find(settings, kCustomPaperList)),
                             settings);
}

int GSpoolerFormServices::FillCustomMediaList(GAttributeComposite* list, GAttributeComposite* settings) {
  if (list == nullptr) return 0;
  list->RemoveAllChildren();
  int32_t width = 0;
  int32_t length = 0;
  const int32_t entryId = 0;
  // The current custom size comes first, when both its dimensions are set. Stored values are
  // multiplied by 100 into micrometres, so 2159 gives 215,900.
  if (GSettingValue::Get(settings, kCustomPaperWidth, &width) &&
      GSettingValue::Get(settings, kCustomPaperLength, &length))
    list->AddChild(new GCustomMediaSize(kCustomPaperId, RWCString(), GCustomMediaSize::kMicrometre,
                                        static_cast<uint32_t>(width) * 100, static_cast<uint32_t>(length) * 100,
                                        &entryId));
  int16_t x = 0;
  int16_t y = 0;
  SettingsResolution(settings, &x, &y);
  const int32_t orientation = GSettingValue::GetOr(settings, kOrientation, 0);
  // Limits are not checked when the configuration lets jobs scale from large paper.
  const int checkLimits = GSettingValue::GetOr(GetPrinterConfiguration(), kScaleFromLargePaper, 0) != 0 ? 0 : 1;
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  int added = 0;
  for (size_t i = 0; i < forms.Count(); ++i) {
    const GSpoolerFormList::Form& form = forms.At(i);
    // Built-in forms and forms outside the limits are left out. Each other form i gets paper id
    // kCustomPaperId + i (0-based), with its shorter side as width and its longer side as length.
    // The return value counts these forms only, not the custom-size entry.
    if (forms.IsBuiltin(i) || FormFitsCustomLimits(form, x, y, orientation, checkLimits) == 0) continue;
    list->AddChild(new GCustomMediaSize(static_cast<int16_t>(kCustomPaperId + static_cast<int16_t>(i)),
                                        form.name.NarrowAscii(), GCustomMediaSize::kMicrometre,
                                        static_cast<uint32_t>(std::min(form.width, form.length)),
                                        static_cast<uint32_t>(std::max(form.width, form.length)), &entryId));
    ++added;
  }
  return added;
}

int GSpoolerFormServices::IsPaperOffered(const GSpoolerFormList& forms, size_t index, int16_t x, int16_t y,
                                         int32_t orientation, int checkLimits) {
  // index is 0-based here, unlike the spooler's paper numbers, so a built-in form is looked up by
  // index + 1.
  if (index >= forms.Count()) return 0;
  // While papers are assigned to trays, only those (as the installable
  // options last applied have them, as the check of a job's paper does).
  if (FormFitsCustomLimits(forms.At(index), x, y, orientation, checkLimits) == 0) return 0;
  if (forms.IsBuiltin(index)) {
    GResourceMappingList* mappings = GetPaperMappings();
    GResourceMapping* mapping =
        mappings != nullptr ? mappings->FindBySystemCode(static_cast<int16_t>(index + 1)) : nullptr;
    if (mapping == nullptr) return 0;
    return IsPaperAssigned(mapping->GetDeviceCode()) ? 1 : 0;
  }
  return IsPaperAssigned(static_cast<int16_t>(kCustomPaperId + static_cast<int16_t>(index))) ? 1 : 0;
}

int GSpoolerFormServices::EnumeratePapers(GPaperNameCallback callback, void* userData, int checkLimits,
                                          GAttributeComposite* settings, bool filtered) {
  int16_t x = 0;
  int16_t y = 0;
  SettingsResolution(settings, &x, &y);
  const int32_t orientation = GSettingValue::GetOr(settings, kOrientation, 0);
  GFormToTrayDatabase* database = nullptr;
  if (filtered) {
    database = dynamic_cast<GFormToTrayDatabase*>(
        GSettingValue::Find(GSettingValue::Find(settings, kInstallableOptions), kFormToTrayDatabase));
    // The form-to-tray database filters only when it has assignments; without any, every paper
    // passes.
    if (database != nullptr && database->HasAssignments() == 0) database = nullptr;
  }
  GResourceMappingList* mappings = GetPaperMappings();
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  int reported = 0;
  for (size_t i = 0; i < forms.Count(); ++i) {
    if (FormFitsCustomLimits(forms.At(i), x, y, orientation, checkLimits) == 0) continue;
    int16_t paperId = 0;
    if (forms.IsBuiltin(i)) {
      GResourceMapping* mapping =
          mappings != nullptr ? mappings->FindBySystemCode(static_cast<int16_t>(i + 1)) : nullptr;
      if (mapping == nullptr) continue;
      paperId = mapping->GetDeviceCode();
    } else {
      paperId = static_cast<int16_t>(kCustomPaperId + static_cast<int16_t>(i));
    }
    if (database != nullptr && database->IsPaperSizeAssigned(paperId) == 0) continue;
    ++reported;
    // reported is the running 1-based number of the paper passed to the callback. A return other
    // than 1, or no callback at all, stops after that paper, and the count returned includes it.
    if (callback == nullptr || callback(reported, paperId, forms.At(i).name, userData) != 1) break;
  }
  return reported;
}

int GSpoolerFormServices::EnumeratePaperNames(void* callback, void* userData, int checkLimits,
                                              GAttributeComposite* settings) {
  // This walk respects tray assignments, while EnumerateAllPaperNames reports every paper that
  // lies within the limits.
  return EnumeratePapers(reinterpret_cast<GPaperNameCallback>(callback), userData, checkLimits, settings, true);
}

int GSpoolerFormServices::EnumerateAllPaperNames(void* callback, void* userData, int checkLimits,
                                                 GAttributeComposite* settings) {
  return EnumeratePapers(reinterpret_cast<GPaperNameCallback>(callback), userData, checkLimits, settings, false);
}

int GSpoolerFormServices::EnumerateBuiltinForms(void* callback, void* userData) {
  auto function = reinterpret_cast<GBuiltinFormCallback>(callback);
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  int result = 1;
  // Returns 1 when no built-in form is reported or there is no callback; otherwise it returns the
  // last result, stopping at the first 0.
  for (size_t i = 0; i < forms.Count() && function != nullptr; ++i) {
    if (!forms.IsBuiltin(i)) continue;
    result = function(forms.At(i).name, userData);
    if (result == 0) break;
  }
  return result;
}

int GSpoolerFormServices::IsBuiltinForm(GCustomMediaSize* medium) {
  if (medium == nullptr) return 0;
  const RWWString name(medium->GetName());
  DWORD needed = 0;
  // Asks the spooler by name rather than using the kept list; an unknown name gives 0.
  GetFormW(GetPrinterHandle(), name.Data(), 1, nullptr, 0, &needed);
  if (needed == 0) return 0;
  std::vector<BYTE> buffer(needed);
  if (!GetFormW(GetPrinterHandle(), name.Data(), 1, buffer.data(), needed, &needed)) return 0;
  return reinterpret_cast<const FORM_INFO_1W*>(buffer.data())->Flags == FORM_BUILTIN ? 1 : 0;
}

GMedia* GSpoolerFormServices::MediaForSpoolerPaper(int16_t spoolerPaper, int16_t x, int16_t y, int32_t orientation) {
  const std::shared_ptr<const GSpoolerFormList> formList = Forms();
  const GSpoolerFormList& forms = *formList;
  // spoolerPaper is 1-based; any number outside the list gives null.
  if (spoolerPaper < 1 || static_cast<size_t>(spoolerPaper) > forms.Count()) return nullptr;
  const GSpoolerFormList::Form& form = forms.At(static_cast<size_t>(spoolerPaper) - 1);
  MediaSearch search{form.width, form.length, x, y, orientation, nullptr};
  const int16_t resolution[2] = {x, y};
  int counter = 0;
  // Looks among the device's media for one that matches the form's size. A match is cloned, and
  // the callers here hold the result in a unique_ptr.
  EnumerateMedia(&MatchMediumSize, &search, orientation, resolution, 0, 0, &counter);
  GMedia* result = nullptr;
  if (search.found != nullptr) {
    result = search.found->Clone();
  } else {
    const int32_t id = 0;
    GCustomMediaSize size(kCustomPaperId, form.name.NarrowAscii(), GCustomMediaSize::kMicrometre,
                          static_cast<uint32_t>(std::min(form.width, form.length)),
                          static_cast<uint32_t>(std::max(form.width, form.length)), &id);
    // Building a medium for the form's custom size needs a resolution above 0.
    if (x <= 0 || y <= 0) return nullptr;
    result = CreateMediaForCustomSize(size, GetPrinterConfiguration(), static_cast<uint16_t>(x),
                                      static_cast<uint16_t>(y), orientation);
  }
  // A medium that comes back as the custom paper is given the form's own id, kFormPaperBase +
  // spoolerPaper, except for DMPAPER_USER.
  if (result != nullptr && result->GetPaperId() == kCustomPaperId && spoolerPaper != DMPAPER_USER)
    result->SetPaperId(static_cast<int16_t>(kFormPaperBase + spoolerPaper));
  return result;
}

int16_t GSpoolerFormServices::ResolvePaperId(GAttributeComposite* settings, int16_t paperId) {
  int16_t spoolerPaper = 0;
  // A paper id that maps to no form is returned unchanged. So is the given id when no medium
  // matches, or when the medium's id is 4000 or above.
  if (PaperIdToDmPaper(paperId, &spoolerPaper) == 0) return paperId;
  int16_t x = 0;
  int16_t y = 0;
  SettingsResolution(settings, &x, &y);
  std::unique_ptr<GMedia> medium(MediaForSpoolerPaper(spoolerPaper, x, y, FormOrientation(settings)));
  if (medium != nullptr && medium->GetPaperId() < 4000) return medium->GetPaperId();
  return paperId;
}

int GSpoolerFormServices::CheckPaperId(GAttributeComposite* ignored, int16_t paperId, int32_t orientation,
                                       int16_t xResolution, int16_t yResolution) {
  int16_t spoolerPaper = 0;
  // The custom size has no form of its own to stand for it (256 is not an
  // index of the form list): it is checked as the custom paper it is.
  if (PaperIdToDmPaper(paperId, &spoolerPaper) == 0 || spoolerPaper == DMPAPER_USER)
    return GDriverInstance::CheckPaperId(ignored, paperId, orientation, xResolution, yResolution);
  // A form with no matching medium fails the check; otherwise the medium's paper id is checked in
  // place of the given one.
  std::unique_ptr<GMedia> medium(MediaForSpoolerPaper(spoolerPaper, xResolution, yResolution, orientation));
  if (medium == nullptr) return 0;
  return GDriverInstance::CheckPaperId(ignored, medium->GetPaperId(), orientation, xResolution, yResolution);
}
