// A spooled page replays with its fonts: the page filter saves the job's
// font database beside each page it records, and a replay of the page
// (here, from the reverse-order filter's document) loads that file back
// into the database of the instance that spooled it, so the faces the page
// draws with are there again although the database had let them go.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/GDriverInstance.h"
#include "driver/drvrsrvr.h"
#include "graphics/GFontDatabase.h"
#include "graphics/GFontFaceHandle.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPrinter.h"
#include "printpath/filters/GReverseFilter.h"
#include "support/shared/DriverServerTestSupport.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/FrontEndTestSupport.h"
#include "support/shared/RecordingPeripheral.h"
#include "w32test/Testing.h"

namespace {

const char16_t kSpoolDirectory[] = u"C:\\SpooledFonts";

class SpoolingServerFactory : public qvtest::ServerFactory {
 public:
  RWWString GetTempDirectory(GDriverInstance*) override { return RWWString(kSpoolDirectory); }
};

class SpooledFontsTest : public qvtest::DriverServerTest {
 protected:
  void SetUp() override {
    qvtest::DriverServerTest::SetUp();
    w32test::MakeDirectories(kSpoolDirectory);
    services_.Change([this](GUpwardServices& s) { s.factory = &spooling_; });
  }
  // A document of one page spooled back to front for the instance and its
  // job context: the holder its end brings (the page's fonts saved beside
  // the page).
  static GCountedPtr SpoolOnePage(GDriverInstance* instance, GJobContext* context = nullptr) {
    GReverseFilter filter;
    const int32_t jobId = GFeatureIds::kJobSettings, orderId = GFeatureIds::kPageOrder;
    auto* settings = new GState(&jobId);
    settings->AddChild(new GValueAttribute(1, &orderId));
    GCountedPtr holder;
    for (GCommand* command : std::initializer_list<GCommand*>{
             new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, context, settings),
             new GPageStart, new GPageEnd, new GDocumentEnd}) {
      GCountedPtr held(command);
      GCountedPtr result = filter.Send(command);
      if (command->ClassId() == GDocumentEndClassId) holder = result;
    }
    return holder;
  }
  SpoolingServerFactory spooling_;
};

TEST_F(SpooledFontsTest, AReplayedPageLoadsTheFontsSavedWithIt) {
  int handle = 0;
  ASSERT_NE(server->OpenRenderInstance(Key(u"A", u"Quarrin"), &handle), nullptr);
  GDriverInstance* instance = server->FindRenderDriverInstance(handle);
  ASSERT_NE(instance, nullptr);
  GFontDatabase database(static_cast<uint32_t>(handle));
  auto* face = new qvtest::TestFontFace(qvtest::SampleFaceMetrics(), qvtest::SampleFaceExtras());
  qvtest::TestFaceHandle keep(face, static_cast<uint32_t>(handle));
  database.AddRecord(face);
  face->MarkForSave();
  const uint32_t key = face->GetKey();

  // One page spooled back to front: its fonts are saved beside it.
  GCountedPtr holder = SpoolOnePage(instance);
  ASSERT_NE(holder.Pointee(), nullptr);
  ASSERT_EQ(holder.Pointee()->ClassId(), GCommandCompositeClassId);

  // The database lets the face go; the replay brings it back.
  database.ReleaseRecord(key);
  ASSERT_EQ(database.ContainsRecord(key), 0);
  qvtest::RecordingPeripheral next;
  next.Send(dynamic_cast<GCommand*>(holder.Pointee()));
  EXPECT_GE(next.Operations().size(), 2u) << "the page reached the next stage";
  ASSERT_EQ(database.GetSavedFiles().size(), 1u);
  EXPECT_EQ(database.GetCurrentFile(), database.GetSavedFiles()[0]) << "loaded from the file it was saved to";
  EXPECT_EQ(database.ContainsRecord(key), 1);

  holder = GCountedPtr();
  server->CloseRenderInstance(handle);
}

// A print side of its own (a front end that no driver server hands out,
// as the host's) has no handle for the page's settings to name: the page
// still goes back to it.
TEST_F(SpooledFontsTest, APrintSideNoServerKnowsGetsItsFontsBackToo) {
  qvtest::BareFrontEnd side;
  GFontDatabase* database = side.GetFontDatabase();
  ASSERT_NE(database, nullptr);
  auto* face = new qvtest::TestFontFace(qvtest::SampleFaceMetrics(), qvtest::SampleFaceExtras());
  qvtest::TestFaceHandle keep(face, database->GetInstance());
  database->AddRecord(face);
  face->MarkForSave();
  const uint32_t key = face->GetKey();

  GCountedPtr holder = SpoolOnePage(&side, &side);
  ASSERT_NE(holder.Pointee(), nullptr);

  // The faces a page's texts name are let go once the page is spooled
  // (the front end let go of its page); the replay brings them back.
  database->ReleaseRecord(key);
  ASSERT_EQ(database->ContainsRecord(key), 0);
  qvtest::RecordingPeripheral next;
  next.Send(dynamic_cast<GCommand*>(holder.Pointee()));
  EXPECT_EQ(database->ContainsRecord(key), 1) << "the page's fonts came back into the front end's database";
  holder = GCountedPtr();
}

