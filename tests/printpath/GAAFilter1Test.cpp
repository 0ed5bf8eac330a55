// The driver-extension hook filters: which extension hooks each one calls
// at the job's boundaries, what they pass unchanged, the pages they reach
// inside a spooled page on disk, and their empty stored form.
#include "printpath/filters/GAAFilter1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/ExtensionTestSupport.h"
#include "support/shared/FakeHookExtension.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ExtTestCommand;

// A print-side instance with document settings of its own.
class HookFilterInstance : public qvtest::PrinterConfiguredInstance {
 public:
  // The instance is built on a peripheral configuration and then handed a stored device-options
  // composite, so the fake extension has document settings to attach to; GetDocumentSettings
  // returns that stored composite as it is.
  HookFilterInstance() : PrinterConfiguredInstance(new GConfiguration(GFeatureIds::kPeripheralConfiguration)) {
    SetStoredDocumentSettings(new GAttributeComposite(&GFeatureIds::kDeviceOptions));
  }
  GAttributeComposite* GetDocumentSettings() override { return StoredDocumentSettings(); }
};

// dynamic_cast gives nullptr when the handle's pointee is not a GCommand, so a wrong result shows
// up as a failed comparison rather than a bad pointer.
GCommand* CommandIn(const GCountedPtr& handle) { return dynamic_cast<GCommand*>(handle.Pointee()); }

std::string PassedBytes(GCommand* command) {
  auto* passThrough = dynamic_cast<GPassThroughCommand*>(command);
  if (passThrough == nullptr) return "<none>";
  return std::string(reinterpret_cast<const char*>(passThrough->GetData()), passThrough->GetLength());
}

class HookFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { w32test::Reset(); }
  void TearDown() override { w32test::Reset(); }
  // The command is held by a counted handle while the filter sends it; the returned handle is what
  // keeps the filter's output alive afterwards.
  GCountedPtr Through(GPeripheral& filter, GCommand* command) {
    GCountedPtr held(command);
    return filter.Send(command);
  }
  // The instance may be nullptr, which the first test relies on to run a job with no instance at
  // all.
  GCommand* DocumentStart(GDriverInstance* instance) {
    return new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, new GState);
  }
};

TEST_F(HookFilterTest, WithoutAnExtensionEveryCommandPassesAsItCame) {
  // No instance at all, and an instance whose printer has no extension
  // registered.
  HookFilterInstance instance;
  // Each filter meets both jobs. In either one, every command must come back as the very same
  // pointer it went in as.
  for (GDriverInstance* job : {static_cast<GDriverInstance*>(nullptr), static_cast<GDriverInstance*>(&instance)}) {
    GAAFilter1 first;
    GAAFilter2 second;
    for (GPeripheral* filter : {static_cast<GPeripheral*>(&first), static_cast<GPeripheral*>(&second)}) {
      SCOPED_TRACE(job == nullptr ? "no instance" : "no extension");
      GCountedPtr start(DocumentStart(job));
      EXPECT_EQ(Through(*filter, CommandIn(start)).Pointee(), start.Pointee());
      // Page start, the class id 603, page end and document end are each sent as a bare test
      // command of that class.
      for (RWClassID classId : {GPageStartClassId, RWClassID{603}, GPageEndClassId, GDocumentEndClassId}) {
        GCountedPtr command(new ExtTestCommand(classId));
        EXPECT_EQ(Through(*filter, CommandIn(command)).Pointee(), command.Pointee()) << classId;
      }
    }
    // The first filter keeps the document start's instance, nullptr included. The second reports
    // that instance's driver extension, or nullptr when there is no instance.
    EXPECT_EQ(first.GetInstance(), job);
    EXPECT_EQ(second.GetExtension(), job != nullptr ? instance.GetDriverExtension() : nullptr);
  }
}

