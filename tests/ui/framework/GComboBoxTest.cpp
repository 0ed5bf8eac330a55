// The combo-box handle on a live combo box: items with data, selection by
// data and by exact text, whole texts of any length, the edit field, the
// drop-down width, and indexes or controls that do not exist.
#include "ui/framework/GComboBox.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shared/ListControlFixture.h"
#include "win32/Window.h"
#include "w32test/Testing.h"

namespace listcontrols {
namespace {

using GComboBoxTest = ListControlTest;

TEST_F(GComboBoxTest, ItemsWithDataAreSelectedByData) {
  WithDialog([](HWND dialog) {
    GComboBox combo;
    combo.Attach(dialog, kCombo);
    // Each add answers the new item's index: 0, 1 and 2 in the order added.
    EXPECT_EQ(combo.AddStringWithData(RWWString(u"Letter"), 1), 0);
    EXPECT_EQ(combo.AddStringWithData(RWWString(u"Legal"), 5), 1);
    EXPECT_EQ(combo.AddStringWithData(RWWString(u"A4"), 9), 2);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetSelectedItemData(), -1) << "nothing selected yet";

    // A match answers 1 and selects the matching item, and the edit field follows the selection.
    EXPECT_EQ(combo.SelectByItemData(5), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetSelectedItemData(), 5);
    RWCString edit;
    EXPECT_EQ(combo.GetEditText(&edit), 1);
    EXPECT_EQ(edit, "Legal") << "the edit field shows the selection";

    // Data no item has leaves the selection alone.
    EXPECT_EQ(combo.SelectByItemData(77), 0);
    EXPECT_EQ(combo.GetCurSel(), 1);

    // Indexes the box lacks.
    EXPECT_EQ(combo.GetItemData(3), -1);
    EXPECT_EQ(combo.GetItemData(-1), -1);
    EXPECT_EQ(combo.SetItemData(3, 4), -1);
    EXPECT_EQ(combo.SetItemData(-2, 4), -1);
    // An out-of-range index answers -1 and also removes the current selection.
    EXPECT_EQ(combo.SetCurSel(8), -1);
    EXPECT_EQ(combo.GetCurSel(), -1) << "an index out of range clears the selection";
    RWCString selected("unchanged");
    // With nothing selected, GetSelectedText answers 0 and leaves its output as it was.
    EXPECT_EQ(combo.GetSelectedText(&selected), 0);
    EXPECT_EQ(selected, "unchanged");

    // After ResetContent the box is empty. GetEditText then answers 0 and clears its output,
    // rather than leaving it unchanged.
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetEditText(&edit), 0);
    EXPECT_EQ(edit, "");
  });
}

TEST_F(GComboBoxTest, TextsAreMatchedExactlyAndReadWhole) {
  WithDialog([](HWND dialog) {
    GComboBox combo(dialog, kCombo);
    // Longer than any buffer a caller would guess.
    const std::u16string longName(3000, u'x');
    combo.AddString(RWWString(u"Letter"));
    combo.AddString(RWWString(u"letter"));
    combo.AddString(RWWString(longName.c_str()));
    combo.AddString(RWWString(u"Caf\u00E9"));

    // Only "letter" matches exactly; "Letter" differs in case.
    EXPECT_EQ(combo.SelectByText(RWCString("letter")), 1);
    EXPECT_EQ(combo.GetCurSel(), 1) << "case-sensitive";
    // A prefix is not a match. The call answers 0 and keeps the current selection.
    EXPECT_EQ(combo.SelectByText(RWCString("Lette")), 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Widened under the code page (1252): the narrow e-acute is U+00E9.
    EXPECT_EQ(combo.SelectByText(RWCString("Caf\xE9")), 1);
    EXPECT_EQ(combo.GetCurSel(), 3);
    RWCString narrow;
    EXPECT_EQ(combo.GetSelectedText(&narrow), 1);
    EXPECT_EQ(narrow, "Caf\xE9");

    // A 3000-character text is matched, selected, and read back at full length by both
    // GetSelectedText and GetEditText.
    EXPECT_EQ(combo.SelectByText(RWCString(std::string(3000, 'x').c_str())), 1);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetSelectedText(&narrow), 1);
    EXPECT_EQ(narrow.Length(), 3000u);
    RWCString edit;
    EXPECT_EQ(combo.GetEditText(&edit), 1);
    EXPECT_EQ(edit.Length(), 3000u);
  });
}

TEST_F(GComboBoxTest, EditTextIsSetOnlyWhenItDiffers) {
  WithDialog([](HWND dialog) {
    GComboBox combo(dialog, kCombo);
    // The limit of 31 is recorded on the control and checked after the dialog run.
    combo.LimitText(31);
    combo.SetEditText(RWWString(u"Custom"));
    // Counts the text writes made so far. Setting the same text again adds none, and a different
    // text adds exactly one.
    const size_t calls = w32test::SetWindowTextCalls().size();
    combo.SetEditText(RWWString(u"Custom"));
    EXPECT_EQ(w32test::SetWindowTextCalls().size(), calls);
    combo.SetEditText(RWWString(u"Custom 2"));
    EXPECT_EQ(w32test::SetWindowTextCalls().size(), calls + 1);
    RWCString edit;
    EXPECT_EQ(combo.GetEditText(&edit), 1);
    EXPECT_EQ(edit, "Custom 2");
  });
  EXPECT_EQ(w32test::DialogRuns().back().controls.at(kCombo).limit, 31);
}

TEST_F(GComboBoxTest, TheDropDownIsAsWideAsTheWidestItem) {
  WithDialog([](HWND dialog) {
    GComboBox combo(dialog, kCombo);
    combo.AddString(RWWString(u"A5"));
    combo.AddString(RWWString(u"Executive 7.25 x 10.5 in"));
    combo.AddString(RWWString(u"Letter"));
    // The widest item, "Executive 7.25 x 10.5 in", is 24 characters long, which gives the expected
    // width of 24 * 6.
    combo.FitDropDownWidth();
  });
  // Measured in the control's font: the dialog font, 11 units high, whose
  // characters the stand-in makes 6 units wide.
  EXPECT_EQ(w32test::DialogRuns().back().controls.at(kCombo).droppedWidth, 24 * 6);
}

TEST_F(GComboBoxTest, AMissingControlTakesNothingAndGivesNothing) {
  WithDialog([](HWND dialog) {
    // kAbsent names no control in the dialog. Adding answers -1, counts are 0, selections answer
    // 0, and GetEditText clears its output.
    GComboBox combo(dialog, kAbsent);
    EXPECT_EQ(combo.AddStringWithData(RWWString(u"Letter"), 1), -1);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.SelectByText(RWCString("Letter")), 0);
    EXPECT_EQ(combo.SelectByItemData(0), 0);
    combo.FitDropDownWidth();
    RWCString edit("x");
    EXPECT_EQ(combo.GetEditText(&edit), 0);
    EXPECT_EQ(edit, "");
    // A box that was never attached behaves like the missing control: adding answers -1 and item
    // data is -1.
    GComboBox unattached;
    EXPECT_EQ(unattached.AddString(RWWString(u"Letter")), -1);
    EXPECT_EQ(unattached.GetSelectedItemData(), -1);
  });
}

}  // namespace
}  // namespace listcontrols
