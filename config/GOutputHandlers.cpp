/*
 * Moves the output settings between a settings composite and the library's option tree: output
 * bin, stapling, the stapler switch, duplex and its scaling, booklet, pages per sheet, and the
 * installed output accessory and optional paper source. Each Import reads an option's text at the
 * handler's path, looks the text up in a row table, sets the attribute to the row's value and
 * records it in the change list; each Export turns the value back into text for DMCSetExport. Some
 * handlers run others: the stapler switch runs stapling, duplex runs its scaling, and pages per
 * sheet runs page order and borders. The device-option handler stores the accessory's part number,
 * and the bin and stapling imports read that string to pick between values that share one option
 * text, so their result depends on what it holds when they run.
 */
#include "config/GOutputHandlers.h"

#include <cstring>
#include <iterator>

#include "config/GDMCLibrary.h"
#include "driver/GDriverInstance.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"

using namespace GFeatureIds;

namespace {

using GFeatureIds::kDocumentSettings;
using GFeatureIds::kInstallableOptions;

// Manual duplex counts as available only at this value; CanDuplex compares the installable
// manual-duplex attribute against it.
constexpr int16_t kManualDuplexEnabled = 3;
// Written into page order by the duplex import when duplex is on and the page order is still 0.
constexpr int16_t kBackToFront = 1;
// The duplex value used when the option reads "TRUE" but no edge text matched a row.
constexpr int16_t kLongEdge = 2;
// Export sends "Stitching" only when stapling holds this value and the stapling mode is 1.
constexpr int16_t kStaplingNone = 7;

// Gives an option table's row count from the array's size at compile time, so each optionCount_
// follows its table; a table of 12 rows yields 12.
template <size_t N>
constexpr uint16_t OutputCount(const GOptionRow (&)[N]) {
  return static_cast<uint16_t>(N);
}

// In every table the number is the attribute's value and the text is the tree's option word.
const GOptionRow kNUpBordersRows[] = {{0, u"NoBorders"}, {1, u"PrintBorders"}};
const GOptionRow kNUpPageOrderRows[] = {
    {0, u"RightThenDown"}, {1, u"DownThenRight"}, {2, u"LeftThenDown"}, {3, u"DownThenLeft"}};
const GOptionRow kBookletRows[] = {{0, u"OFF"}, {1, u"LeftEdge"}, {2, u"RightEdge"}};

// Null when the group is missing or when the member with that id is not a string attribute.
GStringAttribute* FindText(GAttributeComposite* settings, int32_t group, int32_t id) {
  GAttributeComposite* found = GConfigFeatureHandler::FindGroup(settings, group);
  return found != nullptr ? dynamic_cast<GStringAttribute*>(found->FindById(id)) : nullptr;
}

// The installed output accessory's part number, when group 365 holds it.
bool AccessoryIs(GStringAttribute* accessory, const char* part) {
  // A null accessory matches nothing. Length and bytes must both match exactly, so a text that
  // only begins with the part number does not count.
  if (accessory == nullptr) return false;
  const RWCString& text = accessory->GetString();
  return text.Length() == std::strlen(part) && std::memcmp(text.Data(), part, text.Length()) == 0;
}

// Turns the library's integer text comparison into a bool for the option checks below.
bool Is(LPCWSTR text, LPCWSTR option) { return GDMCLibrary::IsSameText(text, option) != 0; }

// Lets the accessory import skip installable attributes that a settings tree does not have.
void SetIfPresent(GValueAttribute* attribute, int16_t value) {
  if (attribute != nullptr) attribute->SetValue(value);
}

}  // namespace

// ---- Output bin ----

const GOptionRow GOutputBinHandler::kRows[12] = {
    {0, u"Auto"},     {1, u"Top"},     {2, u"Left"},   {14, u"Stacker-Stapled"}, {9, u"Stacker-Stapled"},
    {3, u"Stacker-Stapled"}, {13, u"Stacker"}, {15, u"Stacker"}, {4, u"Stacker"}, {12, u"StackerFaceDown"},
    {11, u"StackerFaceUp"},  {10, u"Booklet"}};

