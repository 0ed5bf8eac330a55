// The dialog templates as a user reads them: every label a control needs is
// there with its text, and every text fits its control at the size the
// dialogs are drawn (DejaVu Sans, 12 pixels, through FreeType), so that no
// label is cut.
#include "resources/DialogTemplates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/shared/TextMeasure.h"

namespace {

const IMAGE_RESOURCE_DIALOG* Find(UINT dialog) {
  size_t count = 0;
  const IMAGE_RESOURCE_DIALOG* dialogs = DialogTemplateEntries(&count);
  for (size_t i = 0; i < count; ++i)
    if (dialogs[i].id == dialog) return &dialogs[i];
  return nullptr;
}

const IMAGE_RESOURCE_CONTROL* FindControl(const IMAGE_RESOURCE_DIALOG& dialog, UINT id) {
  for (DWORD i = 0; i < dialog.controlCount; ++i)
    if (static_cast<UINT>(dialog.controls[i].id) == id) return &dialog.controls[i];
  return nullptr;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The labels the pages' controls carry.
TEST(DialogTemplatesTest, ControlsCarryTheirLabels) {
  struct Case {
    UINT dialog;
    UINT control;
    const char16_t* text;
  };
  const Case cases[] = {
      {2000, 2017, u"Type &is:"},
      {2000, 2019, u"&Source is:"},
      {3000, 3035, u"S&paretone (Save Toner)"},
      {7000, 7020, u"Paper Handling Options"},
      {7000, 7036, u"Ope&ration Mode:"},
      {9000, 9020, u"Rendering Mode:"},
      {9000, 9021, u"Automat&ic"},
      {9000, 9022, u"&Send Graphics as Vector"},
      {9000, 9023, u"S&end Graphics as Raster"},
      {9000, 9024, u"Se&nd Page as Raster"},
      {9000, 9025, u"Complex Graphics:"},
      {9000, 9005, u"&Use QV Kiv"},
      {9000, 9006, u"Use &More Memory"},
      {9000, 9037, u"Halftone:"},
      {9000, 9035, u"Use Printer Settings"},
      {9000, 9036, u"Custom Settings:"},
      {9000, 9033, u"Frequency:"},
      {9000, 9034, u"Ang&le:"},
      {9000, 9030, u"Print all Text as &Black"},
      {9000, 9016, u"Scale &Patterns (WYSIWYG)"},
      {9000, 9003, u"Font Settings"},
      {9000, 3021, u"Send &TrueType as Bitmaps"},
      {9000, 9008, u"&Resolution:"},
      {9000, 9014, u"&On"},
      {9000, 9015, u"O&ff"},
  };
  for (const Case& c : cases) {
    const IMAGE_RESOURCE_DIALOG* dialog = Find(c.dialog);
    ASSERT_NE(dialog, nullptr) << c.dialog;
    const IMAGE_RESOURCE_CONTROL* control = FindControl(*dialog, c.control);
    ASSERT_NE(control, nullptr) << c.dialog << "/" << c.control;
    EXPECT_EQ(Narrow(control->text), Narrow(c.text)) << c.dialog << "/" << c.control;
  }
}

// Each list a user picks from has a label right above it.
TEST(DialogTemplatesTest, ListsHaveALabelAboveThem) {
  const std::vector<std::pair<UINT, UINT>> lists = {{2000, 2015}, {2000, 2018}, {2000, 2020}, {6000, 6011},
                                                    {12000, 12003}, {12000, 12006}, {12000, 12008}, {7000, 7033},
                                                    {7000, 7035}, {7000, 7037}, {9000, 9009}};
  for (const auto& [dialogId, listId] : lists) {
    const IMAGE_RESOURCE_DIALOG* dialog = Find(dialogId);
    ASSERT_NE(dialog, nullptr);
    const IMAGE_RESOURCE_CONTROL* list = FindControl(*dialog, listId);
    ASSERT_NE(list, nullptr) << dialogId << "/" << listId;
    bool labelled = false;
    for (DWORD i = 0; i < dialog->controlCount; ++i) {
      const IMAGE_RESOURCE_CONTROL& c = dialog->controls[i];
      if (c.kind != IMAGE_CONTROL_STATIC || c.text == nullptr || c.text[0] == 0) continue;
      const bool above = c.y + c.height <= list->y + 4 && c.y + c.height >= list->y - 8 && c.x <= list->x + 4 &&
                         c.x + c.width > list->x;
      const bool beside = c.x + c.width <= list->x + 4 && c.x + c.width >= list->x - 20 && c.y < list->y + list->height &&
                          c.y + c.height > list->y;
      labelled = labelled || above || beside;
    }
    EXPECT_TRUE(labelled) << dialogId << "/" << listId;
  }
}

// Every label, check box and button text is drawn whole: it fits the width
// its control leaves for it (a check box's square and gap, a button's
// margins), in every template.
TEST(DialogTemplatesTest, EveryTextFitsItsControl) {
  qvtest::TextMeasure measure;
  ASSERT_TRUE(measure.Ready()) << "fonts-dejavu-core";
  size_t count = 0;
  const IMAGE_RESOURCE_DIALOG* dialogs = DialogTemplateEntries(&count);
  ASSERT_GT(count, 0u);
  for (size_t d = 0; d < count; ++d) {
    for (DWORD i = 0; i < dialogs[d].controlCount; ++i) {
      const IMAGE_RESOURCE_CONTROL& c = dialogs[d].controls[i];
      if (c.text == nullptr || c.text[0] == 0) continue;
      int room = c.width;
      if (c.kind == IMAGE_CONTROL_CHECKBOX) room = c.width - 17;
      else if (c.kind == IMAGE_CONTROL_BUTTON) room = c.width - 4;
      else if (c.kind != IMAGE_CONTROL_STATIC) continue;
      // Multi-line notices wrap in their boxes; the labels are one line.
      if (c.kind == IMAGE_CONTROL_STATIC && c.height > 24) continue;
      EXPECT_LE(measure.Width(c.text), room)
          << "dialog " << dialogs[d].id << ", control " << c.id << " \"" << Narrow(c.text) << "\"";
    }
  }
}

}  // namespace
