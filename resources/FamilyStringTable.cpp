// The sample family's texts of its resource library. Texts are kept exactly
// as the pages show them; "\n" is a line break inside a message.
#include "resources/FamilyStringTable.h"

#include <iterator>

#include "resources/StringIds.h"

namespace {

using namespace StringIds;

const StringTableEntry kFamilyEntries[] = {
    // The trays and bins of the family's device model.
    {kTray1Name, u"Tray 1"},
    {kTray2Name, u"Tray 2"},
    {kTray3Name, u"Tray 3"},
    {kTray4Name, u"Tray 4"},
    {kEnvelopeFeederName, u"Envelope Feeder"},
    {kAutomaticSourceName, u"Auto Select"},
    {kTopBinName, u"Top Bin"},
    {kRearBinName, u"Rear Bin"},
    // The custom paper sizes and the paper size list.
    {kBuiltInPaperName, u"This is the name of a standard paper size.  Please choose another name."},
    {kLayoutResetWarning,
     u"The selected paper size is larger than the largest paper the printer takes.  The document will be printed "
     u"on a smaller paper, and Pages per Sheet, % of Normal Size, Booklet Printing and Send TrueType as Bitmaps "
     u"will be turned off."},
    // The about box's version lines.
    {kVersionSuffix, u"for Windows NT"},
    {kSecondVersionLine, u"PCL 5e, PCL XL and PostScript"},
    // The Paper page's third tab, for the back cover.
    {kThirdTabLabel, u"Back Cover"},
    // The watermark text that stands for no watermark.
    {kNoneWatermarkRefused, u"\" (none)\" stands for no watermark.  Please type another message text."},
    {kSheetTitleSuffix, u"English"},
    // Quick sets only a printer with the duplex accessory offers.
    {kDuplexAccessory1Name, u"Two-Sided Booklet (Duplex Accessory)"},
    {kDuplexAccessory2Name, u"Two-Sided Long Edge (Duplex Accessory)"},
    {kDuplexAccessory3Name, u"Two-Sided Short Edge (Duplex Accessory)"},
    {kDuplexAccessory4Name, u"Two-Sided Stapled (Duplex Accessory)"},
    // The about box's update lines.
    {kLibraryUpdated, u"Configuration library update"},
    {kLibraryUpdateFailed, u"Configuration library update failed"},
    {kLibraryUpdateError, u"Configuration library update: error"},
    {kAutomaticUpdate, u"Automatic Update"},
    {kAgentUpdateFailed, u"Automatic update failed"},
    {kAgentUpdateError, u"Automatic update: the printer reported an error"},
    {kLastUpdated, u"Last updated:"},
    {kUpdateKindUnknown, u"Update type unknown"},
    {kUpdateKindUser, u"Updated by the user"},
    {kUpdateKindAdmin, u"Updated by the administrator"},
};

}  // namespace

const StringTableEntry* FamilyStringTableEntries(size_t* count) {
  if (count != nullptr) *count = std::size(kFamilyEntries);
  return kFamilyEntries;
}

const std::map<UINT, std::u16string>& ResourceLibraryStrings() {
  static const std::map<UINT, std::u16string> table = [] {
    std::map<UINT, std::u16string> strings = ModuleStringTable();
    for (const StringTableEntry& entry : kFamilyEntries) strings[entry.id] = entry.text;
    return strings;
  }();
  return table;
}