// optionCount_ is 12, from kRows.
GOutputBinHandler::GOutputBinHandler() : optionCount_(OutputCount(kRows)) {}
GOutputBinHandler::GOutputBinHandler(GDMCLibrary* library)
    : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// Example: "Stacker" first takes its table value; then K5213 installed makes it 15, and K5212,
// K5211 or K5210 make it 4. A "Stacker-Stapled" with K5210 becomes 9, and with K5212 or K5211 it
// becomes 3. With no listed accessory the table's value stays.
int GOutputBinHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  GValueAttribute* bin = FindValue(settings, kDocumentSettings, kOutputBin);
  // Without a bin attribute nothing is read or recorded.
  if (bin == nullptr) return 0;
  GDMCTextBuffer buffer(kTextBytes);
  // An unreadable option leaves the bin untouched and records nothing.
  if (ReadOption(kPath, buffer) == 0) return 0;

  // A negative row means the text is not in the table; the bin then keeps its old value.
  const int row = FindRowByText(kRows, optionCount_, buffer.Text());
  if (row >= 0) {
    bin->SetValue(kRows[row].value);
    // The stacker bins depend on the accessory installed.
    GStringAttribute* accessory =
        FindGroup(settings, kInstallableOptions) != nullptr ? FindText(settings, kInstallableOptions, kAccessoryOutputBins)
                                                            : nullptr;
    // The accessory is null when the installable group is missing, and every override below is
    // then skipped.
    if (accessory != nullptr) {
      if (Is(buffer.Text(), u"Stacker")) {
        if (AccessoryIs(accessory, dmcaccessory::kK5213)) {
          bin->SetValue(15);
        } else if (AccessoryIs(accessory, dmcaccessory::kK5212) || AccessoryIs(accessory, dmcaccessory::kK5211) ||
                   AccessoryIs(accessory, dmcaccessory::kK5210)) {
          bin->SetValue(4);
        }
      } else if (Is(buffer.Text(), u"Stacker-Stapled")) {
        if (AccessoryIs(accessory, dmcaccessory::kK5210)) {
          bin->SetValue(9);
        } else if (AccessoryIs(accessory, dmcaccessory::kK5212) || AccessoryIs(accessory, dmcaccessory::kK5211)) {
          bin->SetValue(3);
        }
      }
    }
  }
  // The bin goes to the change list whether or not the option was known.
  RecordChange(changes, bin, bin->GetValue(), GChangeRule::kCopy);
  // Runs only after a successful read. The return value reports 1 only when the text matched a
  // row.
  CheckLock(settings, kPath, kOutputBin, buffer);
  return row >= 0 ? 1 : 0;
}

// Values 14, 9 and 3 share the text "Stacker-Stapled", and 13, 15 and 4 share "Stacker", so on
// import the value comes back through the accessory overrides, not through the text alone.
int GOutputBinHandler::Export(GAttributeComposite* settings) {
  return ExportTable(settings, kDocumentSettings, kOutputBin, kPath, kRows, optionCount_, false);
}

// ---- Stapling ----

const GOptionRow GStaplingHandler::kRows[10] = {
    {0, u"Default"},   {1, u"1parallel"}, {2, u"1diagonal"}, {3, u"2parallel"}, {4, u"3parallel"},
    {5, u"6parallel"}, {1, u"Stitching"}, {8, u"1parallel"}, {9, u"2parallel"}, {7, u"None"}};

