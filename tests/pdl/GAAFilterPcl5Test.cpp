// The driver-extension hook filters ahead of the PCL 5e generator: the
// bytes a driver extension adds at its two page-start hooks reach the job,
// and the interpreter prints them on the page beside the page's own
// drawing.
#include <gtest/gtest.h>

#include <string>

#include "graphics/GShapeGraphic.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "printpath/filters/GAAFilter1.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/FakeHookExtension.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"

namespace {

using qvtest::Pcl5JobDriver;

// A PCL 5e job whose commands pass the two hook filters before the
// generator; the print side's printer has the generator, so the extension
// bytes are addressed to it.
class HookedPcl5Job {
 public:
  HookedPcl5Job() { EXPECT_EQ(side.FindPrinter()->UsePcl5eGenerator(driver.generator.get()), 0); }

  int16_t Pass(GCommand* command) {
    GCountedPtr held(command);
    GCountedPtr afterFirst = first.Send(command);
    GCountedPtr afterSecond = second.Send(dynamic_cast<GCommand*>(afterFirst.Pointee()));
    GCountedPtr result = driver.generator->Send(dynamic_cast<GCommand*>(afterSecond.Pointee()));
    auto* error = dynamic_cast<GErrorCommand*>(result.Pointee());
    return error != nullptr ? static_cast<int16_t>(error->GetStatus()) : 0;
  }
  int16_t Run() {
    using namespace GFeatureIds;
    const int32_t jobId = kJobSettings;
    auto* settings = new GState(&jobId);
    settings->AddChild(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)}));
    driver.channel.Open(RWWString(u"Hooks"));
    EXPECT_EQ(driver.channel.BeginDocument(), 0);
    auto* start = new GDocumentStart(RWWString(u"Hooks"), RWCString(), RWWString(u"LPT1:"), &side, &side, settings);
    start->SetOutputChannel(&driver.channel);
    int16_t status = Pass(start);
    const int32_t pageId = kPageState;
    auto* page = new GState(&pageId);
    page->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId));
    page->AddChild(qvtest::Value(kOrientation, 0));
    page->AddChild(qvtest::Value(kInputBin, 1));
    status |= Pass(new GPageStart(page));
    status |= Pass(new GRectangleGraphic(GRect(600, 600, 1200, 1200), qvtest::Pcl5Bundle(-1, 0), nullptr));
    status |= Pass(new GPageEnd);
    status |= Pass(new GDocumentEnd);
    return status;
  }

  Pcl5JobDriver driver;
  qvtest::Pcl5PrintSide side;
  GAAFilter1 first;
  GAAFilter2 second;
};

// A solid black square of 600 x 600 dots at the cursor position (in the
// 600-dot units the job sets).
std::string PclSquareAt(int x, int y) {
  return "\x1b*p" + std::to_string(x) + "x" + std::to_string(y) + "Y\x1b*c600a600b0P";
}

TEST(GAAFilterPcl5Test, TheExtensionsPageStartBytesOfBothPassesArePrintedOnThePage) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 50;
  HookedPcl5Job plain;
  ASSERT_EQ(plain.Run(), 0);

  HookedPcl5Job hooked;
  qvtest::FakeHookExtension extension(hooked.side.GetDocumentSettings());
  extension.Script().data[ExtensionEvent::kPageStart] = PclSquareAt(2400, 600);
  extension.Script().data[ExtensionEvent::kPageStartSecondPass] = PclSquareAt(2400, 2400);
  ASSERT_EQ(hooked.Run(), 0);
  EXPECT_EQ(extension.Script().jobs, 1);
  EXPECT_EQ(extension.Script().ends, 1);
  EXPECT_NE(hooked.driver.Bytes().find(PclSquareAt(2400, 600)), std::string::npos);

  const qvtest::RenderedJob without = qvtest::RenderPcl(gpcl6, plain.driver.Bytes(), "hooks-plain", kDpi);
  const qvtest::RenderedJob with = qvtest::RenderPcl(gpcl6, hooked.driver.Bytes(), "hooks-extension", kDpi);
  EXPECT_EQ(with.status, 0) << with.errors;
  ASSERT_EQ(without.pages.size(), 1u);
  ASSERT_EQ(with.pages.size(), 1u);
  // The page's own square, and two more of the same size from the
  // extension, one above the other to the right of it.
  const double own = without.pages[0].DarkPixels();
  EXPECT_NEAR(own, 50.0 * 50.0, 200.0);
  EXPECT_NEAR(with.pages[0].DarkPixels(), 3 * own, 3 * 200.0);
  const qvtest::GrayPage& page = with.pages[0];
  const int right = 2400 * kDpi / 600 + 300 * kDpi / 600;  // the middle of the extension's squares
  int darkRows = 0;
  for (int y = 0; y < page.height; ++y)
    if (page.Dark(right, y)) ++darkRows;
  EXPECT_NEAR(darkRows, 2 * 50, 6);
}

}  // namespace
