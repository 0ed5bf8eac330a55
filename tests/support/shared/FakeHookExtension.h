// A driver extension with a runtime module, as the page filters' tests see
// it: the module is an entry of the stand-in's module table in the driver
// directory ("C:\Drivers\hookrt.dll"), and the extension is registered in
// slot 0 of the document settings' extension registry. The module answers
// each job and page event with the bytes the test scripted for it and
// records the events it was asked for. A test installs it with
// FakeHookExtension, which also puts a factory naming the driver directory
// into the upward services, and removes both when it goes.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/GDriverExtension.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "w32test/Testing.h"

namespace qvtest {

struct HookExtensionScript {
  std::map<int32_t, std::string> data;  // the bytes answered per event
  std::vector<int32_t> events;          // every event asked, in order
  int jobs = 0;                         // runtime inits
  int ends = 0;                         // runtime ends
};

inline HookExtensionScript& HookScript() {
  static HookExtensionScript script;
  return script;
}

inline int16_t HookRuntimeInit(void*, int32_t* mask, void*) {
  ++HookScript().jobs;
  *mask = 0;
  for (int32_t event : {ExtensionEvent::kJobStartPjl, ExtensionEvent::kJobEndPjl, ExtensionEvent::kJobStartPdl,
                        ExtensionEvent::kJobEndPdl, ExtensionEvent::kPageStart, ExtensionEvent::kPageEnd,
                        ExtensionEvent::kPageStartSecondPass, ExtensionEvent::kPageEndSecondPass})
    *mask |= event;
  return 0;
}
inline void HookRuntimeEnd(void*) { ++HookScript().ends; }
inline int16_t HookRuntimeEvent(int32_t event, void** data, uint16_t* length, void*) {
  HookScript().events.push_back(event);
  auto it = HookScript().data.find(event);
  if (it == HookScript().data.end()) return 1;
  char* copy = new char[it->second.size() + 1];
  std::memcpy(copy, it->second.data(), it->second.size() + 1);
  *data = copy;
  *length = static_cast<uint16_t>(it->second.size());
  return 0;
}
inline void HookRuntimeFree(void* data, void*) { delete[] static_cast<char*>(data); }
inline int16_t HookRuntimeQuery(int32_t id, void* table) {
  if (id != kExtensionRuntimeInterface) return 5;
  auto* runtime = static_cast<ExtensionRuntimeTable*>(table);
  runtime->init = &HookRuntimeInit;
  runtime->end = &HookRuntimeEnd;
  runtime->event = &HookRuntimeEvent;
  runtime->free = &HookRuntimeFree;
  return 0;
}

class FakeHookExtension {
 public:
  static constexpr const char16_t* kModulePath = u"C:\\Drivers\\hookrt.dll";

  // Registers the extension in the document settings (which stay the
  // caller's) and installs its module; the script starts empty.
  explicit FakeHookExtension(GAttributeComposite* documentSettings) {
    HookScript() = HookExtensionScript();
    factory_ = std::make_unique<ScriptedFactory>();
    services_.Change([&](GUpwardServices& s) { s.factory = factory_.get(); });
    w32test::ModuleSpec spec;
    spec.name = u"hookrt.dll";
    spec.path = kModulePath;
    spec.exports["QVExt_QueryInterface"] = w32test::Export(&HookRuntimeQuery);
    w32test::InstallModule(spec);
    using namespace GFeatureIds;
    GAttributeComposite* entry = Group(0, {Text(kExtensionVendor, "Fabrikam"), Text(kExtensionId, "ext.hooks"),
                                           Text(kExtensionVersion, "1.0"), Value(kExtensionFlags, kExtensionHasRuntimeModule),
                                           Text(kExtensionUIModuleName, "1"), Text(kExtensionModuleName, "hookrt.dll"),
                                           Text(kExtensionSupport, "Page marks"), Text(kExtensionNote, "marks.hlp"),
                                           Value(kExtensionIndex, 0)});
    documentSettings->AddChild(Group(kExtensionRegistryGroup, {Group(kRegisteredExtensions, {entry})}));
  }
  ~FakeHookExtension() {
    w32test::RemoveModule(u"hookrt.dll");
    services_.Restore();
  }
  FakeHookExtension(const FakeHookExtension&) = delete;
  FakeHookExtension& operator=(const FakeHookExtension&) = delete;

  HookExtensionScript& Script() { return HookScript(); }

 private:
  ScopedUpwardServices services_;
  std::unique_ptr<ScriptedFactory> factory_;
};

}  // namespace qvtest