// optionCount_ is 10.
GStaplingHandler::GStaplingHandler() : optionCount_(OutputCount(kRows)) {}
GStaplingHandler::GStaplingHandler(GDMCLibrary* library) : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// Two outcomes: the tree has no stapling option, and a stapler switch of 1 stands for stapling 1;
// otherwise the option's text picks a row, and "Stitching" goes into the stapling-mode attribute
// instead of stapling.
int GStaplingHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  GValueAttribute* stapling = FindValue(settings, kDocumentSettings, kStapling);
  // library_ is needed here because this method calls the library directly instead of going
  // through ReadOption.
  if (stapling == nullptr || library_ == nullptr) return 0;
  GDMCTextBuffer buffer(kTextBytes);

  if (library_->DMCSetContext(kPath) == 0) {
    // A tree without the stapling feature: the stapler switched on means
    // the default stapling.
    GValueAttribute* stapler = FindValue(settings, kDocumentSettings, kStaplerChoice);
    // With no switch attribute, or a switch that is not on, nothing changes and 0 is returned.
    if (stapler == nullptr || stapler->GetValue() != 1) return 0;
    stapling->SetValue(1);
    RecordChange(changes, stapling, 1, GChangeRule::kNew);
    return 1;
  }
  // With a null path, the read takes the option whose context was just set.
  library_->DMCGet(nullptr, buffer.Data(), buffer.Chars());

  // target defaults to stapling; only "Stitching" moves it to the mode attribute.
  GValueAttribute* target = stapling;
  if (Is(buffer.Text(), u"Stitching")) {
    target = FindValue(settings, kDocumentSettings, kStaplingMode);
    // Without a stapling-mode attribute, a "Stitching" answer is dropped and nothing is recorded.
    if (target == nullptr) return 0;
  }
  // For "Stitching" the row value is 1, so the mode becomes 1 and stapling itself stays as it was.
  const int row = FindRowByText(kRows, optionCount_, buffer.Text());
  if (row >= 0) {
    target->SetValue(kRows[row].value);
    GStringAttribute* accessory =
        FindGroup(settings, kInstallableOptions) != nullptr ? FindText(settings, kInstallableOptions, kAccessoryOutputBins)
                                                            : nullptr;
    // With K5210, "1parallel" becomes 8 and "2parallel" becomes 9, the values of those texts'
    // second rows in kRows.
    if (AccessoryIs(accessory, dmcaccessory::kK5210)) {
      if (Is(buffer.Text(), u"1parallel")) target->SetValue(8);
      if (Is(buffer.Text(), u"2parallel")) target->SetValue(9);
    }
  }
  // The target is recorded even when the text matched no row, carrying its unchanged value.
  RecordChange(changes, target, target->GetValue(), GChangeRule::kCopy);
  return row >= 0 ? 1 : 0;
}

// This mirrors Import. A mode of 1 together with stapling at kStaplingNone (7) is written as the
// switch "TRUE" plus "Stitching"; every other state goes through the table.
int GStaplingHandler::Export(GAttributeComposite* settings) {
  GValueAttribute* stapling = FindValue(settings, kDocumentSettings, kStapling);
  if (stapling == nullptr || library_ == nullptr) return 0;
  GValueAttribute* stitching = FindValue(settings, kDocumentSettings, kStaplingMode);
  // A null mode attribute skips the stitching case and goes to the table export.
  if (stitching != nullptr && stitching->GetValue() == 1 && stapling->GetValue() == kStaplingNone) {
    library_->DMCSetExport(GStaplerChoiceHandler::kPath, u"TRUE");
    library_->DMCSetExport(kPath, u"Stitching");
    return 1;
  }
  // ExportValue writes the stapling value's text from kRows; the value 1 appears twice there, as
  // "1parallel" and "Stitching".
  return ExportValue(stapling, kPath, kRows, optionCount_, false);
}

// ---- Stapler choice ----

const GOptionRow GStaplerChoiceHandler::kRows[2] = {{0, u"FALSE"}, {1, u"TRUE"}};

// optionCount_ is 2.
GStaplerChoiceHandler::GStaplerChoiceHandler() : optionCount_(OutputCount(kRows)) {}
GStaplerChoiceHandler::GStaplerChoiceHandler(GDMCLibrary* library)
    : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// Works only when the stapler is installed. The switch is set from its own option unless stapling
