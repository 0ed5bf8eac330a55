/*
 * Keeps one DEVMODE take and one set of codec defaults per object, and hands either back only when
 * the source it is asked for matches the source it was kept with, field by field. A process-wide
 * revision counter is part of both sources. Each NotePrinterChanged call moves the counter on, so
 * every entry kept under the old revision, in any object, stops matching. Forms lists are compared
 * by their content, not by pointer.
 */
#include "winnt40/GNT40TakenDevMode.h"

#include <atomic>

#include "driver/GSpoolerFormServices.h"

namespace {

// Starts at 1. Reads use acquire and increments use acquire-release, so a thread that sees a new
// revision also sees the write made before it.
std::atomic<uint64_t> g_printerRevision{1};

}  // namespace

uint64_t GNT40TakenDevMode::PrinterRevision() { return g_printerRevision.load(std::memory_order_acquire); }

void GNT40TakenDevMode::NotePrinterChanged() { g_printerRevision.fetch_add(1, std::memory_order_acq_rel); }

// The same pointer, including two nulls, counts as equal. One null or a different count is
// unequal. Otherwise forms are compared pairwise in order, so the same forms listed in another
// order count as different.
bool GNT40TakenDevMode::SameForms(const GSpoolerFormList* a, const GSpoolerFormList* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->Count() != b->Count()) return false;
  for (size_t i = 0; i < a->Count(); ++i) {
    const GSpoolerFormList::Form& x = a->At(i);
    const GSpoolerFormList::Form& y = b->At(i);
    if (x.flags != y.flags || x.width != y.width || x.length != y.length || !(x.name == y.name)) return false;
  }
  return true;
}

const GNT40TakenDevMode::Taken* GNT40TakenDevMode::Find(const Source& source) const {
  // Clear leaves taken_.restored null, so a cleared object finds nothing even though taken_ still
  // exists.
  if (source_ == nullptr || taken_.restored == nullptr) return nullptr;
  const Source& kept = *source_;
  if (kept.revision != source.revision || kept.emf != source.emf || kept.appFlags != source.appFlags ||
      kept.colorCapability != source.colorCapability || kept.loaded != source.loaded ||
      !(kept.printer == source.printer) || !SameForms(kept.forms.get(), source.forms.get()))
    return nullptr;
  return &taken_;
}

// Replaces whatever was kept before; nothing is compared or checked here.
void GNT40TakenDevMode::Keep(Source source, Taken taken) {
  source_ = std::make_unique<Source>(std::move(source));
  taken_ = std::move(taken);
}

void GNT40TakenDevMode::Clear() {
  source_.reset();
  taken_ = Taken{};
}

std::shared_ptr<const GCompactSettingsCodec::Defaults> GNT40TakenDevMode::FindDefaults(
    const DefaultsSource& source) const {
  // The defaults are shared rather than copied; any difference in revision, default paper or forms
  // gives null.
  if (defaults_ == nullptr || defaultsSource_.revision != source.revision ||
      defaultsSource_.defaultPaper != source.defaultPaper ||
      !SameForms(defaultsSource_.forms.get(), source.forms.get()))
    return nullptr;
  return defaults_;
}

void GNT40TakenDevMode::KeepDefaults(DefaultsSource source,
                                     std::shared_ptr<const GCompactSettingsCodec::Defaults> defaults) {
  defaultsSource_ = std::move(source);
  defaults_ = std::move(defaults);
}