TEST_F(HookFilterTest, TheFirstFilterStartsTheJobAndTheSecondEndsItEachWithItsOwnPass) {
  HookFilterInstance instance;
  // The fake hooks onto the instance's document settings. A scripted data entry for an event makes
  // the fake return those bytes when that hook is called.
  qvtest::FakeHookExtension extension(instance.GetDocumentSettings());
  extension.Script().data[ExtensionEvent::kPageStart] = "first start";
  extension.Script().data[ExtensionEvent::kPageEndSecondPass] = "second end";
  GAAFilter1 first;
  GAAFilter2 second;
  // The first filter's output is the second filter's input, as in a print path, so each boundary
  // passes both hooks.
  auto both = [&](GCommand* command) {
    GCountedPtr afterFirst = Through(first, command);
    return second.Send(CommandIn(afterFirst));
  };

  GCountedPtr start(DocumentStart(&instance));
  EXPECT_EQ(both(CommandIn(start)).Pointee(), start.Pointee());
  // One document start opens exactly one extension job and loads the extension module once.
  EXPECT_EQ(extension.Script().jobs, 1);
  EXPECT_EQ(w32test::ModuleLoadCount(qvtest::FakeHookExtension::kModulePath), 1u);

  // The page start: the extension's first-pass bytes follow it; its second
  // pass has nothing to add.
  GCountedPtr pageStart(new GPageStart(new GState));
  GCountedPtr sent = both(CommandIn(pageStart));
  auto* composite = dynamic_cast<GCommandComposite*>(sent.Pointee());
  ASSERT_NE(composite, nullptr);
  // The first-pass bytes travel as a pass-through command placed after the original page start,
  // inside one composite.
  ASSERT_EQ(composite->GetEntryCount(), 2);
  EXPECT_EQ(composite->MemberAt(0), pageStart.Pointee());
  EXPECT_EQ(PassedBytes(composite->MemberAt(1)), "first start");

  // A drawing passes both untouched; the second filter takes none of its
  // settings in.
  auto* drawing = new ExtTestCommand(603);
  drawing->GetSettings()->AddChild(new GValueAttribute(7, &GFeatureIds::kPageCopies));
  GCountedPtr drawn(drawing);
  EXPECT_EQ(both(drawing).Pointee(), drawing);
  // A page-copies setting on the drawing must not reach the second filter's current state.
  EXPECT_EQ(second.GetCurrentState()->GetEntryCount(), 0);

  // The page end: the second pass's bytes come first.
  GCountedPtr pageEnd(new GPageEnd);
  // At the page end the order flips: the second pass's bytes come before the page end itself.
  sent = both(CommandIn(pageEnd));
  composite = dynamic_cast<GCommandComposite*>(sent.Pointee());
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(PassedBytes(composite->MemberAt(0)), "second end");
  EXPECT_EQ(composite->MemberAt(1), pageEnd.Pointee());

  GCountedPtr end(new GDocumentEnd);
  both(CommandIn(end));
  EXPECT_EQ(extension.Script().ends, 1);
  // The document end ends the job and unloads the module. The recorded events show each boundary
  // calling the first-pass hook before the second-pass hook.
  EXPECT_EQ(w32test::ModuleLoadCount(qvtest::FakeHookExtension::kModulePath), 0u);
  EXPECT_EQ(extension.Script().events,
            (std::vector<int32_t>{ExtensionEvent::kJobStartPjl, ExtensionEvent::kJobStartPdl, ExtensionEvent::kPageStart,
                                  ExtensionEvent::kPageStartSecondPass, ExtensionEvent::kPageEnd,
                                  ExtensionEvent::kPageEndSecondPass, ExtensionEvent::kJobEndPjl,
                                  ExtensionEvent::kJobEndPdl}));
}

