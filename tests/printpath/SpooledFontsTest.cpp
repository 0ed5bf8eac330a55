// A spooled page replays with its fonts: the page filter saves the job's
// font database beside each page it records, and a replay of the page
// (here, from the reverse-order filter's document) loads that file back
// into the database of the instance that spooled it, so the faces the page
// draws with are there again although the database had let them go.
#include <gtest/gtest.h>

#include <initializer_list>

#include "driver/GDriverInstance.h"
#include "driver/drvrsrvr.h"
#include "graphics/GFontDatabase.h"
#include "graphics/GFontFaceHandle.h"
#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GReverseFilter.h"
#include "support/DriverServerTestSupport.h"
#include "support/FontTestClasses.h"
#include "support/FrontEndTestSupport.h"
#include "support/RecordingPeripheral.h"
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
  // A document of one page spooled back to front for the instance: the
  // holder its end brings (the page's fonts saved beside the page).
  static GCountedPtr SpoolOnePage(GDriverInstance* instance) {
    GReverseFilter filter;
    const int32_t jobId = GFeatureIds::kJobSettings, orderId = GFeatureIds::kPageOrder;
    auto* settings = new GState(&jobId);
    settings->AddChild(new GValueAttribute(1, &orderId));
    GCountedPtr holder;
    for (GCommand* command : std::initializer_list<GCommand*>{
             new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, settings),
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

  GCountedPtr holder = SpoolOnePage(&side);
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

}  // namespace