// reads "Stitching", and stapling is then imported whatever the switch's outcome.
int GStaplerChoiceHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  GValueAttribute* installed = FindValue(settings, kInstallableOptions, kStaplerInstalled);
  GValueAttribute* choice = FindValue(settings, kDocumentSettings, kStaplerChoice);
  // A stapler installed value of 0, or a missing attribute, ends the import before stapling is
  // read.
  if (installed == nullptr || installed->GetValue() == 0 || choice == nullptr) return 0;
  GDMCTextBuffer buffer(kTextBytes);
  if (ReadOption(kPath, buffer) == 0) return 0;

  // Stitching is chosen below the stapler switch; the switch then stays.
  GDMCTextBuffer stapling(kTextBytes);
  // A failed stapling read counts as not stitching.
  const bool stitching = ReadOption(GStaplingHandler::kPath, stapling) != 0 && Is(stapling.Text(), u"Stitching");
  int result = 0;
  if (!stitching) {
    const int row = FindRowByText(kRows, optionCount_, buffer.Text());
    if (row >= 0) {
      choice->SetValue(kRows[row].value);
      RecordChange(changes, choice, kRows[row].value, GChangeRule::kNew);
      result = 1;
    }
  }
  // Runs whenever the switch option was read. Its result does not change this handler's return
  // value.
  GStaplingHandler(library_).Import(settings, changes);
  return result;
}

// Stapling is exported after the switch so that, for stitching, its "TRUE" for the switch is
// written after the switch's own table text.
int GStaplerChoiceHandler::Export(GAttributeComposite* settings) {
  const int result = ExportTable(settings, kDocumentSettings, kStaplerChoice, kPath, kRows, optionCount_, false);
  GStaplingHandler(library_).Export(settings);
  return result;
}

// ---- Automatic duplex scaling ----

const GOptionRow GAutoDuplexScalingHandler::kRows[2] = {{1, u"TRUE"}, {0, u"FALSE"}};

// optionCount_ is 2.
GAutoDuplexScalingHandler::GAutoDuplexScalingHandler() : optionCount_(OutputCount(kRows)) {}
GAutoDuplexScalingHandler::GAutoDuplexScalingHandler(GDMCLibrary* library)
    : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// Returns 1 when manual duplex equals kManualDuplexEnabled or the duplex unit is 1, and 0 when the
// installable group is absent. The duplex handler calls it through the class name.
int GAutoDuplexScalingHandler::CanDuplex(GAttributeComposite* settings) {
  if (FindGroup(settings, kInstallableOptions) == nullptr) return 0;
  GValueAttribute* manual = FindValue(settings, kInstallableOptions, kManualDuplex);
  GValueAttribute* unit = FindValue(settings, kInstallableOptions, kDuplexUnit);
  return (manual != nullptr && manual->GetValue() == kManualDuplexEnabled) || (unit != nullptr && unit->GetValue() == 1)
             ? 1
             : 0;
}

// The duplex option is read first. "FALSE" maps straight to scaling 0. With "TRUE", the scaling
// option's own text is used when the tree has that path, and otherwise "TRUE" itself maps to 1.
int GAutoDuplexScalingHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  if (CanDuplex(settings) == 0) return 0;
  GValueAttribute* scaling = FindValue(settings, kDocumentSettings, kQVAutoDuplexScaling);
  if (scaling == nullptr) return 0;
  GDMCTextBuffer buffer(kTextBytes);
  if (ReadOption(kDuplexPath, buffer) == 0) return 0;
  // Duplex on: the scaling's own answer, when the tree has it; else the
  // duplex answer "TRUE" stands for it.
  if (Is(buffer.Text(), u"TRUE") && library_->DMCSetContext(kPath) != 0) {
    // The buffer is refilled before it takes the second answer.
    buffer.Refill();
    library_->DMCGet(nullptr, buffer.Data(), buffer.Chars());
  }
  int result = 0;
  const int row = FindRowByText(kRows, optionCount_, buffer.Text());
  if (row >= 0) {
    scaling->SetValue(kRows[row].value);
    RecordChange(changes, scaling, kRows[row].value, GChangeRule::kCopy);
    result = 1;
  }
  // Checks the scaling's value after the lookup, so scaling that was already 1 still forces
  // symmetrical margins even when no row matched.
  if (scaling->GetValue() == 1) {
    if (GValueAttribute* margins = FindValue(settings, kDocumentSettings, kQVSymmetricalMargins)) {
      margins->SetValue(1);
      RecordChange(changes, margins, 1, GChangeRule::kCopy);
    }
  }
  return result;
}

