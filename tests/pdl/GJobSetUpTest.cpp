// The job set-up as the base reads it once for every language: what a job
// that names nothing gets, the resolution taken for both axes or neither,
// an option stored as an enumeration read as its selection, the render mode
// the quality preset decides, the configuration's dither matrix for the
// job, and the job's strings as one text or a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GDitherMatrix.h"
#include "model/GConfiguration.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/MPersistentComposite.h"
#include "pdl/GJobSetUp.h"
#include "support/shared/AttributeBuilders.h"

namespace {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// Owns a fresh GState built from kJobSettings and deletes it when destroyed. A const section can
// still take children, because only the pointer member is const, not the GState it points to.
struct JobSection {
  JobSection() : job(new GState(&kJobSettings)) {}
  ~JobSection() { delete job; }
  // Passes null for the second and fourth arguments and, unless given, no configuration, so only
  // the job section and an optional configuration feed the set-up.
  GJobSetUp Read(GConfiguration* configuration = nullptr) const {
    return GJobSetUp::Read(job, nullptr, configuration, nullptr);
  }
  GState* job;
};

TEST(GJobSetUpTest, AJobThatNamesNothingGetsTheDefaults) {
  const JobSection section;
  const GJobSetUp setUp = section.Read();
  // With no resolution group both axes default to 600.
  EXPECT_EQ(setUp.xResolution, 600);
  EXPECT_EQ(setUp.yResolution, 600);
  EXPECT_FALSE(setUp.patternScaling);
  EXPECT_FALSE(setUp.TwoBitsPerPixel());
  EXPECT_EQ(setUp.renderMode, GJobSetUp::kDefaultRenderMode);
  EXPECT_FALSE(setUp.duplex.set);
  EXPECT_FALSE(setUp.EdgeToEdge());
  EXPECT_EQ(setUp.DitherMatrix(), nullptr);
  EXPECT_TRUE(setUp.pdlStrings.empty());
  EXPECT_FALSE(setUp.hasModelNumber);
}

TEST(GJobSetUpTest, TheResolutionIsTakenForBothAxesOrNeither) {
  const struct {
    std::vector<std::pair<int32_t, int16_t>> axes;
    uint16_t x, y;
  } cases[] = {
      {{{kXResolution, 300}, {kYResolution, 1200}}, 300, 1200},
      {{{kXResolution, 300}}, 600, 600},
      {{{kXResolution, 300}, {kYResolution, 0}}, 600, 600},
      {{{kXResolution, -300}, {kYResolution, 300}}, 600, 600},
  };
  // Both positive axes are taken as given; a lone axis, a zero axis or a negative axis leaves both
  // at 600, so the axes never come from different sources.
  for (const auto& c : cases) {
    const JobSection section;
    auto* resolution = Group(kResolution);
    for (const auto& [id, value] : c.axes) resolution->AddChild(Value(id, value));
    section.job->AddChild(resolution);
    const GJobSetUp setUp = section.Read();
    EXPECT_EQ(setUp.xResolution, c.x) << c.axes.size();
    EXPECT_EQ(setUp.yResolution, c.y) << c.axes.size();
  }
}

TEST(GJobSetUpTest, AnOptionStoredAsAnEnumerationIsReadAsItsSelection) {
  const JobSection section;
  auto* duplex = new GEnumAttribute(&kDuplex);
  duplex->AddChild(Value(0, 2));  // the first option added is selected
  duplex->AddChild(Value(0, 1));
  section.job->AddChild(duplex);
  // Plain values: 1 turns pattern scaling on, 2 bits per pixel makes TwoBitsPerPixel true and 1
  // turns edge-to-edge on.
  section.job->AddChild(Value(kPatternScalingChoice, 1));
  section.job->AddChild(Value(kBitsPerPixel, 2));
  section.job->AddChild(Value(kEdgeToEdge, 1));
  const GJobSetUp setUp = section.Read();
  EXPECT_TRUE(setUp.duplex.Is(2));
  EXPECT_TRUE(setUp.patternScaling);
  EXPECT_TRUE(setUp.TwoBitsPerPixel());
  EXPECT_TRUE(setUp.EdgeToEdge());
}

TEST(GJobSetUpTest, TheQualityPresetDecidesTheRenderMode) {
  const struct {
    int16_t asked;   // -1: the job names no render mode
    int16_t preset;  // -1: no preset
    int16_t port;    // -1: no port kind (a network port)
    int16_t expected;
  } cases[] = {
      {-1, -1, -1, 1},  {8, -1, -1, 8},  {8, 0, 1, 512}, {8, 0, 2, 512}, {8, 0, -1, 4},
      {8, 0, 5, 8},     {8, 1, 1, 4},    {8, 2, 3, 512}, {8, 7, 1, 8},
  };
  // Without a preset the asked mode stands (8), and with nothing named the mode is 1. With preset
  // 0 the port kind decides: 1 or 2 gives 512, none gives 4 and 5 keeps 8. Preset 1 on port 1
  // gives 4, preset 2 on port 3 gives 512, and preset 7 keeps the asked 8.
  for (const auto& c : cases) {
    const JobSection section;
    if (c.asked >= 0) section.job->AddChild(Value(kXLRenderMode, c.asked));
    if (c.preset >= 0) section.job->AddChild(Value(kQualitySetting405, c.preset));
    if (c.port >= 0) section.job->AddChild(Value(kPortKind, c.port));
    EXPECT_EQ(section.Read().renderMode, c.expected) << c.asked << " " << c.preset << " " << c.port;
  }
}

// Without a resolution the 600 default picks at600; once the job names 300 on both axes, at300 is
// picked instead.
TEST(GJobSetUpTest, TheDitherMatrixIsTheConfigurationsForTheResolutionAndDepth) {
  GConfiguration configuration;
  auto* matrices = new MPersistentComposite(kDitherMatrixList);
  const uint8_t thresholds[4] = {1, 2, 3, 4};
  auto* at300 = new GDitherMatrix(2, 2, thresholds, 300, nullptr);
  auto* at600 = new GDitherMatrix(2, 2, thresholds, 600, nullptr);
  matrices->AddChild(at300);
  matrices->AddChild(at600);
  configuration.AddChild(matrices);
  const JobSection section;
  EXPECT_EQ(section.Read(&configuration).DitherMatrix(), at600);
  section.job->AddChild(Group(kResolution, {Value(kXResolution, 300), Value(kYResolution, 300)}));
  EXPECT_EQ(section.Read(&configuration).DitherMatrix(), at300);
}

// PostScript's matrix: the first listed for the job's x resolution, else
// the one the job before took, else the last listed.
TEST(GJobSetUpTest, TheListedDitherMatrixIsTheResolutionsElseTheJobBeforesElseTheLast) {
  GConfiguration configuration;
  auto* matrices = new MPersistentComposite(kDitherMatrixList);
  const uint8_t thresholds[4] = {1, 2, 3, 4};
  // Two matrices share 600 so that the first one listed can be shown to win.
  auto* first600 = new GDitherMatrix(2, 2, thresholds, 600, nullptr);
  auto* second600 = new GDitherMatrix(2, 2, thresholds, 600, nullptr);
  auto* at300 = new GDitherMatrix(2, 2, thresholds, 300, nullptr);
  matrices->AddChild(first600);
  matrices->AddChild(second600);
  matrices->AddChild(at300);
  configuration.AddChild(matrices);
  const JobSection at600Job;
  const GJobSetUp before = at600Job.Read(&configuration);
  EXPECT_EQ(before.ListedDitherMatrix(), first600);
  const JobSection at1200Job;
  at1200Job.job->AddChild(Group(kResolution, {Value(kXResolution, 1200), Value(kYResolution, 1200)}));
  // A default set-up stands for a job before that took no matrix.
  const GJobSetUp none;
  EXPECT_EQ(GJobSetUp::Read(at1200Job.job, nullptr, &configuration, nullptr, &none).ListedDitherMatrix(), at300)
      << "the last listed, where no job before took one";
  EXPECT_EQ(GJobSetUp::Read(at1200Job.job, nullptr, &configuration, nullptr, &before).ListedDitherMatrix(), first600)
      << "the job before's stays";
  const JobSection at300Job;
  at300Job.job->AddChild(Group(kResolution, {Value(kXResolution, 300), Value(kYResolution, 300)}));
  EXPECT_EQ(GJobSetUp::Read(at300Job.job, nullptr, &configuration, nullptr, &before).ListedDitherMatrix(), at300)
      << "the resolution's own before the job before's";
  // Read without a configuration has no matrix list, so the result is null even for a resolution
  // that a list would have matched.
  EXPECT_EQ(at1200Job.Read().ListedDitherMatrix(), nullptr) << "no list";
}

TEST(GJobSetUpTest, TheJobsStringsAreOneTextOrAList) {
  {
    const JobSection section;
    // A single text value becomes a one-entry list holding that text unchanged.
    section.job->AddChild(Text(kExtensionPdlData, "@PJL COMMENT one\r\n"));
    EXPECT_EQ(section.Read().pdlStrings, (std::vector<RWCString>{"@PJL COMMENT one\r\n"}));
  }
  {
    const JobSection section;
    // A group gives its text children in order; the Value child in between adds no entry.
    section.job->AddChild(Group(kExtensionPdlData, {Text(0, "first"), Value(0, 7), Text(0, "second")}));
    EXPECT_EQ(section.Read().pdlStrings, (std::vector<RWCString>{"first", "second"}));
  }
}

}  // namespace
