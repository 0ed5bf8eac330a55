// GNT40DevMode: the DEVMODE object of the NT 4.0 platform. It maps the
// document settings to the public DEVMODEW fields and back (orientation,
// paper, copies, source, resolution and print quality, colour, ICM, duplex,
// collation), writes the driver's default DEVMODE, applies the colour and
// collation policies and validates a DEVMODE an application passes.
// Capabilities come from the printer configuration of the driver instance.
#pragma once

#include <cstdint>

#include "driver/GDevMode.h"
#include "model/GPaperIds.h"
#include "rw/RWCString.h"

class GFormToTrayDatabase;
class MPersistentObject;

class GNT40DevMode : public GDevMode {
 public:
  // Paper ids of the custom size and of the largest and smallest custom
  // media of the media pool.
  static constexpr int16_t kCustomPaperId = GPaperIds::kCustomSize;
  static constexpr int16_t kLargestCustomPaperId = GPaperIds::kLargestPrintablePaper;
  static constexpr int16_t kSmallestCustomPaperId = GPaperIds::kSmallestPrintablePaper;
  // Application flags of the driver instance that this class tests.
  static constexpr uint32_t kAppFlagPaperSizeAlways = 0x200;
  static constexpr uint32_t kAppFlagMonochrome = 0x80;
  // The dmFields bits the mappings read and write.
  static constexpr uint32_t kHandledFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                             DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                                             DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME |
                                             DM_ICMMETHOD | DM_ICMINTENT;

  explicit GNT40DevMode(GDriverInstance* instance);
  GNT40DevMode(const GNT40DevMode& other);
  ~GNT40DevMode() override;