// Row 1 is "TRUE" and row 0 is "FALSE".
int GAutoDuplexScalingHandler::Export(GAttributeComposite* settings) {
  return ExportTable(settings, kDocumentSettings, kQVAutoDuplexScaling, kPath, kRows, optionCount_, false);
}

// ---- Duplex ----

const GOptionRow GDuplexHandler::kRows[3] = {{0, u"FALSE"}, {1, u"ShortEdge"}, {2, u"LongEdge"}};

// optionCount_ is 3.
GDuplexHandler::GDuplexHandler() : optionCount_(OutputCount(kRows)) {}
GDuplexHandler::GDuplexHandler(GDMCLibrary* library) : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// Example: "TRUE" with the edge reading "ShortEdge" gives 1; "FALSE" gives 0; "TRUE" with no edge
// path keeps "TRUE" in the buffer, matches no row, and becomes kLongEdge (2).
int GDuplexHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  if (GAutoDuplexScalingHandler::CanDuplex(settings) == 0) return 0;
  GDMCTextBuffer buffer(kTextBytes);
  if (ReadOption(kPath, buffer) == 0) return 0;
  // Duplex on: the binding edge tells which.
  if (Is(buffer.Text(), u"TRUE") && library_->DMCSetContext(kEdgePath) != 0) {
    buffer.Refill();
    library_->DMCGet(nullptr, buffer.Data(), buffer.Chars());
  }
  GValueAttribute* duplex = FindValue(settings, kDocumentSettings, kDuplex);
  // The attribute is looked up only after reading, so a missing one returns 0 and records nothing.
  if (duplex == nullptr) return 0;

  int result = 0;
  const int row = FindRowByText(kRows, optionCount_, buffer.Text());
  if (row >= 0) {
    duplex->SetValue(kRows[row].value);
    result = 1;
  } else if (Is(buffer.Text(), u"TRUE")) {
    // On, but the edge could not be read: the long edge.
    duplex->SetValue(kLongEdge);
  }
  // Recorded even when the text was unknown and the value unchanged.
  RecordChange(changes, duplex, duplex->GetValue(), GChangeRule::kCopy);

  // Only a duplex that is on changes page order and runs the scaling import, which reads the
  // duplex option again.
  if (duplex->GetValue() != 0) {
    GValueAttribute* pageOrder = FindValue(settings, kDocumentSettings, kPageOrder);
    if (pageOrder != nullptr && pageOrder->GetValue() == 0) {
      pageOrder->SetValue(kBackToFront);
      RecordChange(changes, pageOrder, kBackToFront, GChangeRule::kCopy);
    }
    // A successful scaling import makes this return 1 even when the duplex text matched no row.
    if (GAutoDuplexScalingHandler(library_).Import(settings, changes) != 0) result = 1;
  }
  // The extra true argument is passed only by the duplex and grey handlers.
  CheckLock(settings, kPath, kDuplex, buffer, true);
  return result;
}

