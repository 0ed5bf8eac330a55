// The three page-description generators and their common base: class ids,
// kinds, defaults, copies and stored bodies, one table row per generator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "model/GFeatureIds.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GPrinter.h"
#include "rw/RWFactory.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/GeneratorTestClasses.h"

namespace {

using qvtest::kAllModelForms;
using qvtest::ModelForm;
using qvtest::ModelFormName;

// One row per generator, read by every parametrised test below; the class id is both the factory
// key and the id the made object must report.
struct GeneratorCase {
  const char* name;
  RWClassID classId;
  // A populated generator, and another whose only difference is its
  // current point.
  std::function<GPdlGenerator*()> makePopulated;
  std::function<GPdlGenerator*()> makeMoved;
  // Feeds the stored-size test, which expects the plain composite's size plus 18 plus this count;
  // for the PCL 5e row that is composite + 18 + 24.
  uint32_t ownBytes;  // version and fields after the generator base
  const char* useOperation;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.name; }

// Two generators store the same bytes in the form: every stored field,
// those Matches does not compare (the output's latched status, the
// resolution) among them, is equal.
bool SameStoredBytes(const GPdlGenerator& a, const GPdlGenerator& b, ModelForm form) {
  // Compares the whole saved strings, so a difference in any stored field fails here even where
  // Matches would pass.
  return qvtest::SaveInForm(&a, form) == qvtest::SaveInForm(&b, form);
}

// In each row the moved maker repeats the populated maker and only adds SetCurrentPoint, so any
// mismatch between the two comes from the current point alone.
const GeneratorCase kCases[] = {
    {"PCL XL", 767,
     [] {
       auto* g = new qvtest::TestCheetah(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       return g;
     },
     [] {
       auto* g = new qvtest::TestCheetah(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       g->SetCurrentPoint(10, 20);
       return g;
     },
     20, "UsePclXlGenerator"},
    {"PostScript", 768,
     [] {
       auto* g = new qvtest::TestPostScript(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       return g;
     },
     [] {
       auto* g = new qvtest::TestPostScript(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       g->SetCurrentPoint(-1, 1);
       return g;
     },
     20, "UsePostScriptGenerator"},
    {"PCL 5e", 788,
     [] {
       auto* g = new qvtest::TestPcl5e(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       return g;
     },
     [] {
       auto* g = new qvtest::TestPcl5e(&GFeatureIds::kGeneratorPeripheral);
       g->Populate();
       g->SetCurrentPoint(3, 4);
       return g;
     },
     24, "UsePcl5eGenerator"},
};

class GeneratorsTest : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(GeneratorsTest, IsRegisteredUnderItsClassIdAndKnowsItsKinds) {
  const GeneratorCase& c = GetParam();
  // Null, or a failed cast below, means the class id is not registered; the global environment in
  // GeneratorTestEnvironment.cpp registers the generator classes before any test runs.
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(c.classId));
  auto* generator = dynamic_cast<GPdlGenerator*>(made.get());
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->ClassId(), c.classId);
  // Every listed id must be a kind the generator derives from, its own id first; 761 and 769 must
  // not be.
  for (RWClassID id : std::initializer_list<RWClassID>{c.classId, 765, 770, 760, 753, 751}) EXPECT_TRUE(generator->DerivesFrom(id)) << id;
  EXPECT_FALSE(generator->DerivesFrom(761));
  EXPECT_FALSE(generator->DerivesFrom(769));
  // A factory-made generator starts with these defaults: feature id 0, outside a document,
  // progress flag 1, not inside a path.
  EXPECT_EQ(generator->FeatureId(), 0);
  EXPECT_EQ(generator->GetInDocumentFlag(), 0);
  EXPECT_EQ(generator->GetProgressFlag(), 1);
  EXPECT_FALSE(generator->IsInsidePath());
  std::unique_ptr<MPersistentObject> same(generator->CreateSameKind());
  EXPECT_EQ(same->ClassId(), c.classId);
}

TEST_P(GeneratorsTest, RoundTripsEveryStoredFieldInEveryForm) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> generator(c.makePopulated());
  generator->SetName("Language");
  qvtest::ExpectRoundTripsInAllForms(*generator);
  qvtest::ExpectStoredByteCountIsWritten(*generator);
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(generator.get(), form), form);
    // Taking ownership before the ASSERT means the restored object is deleted even when the check
    // below ends the test early.
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* restored = dynamic_cast<GPdlGenerator*>(read.object);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(SameStoredBytes(*restored, *generator, form));
    EXPECT_EQ(restored->GetInDocumentFlag(), generator->GetInDocumentFlag());
    EXPECT_EQ(restored->GetPathDepth(), generator->GetPathDepth());
    // The font counter is not carried through storage: a restored generator reads 0 whatever the
    // saved one held.
    EXPECT_EQ(restored->GetFontCounter(), 0);
  }
}

TEST_P(GeneratorsTest, TheStoredSizeIsTheBaseAndItsOwnFields) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> generator(c.makePopulated());
  // A plain composite with the same peripheral parts is the base of both.
  GPeripheralComposite composite(&GFeatureIds::kGeneratorPeripheral);
  // The 18 bytes lie between the composite's members and the generator's own fields, so the size
  // check fails if any of the three parts changes.
  EXPECT_EQ(generator->MembersStoreSize(), composite.MembersStoreSize() + 18 + c.ownBytes);
}

