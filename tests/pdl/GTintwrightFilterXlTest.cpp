// The colour-control filter ahead of the PCL XL generator: the codes it
// gives a drawing reach the job as the generator's colour operators, and
// the interpreter renders the job as it renders one without them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/GBrush.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "printpath/filters/GTintwrightFilter.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "printpath/GDocumentCommand.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "support/pdljudge/XLStreamTestSupport.h"
#include "support/pdljudge/XlJobDriver.h"

namespace {

// A monochrome printer (colour-device value 0).
GConfiguration* TintwrightMonochrome() {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  const int32_t id = GFeatureIds::kColorDevice;
  configuration->AddChild(new GValueAttribute(0, &id));
  return configuration;
}

// Starts a document whose colour-control codes are colour map 11, 12, 13
// and halftone 21, 22, 23 for text, graphics and images.
void TintwrightStart(GTintwrightFilter& filter, GDriverInstance* instance) {
  const int32_t id = GFeatureIds::kJobSettings;
  auto* settings = new GState(&id);
  settings->AddChild(new GTintwrightAttribute(&GFeatureIds::kTintwrightColorSettings, 11, 21, 12, 22, 13, 23));
  filter.RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance, settings));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
}

GGraphicBundle* TintwrightFillBundle() {
  auto* bundle = new GGraphicBundle;
  bundle->SetBrush(new GBrush(new GColorPaint(new GRGBColor(0, 0, 0, 255)), nullptr));
  bundle->SetPen(new GNoPen(nullptr));
  return bundle;
}

// The generator's halftone list maps setting code 22 to printer code 0x33,
// and its colour-map list code 12 to 0x44.
GConfiguration* XlWithCodeLists() {
  GConfiguration* configuration = qvtest::XlConfiguration();
  const int32_t noId = 0;
  const struct {
    int32_t list;
    int16_t code;
    int16_t printerCode;
  } lists[] = {{533, 22, 0x33}, {537, 12, 0x44}};
  for (const auto& l : lists) {
    auto* list = new MAssociationList(l.list);
    list->Add(new MPersistentAssociation(new GValueAttribute(l.code, &noId), new GValueAttribute(l.printerCode, &noId),
                                         noId));
    configuration->AddChild(list);
  }
  return configuration;
}

TEST(GTintwrightFilterXlTest, APclXlJobCarriesTheCodesAndRendersAsWithoutThem) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  auto run = [&](bool withFilter) {
    qvtest::XlJobDriver driver(XlWithCodeLists());
    GTintwrightFilter filter(withFilter ? GTintwrightFilter::kPerGraphic : GTintwrightFilter::kInactive);
    qvtest::PrinterConfiguredInstance instance(TintwrightMonochrome());
    TintwrightStart(filter, &instance);
    EXPECT_EQ(driver.Start(), 0);
    EXPECT_EQ(driver.StartPage(), 0);
    const GRect box{600, 600, 2400, 1800};
    GCountedPtr rectangle(new GRectangleGraphic(box, TintwrightFillBundle(), nullptr));
    GCountedPtr sent = filter.Send(static_cast<GCommand*>(rectangle.Pointee()));
    EXPECT_EQ(driver.Draw(static_cast<GCommand*>(sent.Pointee())), 0);
    EXPECT_EQ(driver.EndPage(), 0);
    EXPECT_EQ(driver.End(), 0);
    return driver.Bytes();
  };
  const std::string plain = run(false);
  const std::string coloured = run(true);
  // VendorUnique operators with the halftone and colour-map extensions and
  // the printer codes of the graphics' setting codes.
  const std::string halftone = qvtest::FromHex("C2 02 10 76 71 F8 91 C0 33 F8 93 46");
  const std::string colorMap = qvtest::FromHex("C2 01 10 76 71 F8 91 C0 44 F8 93 46");
  EXPECT_NE(coloured.find(halftone), std::string::npos);
  EXPECT_NE(coloured.find(colorMap), std::string::npos);
  EXPECT_EQ(plain.find(halftone), std::string::npos);
  const qvtest::RenderedJob a = qvtest::RenderPcl(gpcl6, plain, "tintwright-plain", 50);
  const qvtest::RenderedJob b = qvtest::RenderPcl(gpcl6, coloured, "tintwright-codes", 50);
  EXPECT_EQ(b.status, 0) << b.errors;
  ASSERT_EQ(a.pages.size(), 1u);
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_GT(b.pages[0].DarkPixels(), 0);
  EXPECT_EQ(b.pages[0].DarkPixels(), a.pages[0].DarkPixels());
}

}  // namespace