// Value 1 writes "TRUE" plus "ShortEdge" for the edge; 0 writes "FALSE". A value outside the table
// writes nothing here, but scaling is still exported.
int GDuplexHandler::Export(GAttributeComposite* settings) {
  GValueAttribute* duplex = FindValue(settings, kDocumentSettings, kDuplex);
  if (duplex == nullptr || library_ == nullptr) return 0;
  int wrote = 0;
  const int row = FindRowByValue(kRows, optionCount_, duplex->GetValue());
  if (row >= 0) {
    if (kRows[row].value != 0) {
      library_->DMCSetExport(kPath, u"TRUE");
      library_->DMCSetExport(kEdgePath, kRows[row].text);
    } else {
      library_->DMCSetExport(kPath, u"FALSE");
    }
    wrote = 1;
  }
  // Scaling is exported whatever the duplex value, so its result alone can make this return 1.
  if (GAutoDuplexScalingHandler(library_).Export(settings) != 0) wrote = 1;
  return wrote;
}

// ---- Booklet and pages per sheet ----

const GTableFeature GBookletPrintingChoiceHandler::kFeature = {u"printing/BookletPrintingChoice",
                                                               u"printing/BookletPrintingChoice",
                                                               kDocumentSettings,
                                                               kBookletPrintingChoice,
                                                               kBookletRows,
                                                               OutputCount(kBookletRows),
                                                               510,
                                                               GChangeRule::kCopy,
                                                               false};

// These table features are described by data only: the same path twice, the group and id, the rows
// and their count, then a size, the change rule and a flag, used by the shared table code.
const GTableFeature GNUpBordersChoiceHandler::kFeature = {u"printing/NUpChoice/NUpBordersChoice",
                                                          u"printing/NUpChoice/NUpBordersChoice",
                                                          kDocumentSettings,
                                                          kNUpBordersChoice,
                                                          kNUpBordersRows,
                                                          OutputCount(kNUpBordersRows),
                                                          256,
                                                          GChangeRule::kCopy,
                                                          false};

const GTableFeature GNUpPageOrderChoiceHandler::kFeature = {u"printing/NUpChoice/NUpPageOrderChoice",
                                                            u"printing/NUpChoice/NUpPageOrderChoice",
                                                            kDocumentSettings,
                                                            kNUpPageOrderChoice,
                                                            kNUpPageOrderRows,
                                                            OutputCount(kNUpPageOrderRows),
                                                            510,
                                                            GChangeRule::kCopy,
                                                            false};

// Pages per sheet is forced to 1 whenever booklet ends up nonzero, including when the booklet text
// itself did not match.
int GBookletPrintingChoiceHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  const int result = ImportRows(settings, changes);
  GValueAttribute* booklet = FindValue(settings, kDocumentSettings, kBookletPrintingChoice);
  if (booklet != nullptr && booklet->GetValue() != 0) {
    // A booklet is printed one page per sheet.
    GValueAttribute* nUp = FindValue(settings, kDocumentSettings, kNUpChoice);
    if (nUp != nullptr && nUp->GetValue() != 1) nUp->SetValue(1);
    if (changes != nullptr) {
      // Only a change entry that is already there is corrected, so an earlier recorded
      // pages-per-sheet value cannot contradict the booklet; no new entry is added.
      if (auto* recorded = dynamic_cast<GValueAttribute*>(changes->FindById(kNUpChoice))) recorded->SetValue(1);
    }
  }
  return result;
}

// Each value is the number of pages on one sheet.
const GOptionRow GNUpChoiceHandler::kRows[6] = {{1, u"OneUp"}, {2, u"TwoUp"},   {4, u"FourUp"},
                                                {6, u"SixUp"}, {9, u"NineUp"}, {16, u"SixteenUp"}};

// optionCount_ is 6.
GNUpChoiceHandler::GNUpChoiceHandler() : optionCount_(OutputCount(kRows)) {}
GNUpChoiceHandler::GNUpChoiceHandler(GDMCLibrary* library)
    : GConfigFeatureHandler(library), optionCount_(OutputCount(kRows)) {}