TEST_P(GeneratorsTest, ACopyKeepsTheStoredValuesAndStartsItsFontCountersAgain) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> generator(c.makePopulated());
  // Clone hands back the base type; the cast relies on it returning an object of the same class,
  // which the next line checks.
  std::unique_ptr<GPdlGenerator> copy(static_cast<GPdlGenerator*>(generator->Clone()));
  EXPECT_EQ(copy->ClassId(), c.classId);
  EXPECT_TRUE(copy->Matches(generator.get()));
  EXPECT_TRUE(SameStoredBytes(*copy, *generator, ModelForm::kFile));
  // A copy starts its font counter again at 0 while the stored values, compared just above, stay
  // equal.
  EXPECT_EQ(copy->GetFontCounter(), 0);
  EXPECT_EQ(copy->GetClipPathFlag(), generator->GetClipPathFlag());
}

TEST_P(GeneratorsTest, MatchesComparesTheCurrentPoint) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> a(c.makePopulated());
  std::unique_ptr<GPdlGenerator> b(c.makeMoved());
  EXPECT_FALSE(a->Matches(b.get()));
  EXPECT_FALSE(b->Matches(a.get()));
  // Flipping the clip flag (nonzero to 0, 0 to 1) leaves a differing from a fresh populated
  // generator in that base flag alone.
  a->SetClipPathFlag(a->GetClipPathFlag() != 0 ? 0 : 1);
  std::unique_ptr<GPdlGenerator> c2(c.makePopulated());
  EXPECT_FALSE(a->Matches(c2.get()));  // the base's flags count too
}

TEST_P(GeneratorsTest, ApplyToHandsTheGeneratorToItsOperation) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> generator(c.makePopulated());
  qvtest::UseRecorder target;
  // ApplyTo is expected to return 5 and to call the recorder's operation named in the row with the
  // generator itself as argument.
  EXPECT_EQ(generator->ApplyTo(&target), 5);
  EXPECT_EQ(target.operation, c.useOperation);
  EXPECT_EQ(target.argument, generator.get());
}

TEST_P(GeneratorsTest, EveryTruncationFailsCleanly) {
  const GeneratorCase& c = GetParam();
  std::unique_ptr<GPdlGenerator> generator(c.makePopulated());
  for (ModelForm form : {ModelForm::kFile, ModelForm::kByteOrderTagged}) {
    SCOPED_TRACE(ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(generator.get(), form);
    // Every prefix shorter than the full bytes must fail, cut 0 (empty input) included; deleting
    // read.object frees anything a failed read still returned.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, cut), form);
      EXPECT_EQ(read.object, nullptr) << cut;
      delete read.object;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GeneratorCase>& info) {
                           // Spaces become underscores because gtest accepts only letters, digits
                           // and underscores in parameter names: "PCL 5e" gives "PCL_5e".
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(GeneratorBaseTest, IsNotRegistered) {
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(765));
  EXPECT_EQ(made, nullptr);
}

}  // namespace