// ---- Copies made by the driver ----

constexpr int32_t kCopiedPageMark = 4321;  // a page start's number

// A front end whose printer lets the driver make the copies (copy
// qualifier 1 is "LOW").
class CopyingFrontEnd : public qvtest::BareFrontEnd {
 public:
  CopyingFrontEnd() {
    auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
    const int32_t none = 0;
    auto* qualifiers = new MAssociationList(GFeatureIds::kCopyQualifierList);
    qualifiers->Add(new MPersistentAssociation(new GValueAttribute(1, &none), new GStringAttribute("LOW", &none), none));
    configuration->AddChild(qualifiers);
    const int32_t rootId = GFeatureIds::kDeviceModelRoot, printerId = GFeatureIds::kDeviceEntry;
    auto* root = new GPeripheralComposite(&rootId);
    auto* printer = new GPrinter(&printerId);
    printer->SetConfiguration(configuration);
    root->AddChild(printer);
    SetDeviceModel(root);
  }
};

// The next stage: at each page start, whether the face the page draws with
// is in the job's font database.
class FaceProbe : public qvtest::RecordingPeripheral {
 public:
  FaceProbe(GFontDatabase* database, std::vector<uint32_t> keys) : database_(database), keys_(std::move(keys)) {}
  int16_t PageStart(GPageStart* command) override {
    GState* settings = command->GetSettings();
    auto* mark = settings != nullptr ? dynamic_cast<GValueAttribute*>(settings->FindById(kCopiedPageMark)) : nullptr;
    const int page = mark != nullptr ? mark->GetValue() : 0;
    const bool there = page >= 1 && static_cast<size_t>(page) <= keys_.size() &&
                       database_->ContainsRecord(keys_[static_cast<size_t>(page) - 1]) != 0;
    seen.push_back(std::to_string(page) + (there ? "" : " without its face"));
    return qvtest::RecordingPeripheral::PageStart(command);
  }
  std::vector<std::string> seen;

 private:
  GFontDatabase* database_;
  std::vector<uint32_t> keys_;
};

// The driver's uncollated copies repeat each page, or in duplex each
// sheet, so that a copy plays after other pages have loaded their own
// fonts: every copy loads its page's fonts again.
TEST_F(SpooledFontsTest, EveryCopyOfASpooledPageLoadsTheFontsSavedWithIt) {
  for (const int16_t duplex : {int16_t{0}, int16_t{2}}) {
    SCOPED_TRACE(duplex != 0 ? "duplex" : "simplex");
    CopyingFrontEnd side;
    GFontDatabase* database = side.GetFontDatabase();
    ASSERT_NE(database, nullptr);
    GCopyPageFilter filter;
    const int32_t jobId = GFeatureIds::kJobSettings;
    auto* settings = new GState(&jobId);
    for (const auto& [id, value] : {std::pair<int32_t, int16_t>{GFeatureIds::kCopyQualifierIndex, 1},
                                    {GFeatureIds::kCopies, 2},
                                    {GFeatureIds::kPrinterCopies, 1},
                                    {GFeatureIds::kDuplex, duplex}})
      settings->AddChild(new GValueAttribute(value, &id));
    GCountedPtr holder;
    auto send = [&](GCommand* command) {
      GCountedPtr held(command);
      GCountedPtr result = filter.Send(command);
      if (command->ClassId() == GDocumentEndClassId) holder = result;
    };
    send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &side, &side, settings));
    // Each page draws with a face of its own, saved beside it; once saved,
    // the database lets it go.
    std::vector<uint32_t> keys;
    for (int16_t page = 1; page <= 3; ++page) {
      const int32_t stateId = GFeatureIds::kPageState;
      auto* pageSettings = new GState(&stateId);
      pageSettings->AddChild(new GValueAttribute(page, &kCopiedPageMark));
      send(new GPageStart(pageSettings));
      auto* face = new qvtest::TestFontFace(qvtest::SampleFaceMetrics(), qvtest::SampleFaceExtras());
      database->AddRecord(face);
      face->MarkForSave();
      keys.push_back(face->GetKey());
      send(new GPageEnd);
      ASSERT_EQ(database->ContainsRecord(keys.back()), 0);
    }
    send(new GDocumentEnd);
    ASSERT_NE(holder.Pointee(), nullptr);

    FaceProbe next(database, keys);
    next.Send(dynamic_cast<GCommand*>(holder.Pointee()));
    const std::vector<std::string> expected =
        duplex != 0 ? std::vector<std::string>{"1", "2", "1", "2", "3", "3", "3"}  // 3, its blank back, 3
                    : std::vector<std::string>{"1", "1", "2", "2", "3", "3"};
    EXPECT_EQ(next.seen, expected);
    holder = GCountedPtr();
  }
}

}  // namespace
