/*
 * Covers GMedia: one paper size with its imageable area, orientation, paper id, resolutions and an
 * optional extra code, second name and media type name. Letter builds a fully filled medium that
 * most tests start from. Tests either compare it with a changed copy through Matches or save it
 * through the shared round-trip helpers. The stored file form is checked byte for byte. Restores
 * of another version, of cut input and of a huge name length must fail or leave defaults. ApplyTo
 * and the free NormalizeAngle are tested last.
 */
#include "model/GMedia.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/GFeatureIds.h"
#include "rw/RWReadTable.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/MediaTestSupport.h"

namespace {

using qvtest::ModelForm;
using qvtest::MediaBytes;

using GFeatureIds::kPageMedia;

// Letter at 600 dpi, portrait: 5100 x 6600 with a 100-pixel border.
GMedia Letter(const char* name = "Letter", uint16_t xResolution = 600) {
  const GShortPoint size(5100, 6600);
  const GShortPoint extent(4900, 6400);
  const GShortPoint origin(100, 100);
  // The trailing 7, "second" and "Labels" are the extra code, second name and media type name,
  // written in that order by the stored-form test.
  return GMedia(name, &size, &extent, &origin, 0, 1, xResolution, 600, &kPageMedia, 7, "second", "Labels");
}

TEST(GMedia, DefaultsAreFeature190At600DpiWithNothingElse) {
  GMedia media;
  EXPECT_EQ(media.FeatureId(), 190);
  EXPECT_EQ(media.changed, 1);
  EXPECT_EQ(media.GetXResolution(), 600);
  EXPECT_EQ(media.GetYResolution(), 600);
  EXPECT_EQ(media.GetPaperName().Length(), 0u);
  EXPECT_EQ(*media.GetSize(), GShortPoint(0, 0));
  EXPECT_EQ(media.GetOrientation(), 0);
  EXPECT_EQ(media.GetPaperId(), 0);
  EXPECT_EQ(media.GetExtraCode(), 0);
  EXPECT_EQ(media.GetTypeId(), GMediaClassId);
  // GMedia's ancestry holds 1002, 753 and 751 but not 757, where GMediaPool holds 757 and not
  // 1002.
  EXPECT_TRUE(media.DerivesFrom(1002) && media.DerivesFrom(753) && media.DerivesFrom(751));
  EXPECT_FALSE(media.DerivesFrom(757));
}

TEST(GMedia, ImageableAreaAndMarginsFollowFromSizeExtentAndOrigin) {
  const GShortPoint size(5100, 6600);
  const GShortPoint extent(4800, 6300);
  const GShortPoint origin(120, 100);
  GMedia media("Letter", &size, &extent, &origin, 90, 1, 600, 600, &kPageMedia);
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  // Right and bottom are origin plus extent, 120 + 4800 = 4920 and 100 + 6300 = 6400; orientation
  // 90 does not swap them.
  media.GetImageableRect(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 120);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(right, 4920);
  EXPECT_EQ(bottom, 6400);
  GShortPoint end;
  // GetImageableEnd fills the end point and answers its y, 6400.
  EXPECT_EQ(media.GetImageableEnd(&end), 6400);
  EXPECT_EQ(end, GShortPoint(4920, 6400));
  GShortPoint margins;
  // Opposite margins are size minus end, 5100 - 4920 = 180 and 6600 - 6400 = 200, and the y margin
  // is returned.
  EXPECT_EQ(media.GetOppositeMargins(&margins), 200);
  EXPECT_EQ(margins, GShortPoint(180, 200));
}

TEST(GMedia, MatchesOnlyWhenEveryMemberIsEqual) {
  const GMedia base = Letter();
  EXPECT_TRUE(base.Matches(&base));
  GMedia same = Letter();
  EXPECT_TRUE(base.Matches(&same));

  struct Case {
    const char* what;
    std::function<void(GMedia&)> change;
  };
  // Each case changes one member of a fresh Letter; paper names compare case-sensitively, and
  // every change must break the match in both directions.
  const Case cases[] = {
      {"paper name case", [](GMedia& m) { m = Letter("LETTER"); }},
      {"x resolution", [](GMedia& m) { m = Letter("Letter", 300); }},
      {"extra code", [](GMedia& m) { m.SetExtraCode(8); }},
      {"second name", [](GMedia& m) { m.SetSecondName(RWCString("other")); }},
      {"media type", [](GMedia& m) { m.SetMediaTypeName(RWCString("Transparency")); }},
      {"paper id", [](GMedia& m) { m.SetPaperId(6); }},
      {"feature id", [](GMedia& m) { m.SetFeatureId(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GMedia other = Letter();
    c.change(other);
    EXPECT_FALSE(base.Matches(&other));
    EXPECT_FALSE(other.Matches(&base));
  }
}

TEST(GMedia, CopyAndAssignmentTakeEveryMemberAndTheChangedFlag) {
  GMedia source = Letter();
  // changed is cleared first so the test can tell that the copy takes the source's flag and not
  // the new-object value of 1.
  source.changed = 0;
  GMedia copy(source);
  EXPECT_TRUE(copy.Matches(&source));
  EXPECT_EQ(copy.GetSerial(), source.GetSerial());
  EXPECT_EQ(copy.changed, 0);
  GMedia assigned;
  assigned = source;
  EXPECT_TRUE(assigned.Matches(&source));
  EXPECT_EQ(assigned.changed, 0);
  EXPECT_EQ(assigned.GetMediaTypeName(), "Labels");
}

TEST(GMedia, RoundTripsInEveryFormWithAndWithoutTheOptionalNames) {
  qvtest::ExpectRoundTripsInAllForms(Letter());
  qvtest::ExpectStoredByteCountIsWritten(Letter());

  const GShortPoint size(4960, 7014);
  // A null origin and no optional names must still round trip, and the second and media type names
  // stay empty.
  GMedia bare("A4", &size, &size, nullptr, 270, 23, 600, 600, &kPageMedia);
  EXPECT_EQ(bare.GetSecondName().Length(), 0u);
  EXPECT_EQ(bare.GetMediaTypeName().Length(), 0u);
  qvtest::ExpectRoundTripsInAllForms(bare);
  qvtest::ExpectStoredByteCountIsWritten(bare);
}

TEST(GMedia, TheFileFormIsTheAttributeBodyThenTheFieldsInOrder) {
  GMedia media = Letter("Ltr");
  media.SetSerial(5);
  const std::string expected = MediaBytes()
                                   .Marker()
                                   .U16(GMediaClassId)
                                   .Attribute(kPageMedia, 5)
                                   .U32(1)  // media version
                                   .Text("Ltr")
                                   .U16(5100)
                                   .U16(6600)
                                   .U16(4900)
                                   .U16(6400)
                                   .U16(100)
                                   .U16(100)
                                   .U32(0)  // orientation
                                   .U16(600)
                                   .U16(600)
                                   .U16(7)  // extra code
                                   .Text("second")
                                   .Text("Labels")
                                   .U16(1)  // paper id
                                   .Bytes();
  EXPECT_EQ(qvtest::SaveInForm(&media, ModelForm::kFile), expected);
  // From the bytes above, 40 is the fixed fields (28 bytes of numbers: version 4, six sizes 12,
  // orientation 4, two resolutions 4, extra code 2, paper id 2) plus three 4-byte text lengths; 3,
  // 6 and 6 are the characters of "Ltr", "second" and "Labels".
  EXPECT_EQ(media.MembersStoreSize(), 20u + 40u + 3 + 6 + 6);
}

TEST(GMedia, AnotherStoredVersionLeavesTheMediumAtItsDefaults) {
  const std::string bytes = MediaBytes()
                                .Marker()
                                .U16(GMediaClassId)
                                .Attribute(kPageMedia, 5, 0)
                                .U32(2)  // a version this class does not read
                                .Bytes();
  // The restore reads the attribute part and then meets version 2, so the medium keeps its
  // defaults with the feature id from the attribute and changed at 0.
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  std::unique_ptr<MPersistentObject> object(read.object);
  auto* media = dynamic_cast<GMedia*>(object.get());
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->FeatureId(), kPageMedia);
  EXPECT_EQ(media->changed, 0);
  EXPECT_EQ(media->GetXResolution(), 600);
  EXPECT_EQ(media->GetYResolution(), 600);
  EXPECT_EQ(media->GetPaperName().Length(), 0u);
}

TEST(GMedia, EveryShortenedBodyFailsWithoutReadingPastTheEnd) {
  const GMedia media = Letter();
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&media, form);
    // Lengths start at 1, so every cut from one byte up to one short of the whole must restore no
    // object.
    for (size_t length = 1; length < bytes.size(); ++length) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      EXPECT_EQ(read.object, nullptr) << length;
      delete read.object;
    }
  }
}