  // ---- Overrides of GDevMode ----
  // Also puts the instance's printer name into dmDeviceName.
  int AttachInstance(GDriverInstance* instance) override;
  // Settings -> public fields of dm. 1; 0 without settings.
  int SettingsToPublic(GAttributeComposite* settings, DEVMODEW* dm) override;
  // The public fields dm marks in dmFields -> settings. 1; 0 without
  // settings. dm must be a full 220-byte public record (LoadFrom passes a
  // bounded image).
  int PublicToSettings(const DEVMODEW* dm, GAttributeComposite* settings) override;
  RWWString GetDeviceName() override;
  RWWString GetDriverNameTag() override;
  // SetDefaults' public record, and the colour policy on it.
  void ResetPublicFields() override;
  void MendRefusedFields() override;
  // The driver's own settings that no public field names, held to the
  // values they may hold (a range the printer gives, or the values the
  // controls name); one outside takes the driver's default. Called by
  // MendRefusedFields.
  void MendRangedSettings();
  // A watermark named in the settings with "no pages": the name gives way
  // (no watermark chosen); called by MendRefusedFields.
  void MendWatermarkPages();
  // The driver's own choices that need a unit the printer no longer has
  // installed taken away (stapling without a stapler, booklet printing
  // without the duplex unit, an output bin of an output device that is not
  // there, job retention without the hard disk); called by
  // MendRefusedFields.
  void MendUninstalledChoices();
  // While forms are assigned to trays, the papers and paper types no tray
  // holds give way as the sheets' form-to-tray rule has them (the first
  // paper assigned, automatic selection of the type); called by
  // MendRefusedFields. True when the paper changed.
  bool MendUnderForms();
  // While forms are assigned to trays, the paper types the settings keep
  // held to the paper as the form-to-tray rule holds them: a type no tray
  // holds with the paper gives way to automatic selection.
  void HoldTypesToPaper(GAttributeComposite* settings, int16_t paper);
  // Called as the settings take the paper of the public fields: where their
  // own paper, one no tray holds, gives way to the paper assigned first
  // (taken), the paper types are held to the paper that gives way first.
  void HoldTypesToPaperGivingWay(GAttributeComposite* settings, int16_t taken);
  // The Finishing page's choices that the paper and the other choices rule
  // out, taken back as the page's booklet and staple rules take them
  // (model/GFinishingChoices.h): a booklet for each reason the booklet
  // rule gives, stapling on a paper or paper type the output accessory
  // does not staple; the output bin follows stapling. Called by
  // MendRefusedFields, after the forms had their say on the paper. True
  // when two-sided printing changed, which the public fields name. A
  // booklet is held to the items the page lists for the paper too.
  bool MendFinishingChoices();
  // An automatic bin or a bin of the output accessory gives way to the top
  // bin where the accessory's bins do not take the paper or its type, or
  // the PJL job commands the printer needs to choose the bin are off, as
  // the Destination page's output bin rule has it (one answer for both,
  // model/GOutputBinChoice.h); stapling goes with the stapling bin.
  void MendOutputBin();
  // On a printer that needs the PJL job commands, they go on for each
  // choice the Configure page's rule turns them on for: Sparetone on, Zep
  // off, job retention on, a bin other than the top one (the bin as it
  // holds; a missing value read as 0, as the sheet reads it).
  void MendPjlJobCommands();
  int BookletBindings();
  // Fields the driver's check of a DEVMODE refuses take the default's
  // settings, or leave dmFields; called by MendRefusedFields.
  void MendRefusedPublicFields();
  // The custom size kept while another paper is chosen, held to the
  // printer's custom-size limits; called by MendRefusedFields.
  void MendCustomSize();
  // The paper printed: TargetSizeChoice while "Print Document On" is on,
  // else PaperSize.
  int16_t PrintedPaper();
  // The paper type of the setting (MediaType, MediaTypeRest) as the Paper
  // page shows it with the paper printed.
  RWCString MediaTypeAsShown(int32_t id, int16_t paper);
  // The form-to-tray assignments: the driver instance's, else the
  // configuration's; null when there are none.
  GFormToTrayDatabase* FormAssignments();
  // Whether the printer offers the output bin (an OutputBin code): a bin of
  // one of its output devices that is built in or installed, as the
  // Destination page lists them; the printer's own second bin only while
  // no output accessory is installed or named (accessoryNamed: the
  // installed options name one, a text no device has too). True for a
  // printer that lists no devices.
  static bool OffersOutputBin(MPersistentObject* configuration, int32_t code, bool accessoryNamed);
  // The bin that stands for one the printer does not offer.
  static constexpr int16_t kTopOutputBin = 1;
  // The printer's own second bin, which no accessory limits.
  static constexpr int16_t kSecondOutputBin = 2;
  // The bin stapled jobs go to (the booklet maker's, with the booklet maker).
  static constexpr int16_t kStaplingOutputBin = 3;
  // The bin the booklet maker staples into.
  static constexpr int16_t kBookletMakerBin = 4;