// A nonzero booklet skips the whole import and returns 0, leaving the pages per sheet the booklet
// import set.
int GNUpChoiceHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  GValueAttribute* booklet = FindValue(settings, kDocumentSettings, kBookletPrintingChoice);
  if (booklet != nullptr && booklet->GetValue() != 0) return 0;
  GValueAttribute* nUp = FindValue(settings, kDocumentSettings, kNUpChoice);
  if (nUp == nullptr) return 0;
  GDMCTextBuffer buffer(256);
  // An unreadable option returns early, so page order and borders are then not imported either.
  if (ReadOption(kPath, buffer) == 0) return 0;
  int result = 0;
  const int row = FindRowByText(kRows, optionCount_, buffer.Text());
  if (row >= 0) {
    nUp->SetValue(kRows[row].value);
    RecordChange(changes, nUp, kRows[row].value, GChangeRule::kCopy);
    result = 1;
  }
  // The sheet's page order and borders, whatever the pages per sheet.
  GNUpPageOrderChoiceHandler(library_).Import(settings, changes);
  GNUpBordersChoiceHandler(library_).Import(settings, changes);
  return result;
}

// Page order and borders go out only when more than one page is on a sheet; a missing attribute
// also skips them.
int GNUpChoiceHandler::Export(GAttributeComposite* settings) {
  const int result = ExportTable(settings, kDocumentSettings, kNUpChoice, kPath, kRows, optionCount_, false);
  GValueAttribute* nUp = FindValue(settings, kDocumentSettings, kNUpChoice);
  if (nUp != nullptr && nUp->GetValue() != 1) {
    GNUpPageOrderChoiceHandler(library_).Export(settings);
    GNUpBordersChoiceHandler(library_).Export(settings);
  }
  return result;
}

// ---- Installed output accessory and optional paper source ----

const GDeviceOption GAccessoryOutputBinsHandler::kOption = {u"physical/AccessoryOutputBins", kAccessoryOutputBins,
                                                            u"NotInstalled", true};
// The fields are the option path, the installable id, the text meaning nothing is installed, and
// whether the stapler flags are updated; only the output accessory sets that last field.
const GDeviceOption GOptionalPaperSourcesHandler::kOption = {u"physical/OptionalPaperSources",
                                                             kOptionalPaperSources, u"None", false};

// option_ points at one of the static kOption objects; instance may be null, in which case no
// device is marked installed.
GDeviceOptionHandler::GDeviceOptionHandler(GDMCLibrary* library, GDriverInstance* instance,
                                           const GDeviceOption& option)
    : GConfigFeatureHandler(library), instance_(instance), option_(&option) {}

// Stores the option's text as a narrow string: the none text becomes the empty string. For the
// output accessory it updates the stapler flags, then marks the paper-handling device of that name
// installed.
int GDeviceOptionHandler::Import(GAttributeComposite* settings, GAttributeComposite*) {
  GStringAttribute* stored = FindText(settings, kInstallableOptions, option_->id);
  // Without the installable string attribute nothing is read.
  if (stored == nullptr) return 0;
  GDMCTextBuffer buffer(kBufferBytes);
  // An unreadable option leaves the stored string as it was and returns 0.
  if (ReadOption(option_->path, buffer) == 0) return 0;
  GDMCNarrowBuffer narrow(kNarrowBytes);
  // Both the none check and the flag checks compare the wide text; only the stored string uses the
  // narrowed copy.
  library_->DMCWideToChar(narrow.Data(), narrow.Bytes(), buffer.Text());
  // The conversion's answer ends at the buffer's last byte at the latest.
  const size_t length = strnlen(narrow.Data(), narrow.Bytes() - 1);

  if (Is(buffer.Text(), option_->noneText)) {
    stored->SetString("");
  } else {
    stored->SetString(RWCString(narrow.Data(), length));
  }
  if (option_->accessoryFlags) {
    // The stapler is installed with a stapling accessory (the library's
    // names, and the model names the Finishing page staples with), and with
    // no other: an accessory that cannot staple takes it away, as the device
    // sheet does when it is chosen there.
    bool staples = false;
    for (const WCHAR* stapling : {u"K5214", u"K5211", u"K5210", u"K5203", u"K5206", u"VXN-62"})
      staples = staples || Is(buffer.Text(), stapling);
    // Every other accessory sets stapler installed to 0; "K5212", for example, stores 0.
    SetIfPresent(FindValue(settings, kInstallableOptions, kStaplerInstalled), staples ? 1 : 0);
    // Only K5210 sets this flag, and nothing here clears it for another accessory.
    if (Is(buffer.Text(), u"K5210")) SetIfPresent(FindValue(settings, kInstallableOptions, kAccessoryFlag981), 1);
  }

  // The device of that model name is installed now. The empty text names
  // no device: a device without a name stays as it is.
  const RWCString& name = stored->GetString();
  GAttributeComposite* devices =
      instance_ != nullptr && name.Length() != 0 ? instance_->GetPaperHandlingDevices() : nullptr;
  // Stops at the first device whose name matches byte for byte. Other devices are never marked
  // uninstalled, and no match still returns 1.
  for (size_t i = 0; devices != nullptr && i < static_cast<size_t>(devices->GetEntryCount()); ++i) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->ChildAt(i));
    if (device == nullptr) continue;
    const RWCString deviceName = device->GetName();
    if (deviceName.Length() != name.Length() || std::memcmp(deviceName.Data(), name.Data(), name.Length()) != 0) {
      continue;
    }
    device->SetInstalled(1);
    break;
  }
  return 1;
}