TEST(GMedia, AHugeStoredNameLengthIsRefusedWithoutTakingMemoryForIt) {
  const std::string bytes = MediaBytes()
                                .Marker()
                                .U16(GMediaClassId)
                                .Attribute(kPageMedia, 5)
                                .U32(1)
                                .U32(0xFFFFFFF0u)  // name length
                                .Raw("Letter")
                                .Bytes();
  // The length 0xFFFFFFF0 is far beyond the six characters that follow, so the read must fail
  // instead of allocating for it.
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  EXPECT_TRUE(read.failed);
  EXPECT_EQ(read.object, nullptr);
  delete read.object;
}

TEST(GMedia, ApplyToHandsTheMediumToTheReceiversSetMedia) {
  GMedia media = Letter();
  qvtest::RecordingPeripheral receiver;
  receiver.SetResult("SetMedia", 9);
  // ApplyTo answers whatever SetMedia returns, here 9, after exactly one call that passes the
  // medium itself.
  EXPECT_EQ(media.ApplyTo(&receiver), 9);
  ASSERT_EQ(receiver.Calls().size(), 1u);
  EXPECT_EQ(receiver.Calls()[0].operation, "SetMedia");
  EXPECT_EQ(receiver.Calls()[0].argument, &media);
}

TEST(NormalizeAngle, ReducesEveryAngleIntoZeroTo359) {
  const struct {
    int in;
    int out;
  } cases[] = {{0, 0},   {90, 90},   {359, 359}, {360, 0},   {450, 90},         {-1, 359},
               {-90, 270}, {-360, 0}, {-361, 359}, {-720, 0}, {2147483647, 127}, {-2147483647 - 1, 232}};
  // Results lie in 0..359 for any int: 2147483647 = 360 * 5965232 + 127 gives 127, and -2147483648
  // leaves -128, which becomes 232.
  for (const auto& c : cases) EXPECT_EQ(NormalizeAngle(c.in), c.out) << c.in;
}

}  // namespace
