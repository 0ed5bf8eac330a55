// What the three generators' job operations share: the peripherals a
// generator holds as children see its commands, and a job abort answers
// what the generator's own writes met, not how its channel took the abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GPageCommand.h"
#include "support/shared/RecordingChannel.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

struct GeneratorKind {
  const char* name;
  std::function<GPdlGenerator*()> make;
};

template <typename Generator>
GPdlGenerator* MakeGenerator(const char* name) {
  return new Generator(RWCString(name), nullptr, new GConfiguration(GFeatureIds::kPeripheralConfiguration),
                       &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
}

const GeneratorKind kGenerators[] = {
    {"Pcl5e", [] { return MakeGenerator<GPcl5e>("PCL"); }},
    {"PclXl", [] { return MakeGenerator<GCheetah>("PCLXL"); }},
    {"PostScript", [] { return MakeGenerator<GPostScript>("POSTSCRIPT"); }},
};

class GeneratorJobTest : public ::testing::TestWithParam<GeneratorKind> {
 protected:
  // Sends a new command to the generator: 0 or the error's status.
  int16_t Send(GCommand* command) {
    GCountedPtr held(command);
    const GCountedPtr result = generator->Send(command);
    auto* error = dynamic_cast<GErrorCommand*>(CommandOf(result));
    return error != nullptr ? static_cast<int16_t>(error->GetStatus()) : 0;
  }
  // A document whose channel the generator opens itself, and a page.
  void StartInPage() {
    ASSERT_EQ(Send(new GDocumentStart(RWWString(u"Job"), RWCString(), RWWString(u"LPT1:"), nullptr, nullptr)), 0);
    ASSERT_EQ(Send(new GPageStart(new GState(&GFeatureIds::kPageState))), 0);
  }

  qvtest::RecordingSource source;
  GCountedPtr held{GetParam().make()};
  GPdlGenerator* generator = static_cast<GPdlGenerator*>(held.Pointee());
};

TEST_P(GeneratorJobTest, TheChildrenSeeTheGeneratorsCommands) {
  auto* child = new qvtest::RecordingPeripheral;
  generator->AddChild(child);
  StartInPage();
  // A page end reaches the child first: one it refuses is not ended.
  child->SetResult("PageEnd", 9);
  EXPECT_EQ(Send(new GPageEnd), 9);
  child->SetResult("PageEnd", 0);
  EXPECT_EQ(Send(new GPageEnd), 0);
  EXPECT_EQ(Send(new GDocumentEnd), 0);
  const std::vector<std::string> seen = child->Operations();
  for (const char* operation : {"DocumentStart", "PageStart", "PageEnd", "DocumentEnd"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), operation), seen.end()) << operation;
}

TEST_P(GeneratorJobTest, AJobAbortAnswersWhatTheGeneratorsWritesMet) {
  StartInPage();
  ASSERT_NE(qvtest::RecordingSource::last, nullptr);
  EXPECT_EQ(generator->OwnsOutputChannel(), 1);
  // The channel's abort fails; the generator's writes did not.
  qvtest::RecordingSource::last->abortStatus = 7;
  EXPECT_EQ(Send(new GJobAbort), 0);
  EXPECT_EQ(qvtest::RecordingSource::last->aborts, 1);
}

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorJobTest, ::testing::ValuesIn(kGenerators),
                         [](const ::testing::TestParamInfo<GeneratorKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
