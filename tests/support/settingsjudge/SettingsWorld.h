// The settings judge's world: the sample printer on the stand-in with the
// module loaded as qvhost loads it (its image mapped by the platform's
// loader, the family's resource library beside it with its pictures, the
// module its own UI provider), set up by the spooler's printer event, with
// a configuration library offering the features a sequence names. Every
// call goes through the module's exports as applications, users (the
// property sheets, through the stand-in's user actions) and the spooler
// make it; each DEVMODE the module hands out is recorded with the path it
// came by, for the judge to check. Jobs are printed with the host's own
// print path (qvhost print, in process) in the three languages, and the
// settings a job's print path reads are read the same way, by the host's
// copy of the driver's settings base.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/MPersistentObject.h"
#include "w32test/Testing.h"
#include "win32/Types.h"

namespace qvtest {

using SettingsBytes = std::vector<uint8_t>;

// A feature the configuration library offers at the printer's set-up.
struct LibraryFeature {
  std::string path;    // "printing/Copies"
  std::string option;  // "3"
  bool locked = false;
};

// A DEVMODE the module handed out, and the way it came.
struct HandedOut {
  std::string path;  // "DrvDocumentProperties", "DrvConvertDevMode", "printer", ...
  SettingsBytes bytes;
  std::u16string printer;  // the printer it was handed out for
};

// A job printed in one language: its bytes, or why it did not print.
struct PrintedJob {
  std::string language;
  int status = 0;          // qvhost print's status (0 printed)
  std::string message;     // why not, when it did not print
  std::string bytes;       // the job file
};

class SettingsWorld {
 public:
  static constexpr const char16_t* kPrinter = u"Front Desk";
  static constexpr size_t kDevModeSize = 1172;

  SettingsWorld();
  ~SettingsWorld();
  SettingsWorld(const SettingsWorld&) = delete;
  SettingsWorld& operator=(const SettingsWorld&) = delete;

  // A fresh stand-in with the sample printer (its DEVMODE settings written
  // with the compact codec when codec is 1), the configuration library
  // offering `library` (none installed when empty), the module loaded and
  // the printer set up. False with a message when a step fails.
  // The printer is named name (kPrinter when empty).
  bool Start(int codec, const std::vector<LibraryFeature>& library, std::string* why,
             const std::u16string& name = std::u16string());
  // A second printer of the driver, added to the spooler and set up by the
  // printer event as the first was (the same configuration library).
  bool AddPrinter(const std::u16string& name, std::string* why);
  // The printer every call goes to from now on: 0 the first, 1 the second.
  void Use(int which);
  int active() const { return active_; }
  // The printer of that name (the first when none is).
  int IndexOf(const std::u16string& name) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<int>(i);
    return 0;
  }
  int PrinterCount() const { return static_cast<int>(names_.size()); }
  // The name of the printer in use.
  const std::u16string& Name() const { return name_; }
  // The module let go and loaded again: only the stand-in's state lasts.
  bool Reload(std::string* why);
  void Stop();

  // ---- The exports ----
  // DrvDocumentProperties(mode) on the printer with in (may be null);
  // out is sized to the module's DEVMODE. The answer.
  LONG DocumentProperties(SettingsBytes* out, SettingsBytes* in, DWORD mode);
  // DrvConvertDevMode(CDM_CONVERT) of in into a buffer of the driver's
  // defaults (CDM_DRIVER_DEFAULT); false when refused.
  bool Convert(SettingsBytes in, SettingsBytes* out);
  bool DriverDefaults(SettingsBytes* out);
  // DrvConvertDevMode(CDM_CONVERT) of in into an output buffer of `given`
  // bytes (guarded by bytes past it): the answer, the size it says is
  // needed, the last error and whether it wrote past the buffer.
  struct ShortConversion {
    bool answer = false;
    LONG needed = 0;
    DWORD error = 0;
    bool overrun = false;
  };
  ShortConversion ConvertShort(SettingsBytes in, LONG given);
  // DrvDeviceCapabilities with the DEVMODE (null: the printer's); the
  // answer, and the entries when the answer is a count.
  LONG Capability(WORD index, SettingsBytes* dm, std::vector<uint8_t>* output = nullptr);
  std::vector<int> Words(WORD index, SettingsBytes* dm);             // DC_BINS, DC_PAPERS
  std::vector<std::u16string> Names(WORD index, size_t width, SettingsBytes* dm);  // DC_BINNAMES, DC_PAPERNAMES
  std::vector<std::pair<int, int>> Resolutions(SettingsBytes* dm);
  // DevQueryPrintEx: whether a job with the DEVMODE prints; the reason when
  // not.
  bool Query(const SettingsBytes& dm, std::u16string* reason);

