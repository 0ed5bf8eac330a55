/*
 * Drives the hard disk and job retention check boxes. Each click is written at once through the
 * accessor and followed by a forced redraw, so ReadControlIntoFeature has nothing to do. The
 * redraw derives the retention box from disk, memory, kEnoughMemory and whether retention needs
 * the disk, and may clear retention in the model.
 */
#include "ui/pages/GHardDiskWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GHardDiskAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GHardDiskWrapper::GHardDiskWrapper(GHardDiskAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

// With retention unavailable, row 1 is hidden. Needs-disk retention with memory under 32 and no
// disk is cleared and disabled. With the disk it is enabled and shows its value. Every other case
// is enabled and shows the stored value.
void GHardDiskWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Disk()->HasChanged() == 0) return;
  const bool disk = Disk()->GetValue() == 1;
  pages::SetBox(dialog_, GetControlId(0), disk);
  if (Disk()->GetRetentionAvailable() != 1) {
    ShowControl(1, 0);
    return;
  }
  ShowControl(1, 1);
  int16_t retention = Disk()->GetJobRetention();
  const bool enoughMemory = Disk()->GetMemory() >= kEnoughMemory;
  // Retention that needs the disk goes off without the disk or the memory
  // to stand in for it; retention that does not need it stays as set.
  const bool needsDisk = Disk()->GetNeedsDisk() != 0;
  if (needsDisk && !disk && !enoughMemory) {
    Disk()->SetJobRetention(0);
    retention = 0;
  }
  if (needsDisk && !enoughMemory) {
    EnableControl(1, disk ? 1 : 0);
    pages::SetBox(dialog_, GetControlId(1), retention != 0 && disk);
    return;
  }
  EnableControl(1, 1);
  pages::SetBox(dialog_, GetControlId(1), retention != 0);
}

int GHardDiskWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
  const int id = LOWORD(wParam);
  const bool needsDisk = Disk()->GetNeedsDisk() != 0;
  // Checking the disk turns retention on when auto retention is set. Retention that does not need
  // the disk keeps its checked box.
  if (id == GetControlId(0)) {
    const bool disk = pages::BoxChecked(dialog_, GetControlId(0));
    Disk()->SetValue(disk ? 1 : 0);
    if ((disk && Disk()->GetAutoJobRetention() != 0) || (!needsDisk && pages::BoxChecked(dialog_, GetControlId(1))))
      Disk()->SetJobRetention(1);
    SetControlFromFeature(1);
    return 1;
  }
  if (id != GetControlId(1)) return 0;
  const int16_t checked = pages::BoxChecked(dialog_, GetControlId(1)) ? 1 : 0;
  // A retention click is kept as checked when needs-disk retention has the disk or memory is at
  // least 32. Otherwise needs-disk retention is forced to 0. For example, needing the disk with no
  // disk and 16 memory stores 0.
  if ((needsDisk && Disk()->GetValue() == 1) || Disk()->GetMemory() >= kEnoughMemory)
    Disk()->SetJobRetention(checked);
  else
    Disk()->SetJobRetention(needsDisk ? 0 : checked);
  SetControlFromFeature(1);
  return 1;
}
