// The list-box handles on live list boxes: adding, selecting and deleting by
// exact text, whole texts of any length, the selection of a multiple-
// selection box read into the object, and indexes that do not exist.
#include "ui/framework/GListBox.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shared/ListControlFixture.h"
#include "w32test/Testing.h"

namespace listcontrols {
namespace {

using GListBoxTest = ListControlTest;

TEST_F(GListBoxTest, ItemsAreSelectedAndDeletedByExactText) {
  WithDialog([](HWND dialog) {
    GListBox list(dialog, kList);
    const std::u16string longName(2500, u'q');
    // Indexes follow insertion order, so the box appends rather than sorts.
    EXPECT_EQ(list.AddStringWithData(RWWString(u"Tray 1"), 257), 0);
    EXPECT_EQ(list.AddString(RWWString(u"tray 2")), 1);
    EXPECT_EQ(list.AddString(RWWString(longName.c_str())), 2);
    EXPECT_EQ(list.AddString(RWWString(u"Tray 2")), 3);

    // The match is exact and case-sensitive. "tray 2" at 1 is skipped and "Tray 2" at 3 is
    // selected, with 1 for found.
    EXPECT_EQ(list.SelectByText(RWWString(u"Tray 2")), 1);
    EXPECT_EQ(list.GetCurSel(), 3);
    // A prefix alone matches nothing: 0 is returned and the selection stays at 3.
    EXPECT_EQ(list.SelectByText(RWWString(u"Tray")), 0);
    EXPECT_EQ(list.GetCurSel(), 3);
    // The 2500-character name checks that GetSelectedText returns the whole text, however long.
    EXPECT_EQ(list.SelectByText(RWWString(longName.c_str())), 1);
    RWCString text;
    EXPECT_EQ(list.GetSelectedText(&text), 1);
    EXPECT_EQ(text.Length(), 2500u);

    // Deleting index 1 shifts the long name from 2 to 1, and the selection follows it.
    EXPECT_EQ(list.DeleteByText(RWWString(u"tray 2")), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurSel(), 1) << "the selection moves with its item";
    EXPECT_EQ(list.DeleteByText(RWWString(u"tray 2")), 0);

    // Indexes the box lacks.
    EXPECT_EQ(list.DeleteString(3), -1);
    EXPECT_EQ(list.DeleteString(-1), -1);
    // Indexes outside the box return -1.
    EXPECT_EQ(list.SetItemData(9, 1), -1);
    EXPECT_EQ(list.SetCurSel(9), -1);
    RWCString untouched("kept");
    // After the failed SetCurSel the box has no selection. GetSelectedText returns 0 and leaves
    // the string unchanged.
    EXPECT_EQ(list.GetSelectedText(&untouched), 0);
    EXPECT_EQ(untouched, "kept");
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
  });
  // The state recorded after the dialog closes shows ResetContent emptied the box.
  const w32test::ControlState shown = w32test::DialogRuns().back().controls.at(kList);
  EXPECT_TRUE(shown.items.empty());
}

TEST_F(GListBoxTest, TheSelectionOfAMultipleSelectionBoxIsReadIntoTheObject) {
  WithDialog([](HWND dialog) {
    GMultiSelectListBox multi(dialog, kMulti);
    for (const char16_t* name : {u"Arial", u"Courier", u"Garamond", u"Helvetica", u"Times"})
      multi.AddString(RWWString(name));
    EXPECT_EQ(multi.GetSelectedItems(), 0);
    EXPECT_EQ(multi.GetSelectedIndex(0), -1);

    // Selections made directly through LB_SETSEL reach the object only when GetSelectedItems reads
    // them. It stores them in ascending order, here 1, 3 and 4.
    for (int i : {1, 3, 4}) SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, TRUE, i);
    EXPECT_EQ(multi.GetSelectedItems(), 3);
    EXPECT_EQ(multi.GetSelectedIndex(0), 1);
    EXPECT_EQ(multi.GetSelectedIndex(2), 4);
    EXPECT_EQ(multi.GetSelectedIndex(3), -1);
    EXPECT_EQ(multi.GetSelectedIndex(-1), -1);
    RWWString text;
    // Selected entry 1 is index 3, "Helvetica". Index 5 is past the last item and returns 0.
    EXPECT_EQ(multi.GetItemText(multi.GetSelectedIndex(1), &text), 1);
    EXPECT_EQ(std::u16string(text.Data(), text.Length()), u"Helvetica");
    EXPECT_EQ(multi.GetItemText(5, &text), 0);

    // Fewer selected: the array follows the count.
    SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, FALSE, 1);
    SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, FALSE, 4);
    // Re-reading after two deselections shrinks the stored list to the single index 3.
    EXPECT_EQ(multi.GetSelectedItems(), 1);
    EXPECT_EQ(multi.GetSelectedIndex(0), 3);
    EXPECT_EQ(multi.GetSelectedIndex(1), -1);

    // A single-selection box has no selection list.
    GMultiSelectListBox single(dialog, kList);
    single.AddString(RWWString(u"One"));
    single.SetCurSel(0);
    // A single-selection box reports 0 selected items even while it has a current selection.
    EXPECT_EQ(single.GetSelectedItems(), 0);
  });
}

}  // namespace
}  // namespace listcontrols