  // The document sheet as an application opens it
  // (DrvDocumentProperties with DM_PROMPT) over in, the user's actions on
  // the pages (by template), ended with OK or Cancel; the answer, and the
  // DEVMODE written into out (left as it was when nothing was written).
  LONG DocumentSheet(SettingsBytes* in, std::map<UINT, std::vector<w32test::DialogAction>> pages, bool ok,
                     SettingsBytes* out);
  // The device sheet as the printers folder opens it (PrinterProperties),
  // ended with OK or Cancel; the answer.
  BOOL DeviceSheet(std::map<UINT, std::vector<w32test::DialogAction>> pages, bool ok);

  // The spooler's copy of the printer's DEVMODE, and a new one stored there
  // (as SetPrinter level 2 stores it).
  SettingsBytes PrinterDevMode() const;
  bool StorePrinterDevMode(SettingsBytes dm);

  // The message boxes shown so far, for telling whether a step said
  // something to the user.
  size_t MessageCount() const;

  // ---- The print path's side (the host's copy of the driver) ----
  // The document settings a job's print path works with for the DEVMODE
  // (null: the printer's), joined with the printer's data; null when they
  // cannot be made.
  std::unique_ptr<MPersistentObject> JobSettings(const SettingsBytes* dm);
  // The DEVMODE the driver writes for dm with one of its own settings (a
  // value attribute of that id) set to value; empty when dm's settings do
  // not hold it. And the ids of the value settings dm holds, in order.
  // Written as the driver writes it, its public fields settle and the
  // driver's checks mend what they refuse; raw, the value is packed into
  // dm's private area as it is and the public fields stay dm's, as an
  // application that edits the private area would write it.
  SettingsBytes WithPrivateSetting(const SettingsBytes& dm, int32_t id, int16_t value, bool raw = false);
  // The same with the settings changed by edit, which may change several
  // at once (false: nothing to change, empty). Taken in, dm's settings are
  // checked as the driver checks them; the edit comes after.
  SettingsBytes WithPrivateEdit(const SettingsBytes& dm, bool raw, const std::function<bool(MPersistentObject*)>& edit);
  std::vector<int32_t> PrivateSettingIds(const SettingsBytes& dm);
  // Prints a one-page job with the DEVMODE in the language ("pcl5e",
  // "pclxl", "postscript").
  PrintedJob Print(const SettingsBytes& dm, const std::string& language);

  // ---- The configuration library changed after the set-up ----
  // The feature set in the library's tree; install puts the library into
  // the driver's directory first, with the contexts a library lists.
  bool ChangeLibrary(const LibraryFeature& feature, bool install);
  // The spooler's printer event that sets the printer up, run again.
  bool SetUpAgain();

  // ---- A driver upgrade over what an earlier driver left ----
  // dm with its settings in the earlier driver's layout: written through
  // the persisted-object framing whatever the codec, zlib-compressed or
  // (lzw) LZW-packed; empty when its settings cannot be read or the packed
  // form does not fit the area.
  SettingsBytes InEarlierForm(const SettingsBytes& dm, bool lzw);
  // The printer's stored groups ("365", "366", "368", "QuicksetPool"), each
  // one present written again in the portable form, as an earlier driver
  // stored them; how many were.
  int StoreGroupsInPortableForm();
  // DrvUpgradePrinter (level 1) for the printer, as the spooler calls it
  // when the new driver is installed; the answer.
  BOOL UpgradePrinter();

  // Every DEVMODE handed out since the last Take, with its path.
  std::vector<HandedOut> TakeHandedOut();

  // The configuration library's exports since it was installed
  // ("path=option").
  std::vector<std::string> LibraryExports() const;
  // Adds the factory contexts' features, which the device sheet's OK from
  // the printers folder exports the module's settings into.
  void OfferFactoryContexts(const std::vector<LibraryFeature>& features);
  int codec() const { return codec_; }

 private:
  bool LoadModule(std::string* why);
  void ClosePrinters();
  void Record(const std::string& path, const SettingsBytes& bytes);
  template <class Proc>
  Proc Entry(const char* name) const;

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;  // the printer in use
  std::u16string name_ = kPrinter;
  std::vector<std::u16string> names_{kPrinter};
  std::vector<HANDLE> handles_{nullptr};
  int active_ = 0;
  int codec_ = 0;
  std::string modelFile_;  // the sample model as this world's printer has it, on the host
  std::string pageFile_;
  std::vector<HandedOut> handedOut_;
};

}  // namespace qvtest
