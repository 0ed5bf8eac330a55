#include "host/HostModule.h"

#include <chrono>
#include <string>
#include <thread>

#include "resources/AboutPictures.h"
#include "resources/BannerPictures.h"
#include "resources/CursorIds.h"
#include "resources/DialogTemplates.h"
#include "resources/FamilyStringTable.h"
#include "resources/PreviewPictures.h"
#include "resources/PrinterPictures.h"
#include "resources/TipPictures.h"
#include "w32host/Administration.h"
#include "w32host/Pictures.h"
#include "win32/Module.h"

namespace {
constexpr const char16_t* kResourceModuleName = u"QVRS4700.DLL";
}  // namespace

void HostModule::AddPictures(const std::u16string& library) {
  // The printer pictures the pages compose, and the hand cursor over their
  // trays and bins.
  size_t bitmaps = 0;
  const IMAGE_RESOURCE_BITMAP* pictures = PrinterPictureEntries(&bitmaps);
  w32host::AddResourceBitmaps(library, pictures, bitmaps, {CursorIds::kHand});
  // The binding pictures of the page preview.
  const IMAGE_RESOURCE_BITMAP* bindings = PreviewPictureEntries(&bitmaps);
  w32host::AddResourceBitmaps(library, bindings, bitmaps, {});
  // The Effects page's banner and its mask.
  const IMAGE_RESOURCE_BITMAP* banner = BannerPictureEntries(&bitmaps);
  w32host::AddResourceBitmaps(library, banner, bitmaps, {});
  // The about button's picture and the about box's logo, with their masks.
  const IMAGE_RESOURCE_BITMAP* about = AboutPictureEntries(&bitmaps);
  w32host::AddResourceBitmaps(library, about, bitmaps, {});
  // The feature tips' buttons, plain and pressed.
  const IMAGE_RESOURCE_BITMAP* tips = TipPictureEntries(&bitmaps);
  w32host::AddResourceBitmaps(library, tips, bitmaps, {});
}

std::u16string HostModule::AddResourceLibrary(Resources resources) {
  // The module's texts and the family's own (the names of its trays and
  // bins and the texts the pages leave to the library).
  const std::u16string library = std::u16string(kDriverDirectory) + u"\\" + kResourceModuleName;
  w32host::AddResourceLibrary(library, ResourceLibraryStrings());
  // The pages' dialog templates, which the sheets and the print-time
  // messages show from the library.
  size_t dialogs = 0;
  const IMAGE_RESOURCE_DIALOG* templates = DialogTemplateEntries(&dialogs);
  w32host::AddResourceDialogs(library, templates, dialogs);
  if (resources == Resources::kWithPictures) AddPictures(library);
  return library;
}

bool HostModule::Open(const std::string& file, Resources resources, std::string* why) {
  // The platform's loader maps the module from its file, with the resources
  // its image carries, and attaches it.
  w32host::SetModuleImage(kModulePath, file);
  AddResourceLibrary(resources);
  instance_ = LoadLibraryW(kModulePath);
  if (instance_ == nullptr) {
    const DWORD error = GetLastError();
    *why = error == ERROR_DLL_INIT_FAILED ? "the module " + file + " refused to attach"
                                          : "cannot load the module " + file + " (error " + std::to_string(error) + ")";
    return false;
  }
  loaded_ = true;
  return true;
}

void HostModule::Detach() {
  if (loaded_) FreeLibrary(instance_);
  loaded_ = false;
}

void HostModule::Close() {
  Detach();
  if (instance_ != nullptr) {
    // The keeper thread gives its reference back within a period or two;
    // the last reference detaches and unmaps the module.
    for (int i = 0; i < 2000 && w32host::ModuleLoadCount(kModulePath) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  instance_ = nullptr;
}

void* HostModule::Symbol(const char* name) const {
  return instance_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(instance_, name)) : nullptr;
}