// An empty stored string is written as the option's none text. Anything else is cut to fit the
// narrow buffer, widened by the library, then written.
int GDeviceOptionHandler::Export(GAttributeComposite* settings) {
  GStringAttribute* stored = FindText(settings, kInstallableOptions, option_->id);
  if (stored == nullptr || library_ == nullptr) return 0;
  const RWCString& text = stored->GetString();
  if (text.Length() == 0) {
    library_->DMCSetExport(option_->path, option_->noneText);
    return 1;
  }
  // At most 127 characters go out, widened by the library.
  char narrow[kNarrowBytes] = {};
  // The last byte stays zero from the initialiser, so the narrow copy is always terminated.
  const size_t length = text.Length() < kNarrowBytes - 1 ? text.Length() : kNarrowBytes - 1;
  std::memcpy(narrow, text.Data(), length);
  WCHAR wide[kBufferBytes / 2] = {};
  // A failed widening writes nothing and returns 0.
  if (library_->DMCCharToWide(wide, std::size(wide), narrow) == nullptr) return 0;
  library_->DMCSetExport(option_->path, wide);
  return 1;
}

// ---- Creators ----

GConfigFeatureHandler* CreateOutputBinHandler(GDMCLibrary* library, GDriverInstance*) {
  // Each creator returns a new handler; only the two device-option creators pass the driver
  // instance on.
  return new GOutputBinHandler(library);
}
GConfigFeatureHandler* CreateStaplingHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GStaplingHandler(library);
}
GConfigFeatureHandler* CreateStaplerChoiceHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GStaplerChoiceHandler(library);
}
GConfigFeatureHandler* CreateDuplexHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GDuplexHandler(library);
}
GConfigFeatureHandler* CreateAutoDuplexScalingHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GAutoDuplexScalingHandler(library);
}
GConfigFeatureHandler* CreateBookletPrintingChoiceHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GBookletPrintingChoiceHandler(library);
}
GConfigFeatureHandler* CreateNUpChoiceHandler(GDMCLibrary* library, GDriverInstance*) {
  return new GNUpChoiceHandler(library);
}
GConfigFeatureHandler* CreateAccessoryOutputBinsHandler(GDMCLibrary* library, GDriverInstance* instance) {
  return new GAccessoryOutputBinsHandler(library, instance);
}
GConfigFeatureHandler* CreateOptionalPaperSourcesHandler(GDMCLibrary* library, GDriverInstance* instance) {
  return new GOptionalPaperSourcesHandler(library, instance);
}