TEST_F(HookFilterTest, TheSecondFilterReachesThePageBoundariesOfASpooledPage) {
  // The spool directory has to exist before the on-disk composite can create its record file.
  w32test::MakeDirectories(u"C:\\Spool");
  HookFilterInstance instance;
  qvtest::FakeHookExtension extension(instance.GetDocumentSettings());
  extension.Script().data[ExtensionEvent::kPageStartSecondPass] = "on disk";
  // The first filter starts the extensions' job; the second only takes it.
  GAAFilter1 first;
  GAAFilter2 second;
  GCountedPtr start(DocumentStart(&instance));
  // Only the first filter starts the extension job. Clearing the events afterwards leaves just the
  // spooled page's hooks to check.
  Through(first, CommandIn(start));
  Through(second, CommandIn(start));
  extension.Script().events.clear();

  // A spooled page without a page end: its page start alone is hooked.
  auto* page = new GCommandCompositeOnDisk(RWWString(u"C:\\Spool\\hooks.spl"), 1, nullptr);
  GCountedPtr held(page);
  page->AddChildHandle(GCountedRef(new GPageStart(new GState)));
  page->AddChildHandle(GCountedRef(new ExtTestCommand(603)));
  // The page is closed before it is sent. The filter has to reopen the file to rewrite the page
  // start's record, and must leave it closed again, as the store state check confirms.
  page->Close();
  GCountedPtr out = second.Send(page);
  EXPECT_EQ(out.Pointee(), page);
  // IsModified reads 1 because the page start's record was rewritten. With no page end among the
  // records, only the second-pass page-start hook is called.
  EXPECT_EQ(page->IsModified(), 1);
  EXPECT_EQ(page->Store().State(), MPersistentCompositeOnDisk::kClosed);
  EXPECT_EQ(extension.Script().events, (std::vector<int32_t>{ExtensionEvent::kPageStartSecondPass}));
  // The page start's record now holds the page start and the bytes.
  GCountedRef record;
  // The page start's record now holds a composite, so it is looked up by the composite class id
  // rather than the page start's.
  page->HandleByClass(record, GCommandCompositeClassId);
  auto* replaced = dynamic_cast<GCommandComposite*>(record.Pointee());
  ASSERT_NE(replaced, nullptr);
  ASSERT_EQ(replaced->GetEntryCount(), 2);
  EXPECT_EQ(replaced->MemberAt(0)->ClassId(), GPageStartClassId);
  EXPECT_EQ(PassedBytes(replaced->MemberAt(1)), "on disk");

  GCountedPtr end(new GDocumentEnd);
  // The document end closes the extension job that the first filter opened.
  Through(second, CommandIn(end));
}

TEST_F(HookFilterTest, NothingIsStoredNotEvenThePeripheralPart) {
  GAAFilter1 first;
  GAAFilter2 second;
  // Neither filter has members of its own to store.
  EXPECT_EQ(first.MembersStoreSize(), 0u);
  EXPECT_EQ(second.MembersStoreSize(), 0u);
  for (GPeripheral* filter : {static_cast<GPeripheral*>(&first), static_cast<GPeripheral*>(&second)}) {
    // After a native-binary round trip, the copy must keep the filter's class id and still derive
    // from its own class and from each listed id, 760, 753 and 751.
    qvtest::ExpectStoredByteCountIsWritten(*filter);
    qvtest::ModelRead restored = qvtest::RestoreFromForm(qvtest::SaveInForm(filter, qvtest::ModelForm::kNativeBinary),
                                                         qvtest::ModelForm::kNativeBinary);
    GCountedPtr copy(restored.object);
    EXPECT_FALSE(restored.failed);
    ASSERT_NE(copy.Pointee(), nullptr);
    EXPECT_EQ(copy->ClassId(), filter->ClassId());
    for (RWClassID id : {filter->ClassId(), RWClassID{760}, RWClassID{753}, RWClassID{751}}) EXPECT_TRUE(copy->DerivesFrom(id)) << id;
  }
  // A plain filter reports no add-on kind and no add-on mode.
  EXPECT_EQ(first.GetAddOnKind(), kAddOnNone);
  EXPECT_EQ(first.GetAddOnMode(), kNoAddOns);
}

}  // namespace