  // ---- Own operations, in slot order ----
  virtual void ApplyColorPolicy();
  virtual void ApplyCollatePolicy();
  // The policy on the public record alone (ApplyCollatePolicy then lets the
  // settings follow).
  void ApplyCollatePolicyToFields();
  virtual int GetSpecVersion() = 0;
  virtual int GetDriverVersion() { return 24; }
  // 1 valid, 0 invalid; *badFields gets the dmFields bits of the rejected
  // fields. checkAll 0 stops at the first rejection.
  virtual int Validate(void* reserved, const DEVMODEW* dm, int checkAll, uint32_t* badFields);
  // Same dmSize and dmDriverExtra as the own buffer and the same bytes.
  virtual int IsEqual(const DEVMODEW* dm);
  virtual int IsEmfDatatype() { return IsEmfFlagSet(); }
  virtual void SetDefaults();
  // The public record SetDefaults writes, into dm.
  void WriteDefaultPublicFields(uint8_t* dm);
  virtual int ResolutionForQuality(GAttributeComposite* settings, int16_t quality, int16_t* x, int16_t* y,
                                   int16_t* bits);
  virtual int QualityForResolution(GAttributeComposite* settings, int16_t x, int16_t y, int16_t* quality);
  // 1 when the name names a form of the printer's spooler (out: the
  // form's paper id, 0 without one) or is empty; 0 when it names no form.
  virtual int IsFormNameAccepted(const RWWString& formName, int16_t* out, int16_t x, int16_t y, int16_t orientation);
  // The name of the custom size, as DC_PAPERNAMES gives it (the resource
  // module's string, else the module's own); empty when neither has it.
  static RWWString CustomSizeName(GDriverInstance* instance);
  // A string of the printer's resource module, else of the module's own table.
  static RWWString ResourceString(GDriverInstance* instance, UINT id);
  // Whether the form name is that of the custom size.
  bool NamesCustomSize(const RWWString& formName);
  // Whether a DEVMODE names a form: DM_FORMNAME set in a record of the
  // layout that has the field (0x0400 on) whose dmSize reaches past it. A
  // shorter record of that layout (an application built for an earlier
  // size) has it as much as a full one.
  static bool NamesForm(const DEVMODEW* dm);
  virtual int ReservedQuery(int a, int b);
  virtual int MediaTypeForSource(MPersistentObject* configuration, int16_t source, RWCString* mediaType);
  virtual int SourceForMediaType(MPersistentObject* configuration, const RWCString& mediaType, int16_t* source);

  // ---- What the printer offers ----
  // One answer for the capability queries, the mappings of the public
  // fields and Validate, read from the printer configuration as the
  // installable options left it (ApplyDocumentSettings).
  // Whether the printer collates copies (the Plurex unit).
  static bool CollatesCopies(MPersistentObject* configuration);
  // Whether the printer prints both sides: with its duplex unit, or by
  // manual duplex.
  static bool PrintsBothSides(MPersistentObject* configuration);
  // Whether forms are assigned to trays (the installable options last
  // applied, else the configuration's database): then the form source is
  // the only source offered.
  bool FormsAssigned();
  // Whether a job takes the paper source a DEVMODE names (dmDefaultSource):
  // a tray of an installed input device under its spooler bin, or a media
  // type's source.
  bool IsSourceOffered(int16_t source);
  // Whether the source of the output-bin walk stands for a media type that
  // a job takes: the type the source gives gives the source back, so that
  // the DEVMODE names it again.
  bool IsTypeSourceOffered(int16_t source);
  // The source that stands for a tray that is not installed: the spooler's
  // automatic bin when the printer offers it, else its first tray; 0 when
  // it offers no tray.
  int16_t FallbackSource();

 protected:
  // The printer configuration of the instance, or null.
  MPersistentObject* Configuration();
  // The Resolution attribute of the settings, or the settings themselves
  // when they have none: where 323, 324, 325 and 902 are looked up.
  static MPersistentObject* ResolutionScope(MPersistentObject* settings);
  // The custom-size limits of the printer media pool at the resolution, in
  // tenths of a millimetre; false for a missing medium or resolution.
  bool CustomLimit(int16_t paperId, int16_t x, int16_t y, int16_t* width, int16_t* length);

 private:
  // A setting of MendRangedSettings and the values it may hold.
  struct RangedSetting;
  static const RangedSetting kRangedSettings[];
  bool IsInRange(const RangedSetting& ranged, int32_t value);
  // The paper's short and long side in inches at the settings' resolution,
  // as the sheets' rules measure it; false without a medium.
  bool MeasurePaper(int16_t paperId, double* shortSide, double* longSide);

  // The table of public fields that the two mappings and Validate walk: one
  // row per field with its mapping each way and its check (see the .cpp).
  struct FieldPass;
  struct FieldRow;
  struct FieldRows;
  // A pass over the table on these settings (null for the checks).
  FieldPass MakeFieldPass(GAttributeComposite* settings);
};
