// The font DIMM installer: turns the font files a user picked for a new
// font DIMM (printer font metrics ".pfm", font cartridge metrics ".pcm" or a
// ready font descriptor ".qvd") into the descriptor file of the first free
// DIMM device and registers it, asks the font tool module to install a
// matching screen font for every imported font, and collects the files
// that failed in three lists for the error dialog. The imported files are
// untrusted; what is read of them is read by FontImportFormat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"

class GDriverInstance;
class GFontDimm;
class GFontDimmInstaller;

// The files of a directory that match a pattern, in the order the file
// search returns them.
class GFontFileList {
 public:
  GFontFileList(const RWWString& directory, const RWWString& pattern);

  int GetCount() const { return static_cast<int>(names_.size()); }
  // The name of file i (empty outside the list) and its path.
  RWWString GetName(int index) const;
  RWWString GetPath(int index) const;

 private:
  RWWString directory_;  // ends with a backslash
  RWWString pattern_;
  std::vector<RWWString> names_;
};

// The base of the importers: the file imported, and what it gives the
// descriptor: the font name, the selection string and the entry's fixed
// part.
class GFontFileImporter {
 public:
  explicit GFontFileImporter(const RWWString& source);
  GFontFileImporter(const GFontFileImporter&) = delete;
  GFontFileImporter& operator=(const GFontFileImporter&) = delete;

  virtual ~GFontFileImporter();
  // 1 on success.
  virtual int Run() = 0;
  // The fixed part built by Run (an empty buffer before).
  virtual const std::vector<uint8_t>& GetFixedBuffer() const;
  virtual const RWWString& GetSourcePath() const;
  virtual const RWWString& GetFontName() const;
  virtual const RWWString& GetSelection() const;
  virtual void FreeBuffer();
  // Frees the old buffer and makes one of n zero bytes: 1 on success.
  virtual int AllocateBuffer(size_t n);

  // Reads a whole imported file: false when it cannot be opened, is not
  // smaller than the import limit or does not read completely.
  static bool ReadImportFile(const RWWString& path, std::vector<uint8_t>* bytes);

 protected:
  RWWString source_;
  RWWString fontName_;
  RWWString selection_;
  std::vector<uint8_t> fixed_;
};

// Imports one PFM file.
class GPfmImporter : public GFontFileImporter {
 public:
  static constexpr int kFontToolName = StringIds::kFontToolName;
  static constexpr int kFontToolMissing = StringIds::kFontToolMissing;
  static constexpr int kFontToolMissingTitle = StringIds::kFontToolMissingTitle;

  GPfmImporter(const RWWString& source, GDriverInstance* instance);
  ~GPfmImporter() override;

  int Run() override;

  // What the error lists show of the file: the source path at first, the
  // face once it is known.
  const RWWString& GetDisplayText() const { return display_; }
  int IsUnsupported() const { return unsupported_; }
  int IsInstalled() const { return installed_; }
  int GetEscapeForm() const { return escapeForm_; }

 private:
  // The first of the PFM's commands the printer accepts, with its
  // selection string and form: 1 when one is accepted.
  int ParseSelectionEscape(const std::vector<std::string>& escapes, std::string* accepted);
  // Has the font tool module install the screen font, then looks for it
  // among the screen's families.
  void InstallScreenFont();

  GDriverInstance* instance_;
  RWWString display_;
  int unsupported_ = 0;
  int installed_ = 0;
  RWWString escapeText_;
  int escapeForm_ = 0;
};

// Imports the PFM images of one PCM file into the writer.
class GPcmImporter : public GFontFileImporter {
 public:
  GPcmImporter(const RWWString& source, GFontDimm* writer, GFontDimmInstaller* installer, GDriverInstance* instance);
  ~GPcmImporter() override;

  // 1 when at least one image was imported; the writer's DIMM name is then
  // the cartridge title.
  int Run() override;
  const RWWString& GetTitle() const { return title_; }

 private:
  RWWString title_;
  GFontDimm* writer_;
  GFontDimmInstaller* installer_;
  GDriverInstance* instance_;
};

class GFontDimmInstaller : public GFeatureAccessor {
 public:
  static constexpr int kFirstDimmDevice = 6;
  static constexpr int kLastDimmDevice = 9;

  explicit GFontDimmInstaller(GUISession* session);
  ~GFontDimmInstaller() override;

  // Imports the selected files of the location matching the type ("*.pfm",
  // "*.pcm" or "*.qvd"): 1 when at least one file was imported.
  virtual int RunImport(const RWWString& location, const RWWString& type);

  // Copies a descriptor file into the driver directory, under a name of
  // its own, for the free device: 1 when copied and registered.
  int ImportDescriptor(const RWWString& source, const RWWString& name);
  // Adds what a PFM import gave to the writer and files the import in the
  // error lists: 1 when the font was added.
  int AddImportedFont(GPfmImporter& importer, GFontDimm& writer);

  void SetDimmName(const RWWString& name) { dimmName_ = name; }
  const RWWString& GetDimmName() const { return dimmName_; }
  // Names are kept upper-cased.
  void AddSelectedFile(const RWWString& name);
  // Clears the selection and the error lists.
  void ClearSelection();
  int GetSelectedCount() const { return static_cast<int>(selected_.size()); }
  // The free DIMM device (6..9), or 10; looked up again while it is 10.
  int GetFreeDevice();

  const std::vector<RWWString>& GetInvalidFiles() const { return invalid_; }
  const std::vector<RWWString>& GetUnsupportedFiles() const { return unsupported_; }
  const std::vector<RWWString>& GetUninstalledFonts() const { return uninstalled_; }
  void AddInvalidFile(const RWWString& text) { invalid_.push_back(text); }

  GDriverInstance* GetInstance() const;

 private:
  bool IsSelected(const RWWString& name) const;

  RWWString dimmName_;
  int freeDevice_;
  std::vector<RWWString> selected_;
  std::vector<RWWString> invalid_;
  std::vector<RWWString> unsupported_;
  std::vector<RWWString> uninstalled_;
};
