// Storing and reading back graphs of model objects: round trips through the
// four stored forms, the store-size table over every registered class, and
// damaged or hostile inputs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GBinaryData.h"
#include "model/GBookletComposite.h"
#include "model/GCapabilities.h"
#include "model/GColorAttributes.h"
#include "model/GLocaleInfo.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GCustomMediaSize.h"
#include "model/GDeviceFontDescription.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GDisplayString.h"
#include "model/GDisplayStringAttribute.h"
#include "model/GDownloadHeaderCommand.h"
#include "model/GCommandComposite.h"
#include "model/GErrorCommand.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GEnumAttribute.h"
#include "model/GFormToTrayAssociation.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GGraphicBundle.h"
#include "model/GMarginPool.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GOptMediaComposite.h"
#include "model/GPMDVersionInfo.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPersistableLong.h"
#include "model/GPersistableULong.h"
#include "model/GRangeAttribute.h"
#include "model/GRecord.h"
#include "model/GRecordComposite.h"
#include "model/GRecordProxy.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/GTray.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "model/MPersistentCompositeOnDisk.h"
#include "model/MPersistentCompositeOnDiskImp.h"
#include "model/MPersistentIterator.h"
#include "model/ModelClasses.h"
#include "rw/RWReadTable.h"
#include "rw/RWSlistCollectables.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/ModelTestClasses.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// Feature ids for the sample objects. The constants have static storage, so constructors that take
// a pointer to an id, as in &kOwn, get an address that stays valid for the whole run.
const int32_t kModelPersistenceRoot = 100;
const int32_t kLeft = 200;
const int32_t kRight = 300;
const int32_t kShared = 5;
const int32_t kOwn = 6;

// root(100) { left(200){ shared(5), own(6) }, right(300){ shared(5) }, shared(5) }
// The shared leaf sits in three places, so it is written once and referred
// to twice.
std::unique_ptr<MPersistentComposite> MakeGraph(TestLeaf** shared = nullptr) {
  // Only the root is owned here. Every other node is made with new and handed to AddChild, and the
  // caller gets the whole graph through the returned root.
  auto root = std::make_unique<MPersistentComposite>(kModelPersistenceRoot);
  auto* left = new MPersistentComposite(kLeft);
  auto* right = new MPersistentComposite(kRight);
  // The same pointer is added under left, right and root, giving one object in three places.
  // TestLeaf's first argument is its stored value, written after its version word as the byte
  // layout in the file-form test shows.
  auto* leaf = new TestLeaf(55, kShared);
  left->AddChild(leaf);
  left->AddChild(new TestLeaf(66, kOwn));
  right->AddChild(leaf);
  root->AddChild(left);
  root->AddChild(right);
  root->AddChild(leaf);
  // Handing out the raw pointer lets a caller compare the original shared leaf with its restored
  // copy. The root still holds it, so the caller must not free it separately.
  if (shared != nullptr) *shared = leaf;
  return root;
}

// A container of attributes with a nested container and an attribute held
// in two places.
GAttributeComposite* MakeAttributeTree(GAttributeComposite* root) {
  // GState serves as the nested container. The shared string attribute is added to it first and
  // then to the root, so the stored form writes it once in full and names it once by reference.
  auto* nested = new GState(&kLeft);
  auto* shared = new GStringAttribute("shared", &kShared);
  nested->AddChild(shared);
  nested->AddChild(new GValueAttribute(3, &kOwn));
  root->AddChild(nested);
  root->AddChild(shared);
  root->AddChild(new GDisplayStringAttribute(&kRight, 4, "Tray", ""));
  // The root passed in is returned, so the store-size samples can wrap any attribute container
  // type in one expression.
  return root;
}

// Checks that every test keeps TestLeaf lifetimes balanced. SetUp records the live count and
// TearDown demands the same count, so each leaf made by a test, by a restore or by a failed
// restore must be freed exactly once before the test ends.
class ModelPersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = TestLeaf::live; }
  void TearDown() override { EXPECT_EQ(TestLeaf::live, live_) << "test leaves leaked or deleted twice"; }

 private:
  // Live TestLeaf count seen at SetUp.
  int live_ = 0;
};

TEST_F(ModelPersistenceTest, AGraphWithSharedChildrenRoundTripsInEveryForm) {
  TestLeaf* shared = nullptr;
  // shared receives the original leaf so its serial can be compared with the restored copy's.
  auto graph = MakeGraph(&shared);
  // The loop below adds identity checks on each form's restored copy.
  qvtest::ExpectRoundTripsInAllForms(*graph);

  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    // Each form is saved and restored on its own, so a failure is traced to that form's name.
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(graph.get(), form), form);
    ASSERT_NE(read.object, nullptr);
    // The restored graph is owned from here on, so each form's copy is freed before the next
    // iteration.
    std::unique_ptr<MPersistentObject> copy(read.object);
    // Identity survives: the three places hold one object, three times.
    MPersistentObject* left = copy->FindById(kLeft);
    MPersistentObject* right = copy->FindById(kRight);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Looking the leaf up under left and under right and getting one pointer shows the back
    // reference resolved to the object read first, not to a fresh copy.
    MPersistentObject* leaf = left->FindById(kShared);
    EXPECT_EQ(right->FindById(kShared), leaf);
    // The holder count is expected to be one less than the number of places. Three places give 2
    // here, and 3000 places give 2999 in the long-list test.
    EXPECT_EQ(leaf->HolderCount(), 2);
    // Serials are stored in the base part, so the restored leaf and root keep the serials of the
    // originals.
    EXPECT_EQ(leaf->GetSerial(), shared->GetSerial());
    EXPECT_EQ(copy->GetSerial(), graph->GetSerial());
    // The root sits in no container, and the test expects -1 for it rather than 0.
    EXPECT_EQ(copy->HolderCount(), -1);
  }
}

TEST_F(ModelPersistenceTest, TheFileFormOfACompositeIsBaseVersionCountAndChildren) {
  MPersistentComposite composite(kModelPersistenceRoot);
  // Fixed serials make the expected bytes exact. Base(id, serial) writes the feature id and this
  // serial.
  composite.SetSerial(9);
  auto* leaf = new TestLeaf(1, kOwn);
  leaf->SetSerial(10);
  composite.AddChild(leaf);
  // Adding the same leaf twice gives a count of 2 but only one full body.
  composite.AddChild(leaf);
  // Traced layout: marker; composite class id; base(root id, serial 9); version 1; child count 2.
  // Then the first child in full: class id, base(kOwn, 10), version 1, value 1. Then Ref(2),
  // because slots run 0 for the null object, 1 for the composite and 2 for the leaf.
  const std::string expected = StoredBytes()
                                   .Marker()
                                   .U16(MPersistentCompositeClassId)
                                   .Base(kModelPersistenceRoot, 9)
                                   .U32(1)  // version
                                   .U32(2)  // count
                                   .U16(TestLeafClassId)
                                   .Base(kOwn, 10)
                                   .U32(1)
                                   .U32(1)
                                   .Ref(2)  // the same leaf again
                                   .Bytes();
  // Only the file form is compared byte for byte. The other forms are covered by the round-trip
  // tests.
  EXPECT_EQ(qvtest::SaveInForm(&composite, ModelForm::kFile), expected);
}

// ---- Store sizes ----

GMedia* SampleMedium() {
  const GShortPoint size(5100, 6600);
  const GShortPoint extent(4900, 6400);
  const GShortPoint origin(100, 100);
  // A fresh medium is made on each call, so the tray and media-pool samples each get their own.
  return new GMedia("Letter", &size, &extent, &origin, 0, 1, 600, 600, &kModelPersistenceRoot, 0, "", "Plain");
}

// A device font list with two fonts and both maps.
GDeviceFontList* MakeFontList() {
  // Static, so the id pointer passed to the string attribute stays valid after the function
  // returns.
  static const int32_t noId = 0;
  auto* list = new GDeviceFontList(416);
  // One symbol set entry, 277, the same value passed as the font's own symbol set.
  GDeviceFontDescription::SymbolSetVector sets(64);
  sets.Append(277);
  list->AddFont(GDeviceFontDescription(RWCString("Mono"), RWCString("(s0T"), 277, sets, 400, 0, 16, 1, 1, 12, 3, 4));
  // A second, default-constructed description is stored next to the filled one.
  list->AddFont(GDeviceFontDescription());
  list->SetStamp(9);
  auto* first = new MAssociationList;
  // The first map holds one association from an unsigned key to a string attribute. The second map
  // stays empty, so one populated and one empty association list are stored.
  first->Add(new MPersistentAssociation(new GPersistableULong(3), new GStringAttribute("(3@", &noId), noId));
  list->SetFirstMap(first);
  list->SetSecondMap(new MAssociationList);
  return list;
}

// One populated sample per registered class. A class added to
// RegisterModelClasses adds its sample here.
struct StoreSizeSample {
  // The class id the sample must report. The test asserts it, so a lambda building another class
  // fails at once.
  RWClassID id;
  // Builds a new heap object on each call, and the caller takes ownership.
  std::function<RWCollectable*()> make;
};

// Each lambda builds a populated object of its class, in several cases with nested or shared
// members. This makes the size check cover back references inside a class's own members too.
std::vector<StoreSizeSample> StoreSizeSamples() {
  return {
      {MPersistentCompositeClassId, [] { return MakeGraph().release(); }},
      {GCountedPtrClassId, [] { return new GCountedPtr(MakeGraph().release()); }},
      {GValueAttributeClassId, [] { return new GValueAttribute(-5, &kOwn); }},
      {GValue32AttributeClassId, [] { return new GValue32Attribute(100000, &kOwn); }},
      {GStringAttributeClassId, [] { return new GStringAttribute("Letter", &kOwn); }},
      {GDisplayStringClassId, [] { return new GDisplayString(12, "Tray 1", "qvres.dll"); }},
      {GDisplayStringAttributeClassId, [] { return new GDisplayStringAttribute(&kOwn, 12, "Tray 1", "qvres.dll"); }},
      {GAttributeCompositeClassId, [] { return MakeAttributeTree(new GAttributeComposite(&kModelPersistenceRoot)); }},
      {GStateClassId, [] { return MakeAttributeTree(new GState(&kModelPersistenceRoot)); }},
      {GGraphicBundleClassId, [] { return MakeAttributeTree(new GGraphicBundle); }},
      {GEnumAttributeClassId,
       [] {
         auto* e = new GEnumAttribute(&kModelPersistenceRoot);
         // Three values are added and SelectNext is called once, so the stored form carries a
         // selection as well as the choices.
         for (int16_t v : {1, 2, 3}) e->AddChild(new GValueAttribute(v, &kOwn));
         e->SelectNext();
         return e;
       }},
      {GRangeAttributeClassId, [] { return new GRangeAttribute(0, 10, 2, 4, &kOwn); }},
      {GOptMediaCompositeClassId,
       [] {
         auto* list = new GOptMediaComposite(4, 1);
         // Two options make a non-empty list.
         list->AddOption(7);
         list->AddOption(8);
         return list;
       }},
      {GBookletCompositeClassId,
       [] {
         auto* list = new GBookletComposite(2, 0);
         list->AddOptionPair(1, 2);
         return list;
       }},
      {MPersistentAssociationClassId,
       [] { return new MPersistentAssociation(new TestLeaf(1, kOwn), new GSelectionString("v", 2, kOwn), kOwn); }},
      {MAssociationListClassId,
       [] {
         auto* list = new MAssociationList(kModelPersistenceRoot);
         // One association holds a whole graph as its value and the other a null value, so both a
         // full and an empty value are stored.
         list->Add(new MPersistentAssociation(new GPersistableULong(1), MakeGraph().release(), kOwn));
         list->Add(new MPersistentAssociation(new GPersistableULong(2), nullptr, kOwn));
         return list;
       }},
      {GBinaryDataClassId, [] { return new GBinaryData(new unsigned char[5](), 5, 1, kOwn); }},
      {GSelectionStringClassId, [] { return new GSelectionString("Upper tray", 7, kOwn); }},
      {GPMDVersionInfoClassId,
       [] {
         auto* info = new GPMDVersionInfo(0x00010002, 0x00030004, 5, kOwn);
         // Two strings are added, so the list is stored with more than one entry.
         info->AddString("");
         info->AddString("data");
         return info;
       }},
      {GPersistableLongClassId, [] { return new GPersistableLong(-7); }},
      {GPersistableULongClassId, [] { return new GPersistableULong(7); }},
      {GResourceMappingClassId, [] { return new GResourceMapping(1000, 1, 28, kOwn); }},
      {GResourceMappingListClassId,
       [] {
         auto* list = new GResourceMappingList(kModelPersistenceRoot);
         list->AddIfNew(new GResourceMapping(1000, 1, 28, kOwn));
         list->AddIfNew(new GResourceMapping(1001, 2, 29, kOwn));
         return list;
       }},
      {GCapabilitiesClassId, [] { return new GCapabilities(kOwn, 13, 12); }},
      {GConfigurationClassId,
       [] {
         // A capability set shared by the root and a nested configuration.
         auto* config = new GConfiguration(kModelPersistenceRoot);
         // The same capability object is also added to nested, so its second place must be stored
         // as a back reference. MakeGraph adds a plain composite among the configuration's
         // children.
         auto* caps = new GCapabilities(kOwn, 9, 8);
         config->AddChild(caps);
         config->AddChild(MakeGraph().release());
         auto* nested = new GConfiguration(kLeft);
         nested->AddChild(caps);
         config->AddChild(nested);
         return config;
       }},
      {GTintwrightAttributeClassId, [] { return new GTintwrightAttribute(&kModelPersistenceRoot, 1, 2, 3, 4, 5, 6); }},
      {GTintwrightEnhancedAttributeClassId, [] { return new GTintwrightEnhancedAttribute(&kModelPersistenceRoot); }},
      {GTintwrightEnhancedAttributeVer2ClassId, [] { return new GTintwrightEnhancedAttributeVer2(&kModelPersistenceRoot); }},
      {GSRGBExtensionClassId, [] { return new GSRGBExtension(101, &kModelPersistenceRoot); }},
      {GEdgeControlClassId, [] { return new GEdgeControl(94, &kModelPersistenceRoot); }},
      {GSRGBColorClassId, [] { return new GSRGBColor(98, &kModelPersistenceRoot); }},
      {GHalftoneEnhancedClassId, [] { return new GHalftoneEnhanced(41, &kModelPersistenceRoot); }},
      {GHalftoneClassId, [] { return new GHalftone(41, &kModelPersistenceRoot); }},
      {GNeutralGraysClassId, [] { return new GNeutralGrays(80, &kModelPersistenceRoot); }},
      {GColorMapClassId, [] { return new GColorMap(15, &kModelPersistenceRoot); }},
      {GMediaClassId, [] { return SampleMedium(); }},
      {GTrayClassId,
       [] { return new GTray(5, "Tray1", 1, 0, 0, 250, 100, SampleMedium(), "Tray 1", "qvres.dll", &kModelPersistenceRoot); }},
      {GMediaPoolClassId,
       [] {
         auto* pool = new GMediaPool(&kModelPersistenceRoot);
         pool->AddChild(SampleMedium());
         return pool;
       }},
      {MPersistentCompositeOnDiskClassId,
       [] { return new MPersistentCompositeOnDisk(RWWString(u"C:\\ModelTests\\records.dat"), 0, kOwn); }},
      {MPersistentCompositeOnDiskImpClassId, [] { return new MPersistentCompositeOnDiskImp; }},
      {GRecordClassId, [] { return new GRecord(TestLeaf(1, kOwn)); }},
      {GRecordProxyClassId, [] { return new GRecordProxy(TestLeaf(1, kOwn)); }},
      {GRecordCompositeClassId,
       [] {
         // The composite is built from a composite value and then given one record and one record
         // proxy, so both record kinds appear in one list.
         auto* record = new GRecordComposite(MPersistentComposite(kModelPersistenceRoot));
         record->AddRecord(GRecordRef(new GRecord(TestLeaf(1, kOwn))));
         record->AddRecord(GRecordRef(new GRecordProxy(TestLeaf(2, kOwn))));
         return record;
       }},
      {GDeviceFontDescriptionClassId,
       [] {
         GDeviceFontDescription::SymbolSetVector sets(64);
         sets.Append(277);
         // Two symbol sets here, against one in MakeFontList.
         sets.Append(14);
         return new GDeviceFontDescription(RWCString("Mono"), RWCString("(s0T"), 277, sets, 400, 0, 16, 1, 1, 12, 3,
                                           4);
       }},
      {GMarginPoolClassId,
       [] {
         auto* pool = new GMarginPool;
         // Aggregate initialization sets the first four entries and zeros the other twelve, and
         // Add is given the whole 16-entry array.
         const int32_t record[16] = {6350, 4233, 6350, 4233};
         pool->Add(record);
         return pool;
       }},
      {GDeviceFontListClassId, [] { return MakeFontList(); }},
      {GDeviceFontListCompositeClassId,
       [] {
         auto* lists = new GDeviceFontListComposite;
         // The same builder called twice gives two separate lists with equal contents.
         lists->Add(MakeFontList());
         lists->Add(MakeFontList());
         return lists;
       }},
      {GCustomMediaSizeClassId,
       [] {
         // Static, so the id pointer outlives this lambda, as in the other samples that pass &id.
         static const int32_t id = 777;
         return new GCustomMediaSize(16384, RWCString("Postcard"), 1, 100, 148, &id);
       }},
      {GBinClassId,
       [] {
         static const int32_t id = 0;
         return new GBin(12, RWCString("Face up"), 16, 1, 2, 250, -1, 0, 0, "Face-up bin", "qvres.dll", &id);
       }},
      {GPaperHandlingDeviceClassId,
       [] {
         static const int32_t id = 0;
         auto* device = new GPaperHandlingDevice(7, RWCString("Mailbox"), 1, 1, 0, 1, 1, "Mailbox", nullptr, &id);
         auto* option = new GAttributeComposite;
         option->AddChild(new GBin(RWCString("Bin 1"), 41, &id));
         // One option container is set under keys 3 and 19 through two handles, so it is stored
         // once and named once by reference. Key 2 gets a separate empty container.
         device->SetOption(3, GCountedPtr(option));
         device->SetOption(19, GCountedPtr(option));
         device->SetOption(2, GCountedPtr(new GAttributeComposite));
         return device;
       }},
      {GFormToTrayDatabaseClassId,
       [] {
         static const int32_t id = 510;
         auto* database = new GFormToTrayDatabase(&id);
         database->AssignTrayWithForm(1, 1, 11102, "Letter");
         database->ResetTray(2);
         return database;
       }},
      {GFormToTrayAssociationClassId,
       [] { return new GFormToTrayAssociation(3, 9, 11104, RWWString(u"A4")); }},
      {GLocaleInfoClassId,
       [] {
         auto* info = new GLocaleInfo(kOwn);
         // A country name and an empty AM symbol give the stored form one filled and one empty
         // string.
         info->SetCountryName("Deutschland");
         info->SetAMSymbol("");
         return info;
       }},
      {GPassThroughCommandClassId,
       [] {
         static const uint8_t kBytes[] = {0x1B, 'E', 0x00, 0xFF};
         // The raw bytes include a zero and a 0xFF byte, and sizeof gives their count of 4.
         auto* command = new GPassThroughCommand(kBytes, sizeof kBytes, 767, &kOwn);
         // A settings object is attached, so the command is stored with its settings member.
         command->SetSettings(new GState(&kModelPersistenceRoot));
         return command;
       }},
      {GDownloadHeaderCommandClassId, [] { return new GDownloadHeaderCommand(19, &kOwn); }},
      {GErrorCommandClassId,
       [] {
         // The failed command and the error share one settings object.
         auto* settings = new GState(&kModelPersistenceRoot);
         // The settings carry one attribute, so the shared object is not empty.
         settings->AddChild(new GValueAttribute(3, &kLeft));
         auto* failed = new GDownloadHeaderCommand(2, &kOwn);
         failed->SetSettings(settings);
         auto* error = new GErrorCommand(601, failed);
         // settings is now attached to both the failed command and the error, so its second
         // appearance must be stored as a back reference.
         error->SetSettings(settings);
         return error;
       }},
      {GCommandCompositeClassId,
       [] {
         // A nested composite, and one member held twice (a back reference).
         auto* settings = new GState(&kModelPersistenceRoot);
         auto* composite = new GCommandComposite;
         composite->SetSettings(settings);
         auto* header = new GDownloadHeaderCommand(19, &kOwn);
         composite->AddChild(header);
         auto* inner = new GCommandComposite;
         inner->AddChild(new GDownloadHeaderCommand(2, &kOwn));
         // header was added to the outer composite first. By the time inner is written, header is
         // already stored, so it is named by reference.
         inner->AddChild(header);
         composite->AddChild(inner);
         return composite;
       }},
  };
}

TEST_F(ModelPersistenceTest, StoredByteCountIsWhatTheFileFormWritesForEveryRegisteredClass) {
  // Collects every class that got a sample, to compare against the registry afterwards.
  std::set<RWClassID> sampled;
  for (const StoreSizeSample& sample : StoreSizeSamples()) {
    SCOPED_TRACE(sample.id);
    // The sample is freed at the end of each iteration, which lets the fixture's leaf count catch
    // samples whose members leak or are freed twice.
    std::unique_ptr<RWCollectable> object(sample.make());
    ASSERT_EQ(object->ClassId(), sample.id);
    qvtest::ExpectStoredByteCountIsWritten(*object);
    sampled.insert(sample.id);
  }
  unsigned count = 0;
  // ModelClasses returns the registry array and writes its length into count. Every registered
  // class must appear among the sampled ids, so a new class without a sample fails here by name.
  const ModelClassEntry* classes = ModelClasses(&count);
  for (unsigned i = 0; i < count; ++i)
    EXPECT_EQ(sampled.count(classes[i].id), 1u) << classes[i].name << " has no store-size sample";
}

TEST_F(ModelPersistenceTest, StoreSizesCountEmptyChildrenAndBackReferences) {
  MPersistentComposite empty;
  // An empty composite is expected to need 20 bytes for its members, and the file form must write
  // that many.
  EXPECT_EQ(empty.MembersStoreSize(), 20u);
  qvtest::ExpectStoredByteCountIsWritten(empty);

  // A child that appears twice is counted once in full, then as a 6-byte
  // back reference.
  MPersistentComposite twice;
  auto* leaf = new TestLeaf(1, kOwn);
  twice.AddChild(leaf);
  twice.AddChild(leaf);
  // Traced: 20 for the composite's own part, then the first copy as its 2-byte class id plus the
  // leaf's members, then 6 bytes for the back reference. The 2 matches the U16 class id in the
  // file-form layout above.
  EXPECT_EQ(twice.MembersStoreSize(), 20u + (2 + leaf->MembersStoreSize()) + 6);
  qvtest::ExpectStoredByteCountIsWritten(twice);
}

// ---- Restoring ----

TEST_F(ModelPersistenceTest, RestoreBringsBackEveryChildWhateverAddChildAccepts) {
  // TestRefusingComposite's AddChild keeps nothing, as the next check shows, so a restore is the
  // only way children reach one.
  TestRefusingComposite list;
  list.AddChild(new TestLeaf(1, kOwn));
  EXPECT_EQ(list.GetEntryCount(), 0);
  // Build the stored form by hand: the class refuses every AddChild.
  const std::string bytes = StoredBytes()
                                .Marker()
                                .U16(TestRefusingCompositeClassId)
                                .Base(kModelPersistenceRoot, 3)
                                .U32(1)
                                .U32(2)
                                .U16(TestLeafClassId)
                                .Base(kOwn, 4)
                                .U32(1)
                                .U32(11)
                                .U16(TestLeafClassId)
                                .Base(kShared, 5)
                                .U32(1)
                                .U32(12)
                                .Bytes();
  // The restore fills the children directly, so both leaves (values 11 and 12, serials 4 and 5)
  // arrive even though AddChild would refuse them.
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  ASSERT_NE(read.object, nullptr);
  std::unique_ptr<MPersistentObject> restored(read.object);
  EXPECT_EQ(restored->ClassId(), TestRefusingCompositeClassId);
  EXPECT_EQ(restored->GetEntryCount(), 2);
  // The restored object must also save and restore equal, so its stored children are written back
  // out.
  qvtest::ExpectRoundTripsInAllForms(*restored);
}

TEST_F(ModelPersistenceTest, AnUnknownCompositeVersionLeavesTheChildren) {
  MPersistentComposite composite(kModelPersistenceRoot);
  // The composite starts with one child, so a restore that cleared or replaced the children would
  // show.
  composite.AddChild(new TestLeaf(1, kOwn));
  // Only the members are written, with no marker or class id: base(kLeft, serial 8), version 2 and
  // a count of 0.
  const std::string bytes = StoredBytes().Base(kLeft, 8).U32(2).U32(0).Bytes();
  w32test::MakeDirectories(u"C:\\ModelTests");
  w32test::PutFile(qvtest::ModelTestFilePathW(), bytes);
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // Reads the members straight from the file, without the object framing that a full restore
  // expects.
  composite.RestoreMembersFromFile(file);
  EXPECT_EQ(composite.FeatureId(), kLeft);  // the base part was read
  EXPECT_EQ(composite.GetEntryCount(), 1);  // its own part was not
  // Seeded with 7, so a read that left it untouched could not pass as the count word 0.
  uint32_t next = 7;
  EXPECT_TRUE(file.ReadULong(next));
  EXPECT_EQ(next, 0u);  // nothing after the version word was consumed
}

TEST_F(ModelPersistenceTest, AStoredNullChildIsAnEmptyPlaceThatEveryOperationSkips) {
  // Three places: Ref(0) names the null object, then a leaf (serial 2, value 7), then Ref(0)
  // again.
  const std::string bytes = StoredBytes()
                                .Marker()
                                .U16(MPersistentCompositeClassId)
                                .Base(kModelPersistenceRoot, 1)
                                .U32(1)
                                .U32(3)
                                .Ref(0)
                                .U16(TestLeafClassId)
                                .Base(kOwn, 2)
                                .U32(1)
                                .U32(7)
                                .Ref(0)
                                .Bytes();
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  ASSERT_NE(read.object, nullptr);
  // Null places are legal in a stored child list, so the read reports no failure.
  EXPECT_FALSE(read.failed);
  std::unique_ptr<MPersistentObject> root(read.object);
  // The entry count of 3 includes both empty places, while the node count is expected to be 2.
  EXPECT_EQ(root->GetEntryCount(), 3);
  EXPECT_EQ(root->GetNodeCount(), 2);
  // Lookups, removal and collection below must step over the empty places without touching them.
  EXPECT_NE(root->FindById(kOwn), nullptr);
  EXPECT_EQ(root->FindById(kShared), nullptr);
  EXPECT_EQ(root->RemoveChildById(kShared), nullptr);
  MPersistentComposite into;
  root->CollectById(kOwn, &into);
  // Only the one real leaf is gathered.
  EXPECT_EQ(into.GetEntryCount(), 1);
  root->ClearSerials();
  // A graph with null places still matches itself.
  EXPECT_TRUE(root->Matches(root.get()));
  std::unique_ptr<MPersistentObject> deep(root->DeepCopy());
  EXPECT_EQ(deep->GetEntryCount(), 1);  // the copy leaves the empty places out
  // The copy has 1 entry against the original's 3, so Matches must report a difference.
  EXPECT_FALSE(root->Matches(deep.get()));
  // The empty places are stored again as null objects.
  qvtest::ExpectRoundTripsInAllForms(*root);
  qvtest::ExpectStoredByteCountIsWritten(*root);
}

// ---- Damaged and hostile input ----

TEST_F(ModelPersistenceTest, EveryTruncationOfAGraphFailsCleanly) {
  // One graph serves every form and every cut length.
  auto graph = MakeGraph();
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(graph.get(), form);
    // Every prefix shorter than the full output is tried, from empty input up to one byte short.
    for (size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(length);
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      // Either nothing, or (a text form cut only in trailing layout) the
      // whole graph.
      if (read.object != nullptr) {
        // A result that does appear must be the complete graph. It is freed here so the fixture's
        // leaf count stays balanced.
        EXPECT_FALSE(read.failed);
        EXPECT_TRUE(graph->Matches(read.object));
        delete read.object;
      }
    }
  }
}

TEST_F(ModelPersistenceTest, AHugeChildCountReservesNothingAndFailsAtTheEndOfInput) {
  // Only two leaves follow in every case, so each count, even 3, runs past the end of input, and
  // the read must fail with no object.
  for (uint32_t count : {0xFFFFFFFFu, 0x1FFFFFBFu, 3u}) {
    SCOPED_TRACE(count);
    StoredBytes bytes;
    bytes.Marker().U16(MPersistentCompositeClassId).Base(kModelPersistenceRoot, 1).U32(1).U32(count);
    // Two complete leaves, values 0 and 1, both stored with serial 2.
    for (int i = 0; i < 2; ++i) bytes.U16(TestLeafClassId).Base(kOwn, 2).U32(1).U32(i);
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
    EXPECT_EQ(read.object, nullptr);
    EXPECT_TRUE(read.failed);
  }
}

TEST_F(ModelPersistenceTest, ALongChildListIsReadInLinearSteps) {
  // 3000 children, most of them back references to the first: the list
  // grows with what is read, and the composite holds every place.
  const uint32_t count = 3000;
  // The leaf written first takes slot 2, after the null object and the root, so each of the 2999
  // Ref(2) entries names it.
  StoredBytes bytes;
  bytes.Marker().U16(MPersistentCompositeClassId).Base(kModelPersistenceRoot, 1).U32(1).U32(count);
  bytes.U16(TestLeafClassId).Base(kOwn, 2).U32(1).U32(5);
  for (uint32_t i = 1; i < count; ++i) bytes.Ref(2);
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
  ASSERT_NE(read.object, nullptr);
  std::unique_ptr<MPersistentObject> root(read.object);
  EXPECT_EQ(root->GetEntryCount(), 3000);
  EXPECT_EQ(root->FindById(kOwn)->HolderCount(), 2999);
  auto* composite = root->AsComposite();
  // The child list's capacity may be at most twice the final count, which bounds how far growth
  // can overshoot.
  EXPECT_LE(composite->Children().Capacity(), 2u * count);
}

// Hand-made graphs that refer back to an object whose body is still being
// read: a composite would hold itself or an ancestor.
struct CycleCase {
  // Labels the case in the trace.
  const char* name;
  // The full file-form input for the case.
  std::string bytes;
};

std::vector<CycleCase> CycleCases() {
  // In both cases the reference names slot 1, the root, before its child list is complete. In the
  // first it comes directly from the root's own list. In the second it comes from a composite one
  // level down, whose leaf takes slot 3.
  std::vector<CycleCase> cases;
  // root(index 1) holding itself.
  cases.push_back({"SelfReference", StoredBytes()
                                        .Marker()
                                        .U16(MPersistentCompositeClassId)
                                        .Base(kModelPersistenceRoot, 1)
                                        .U32(1)
                                        .U32(2)
                                        .U16(TestLeafClassId)
                                        .Base(kOwn, 2)
                                        .U32(1)
                                        .U32(0)
                                        .Ref(1)
                                        .Bytes()});
  // root(1) { inner(2) { leaf(3), @1 } }
  cases.push_back({"AncestorReference", StoredBytes()
                                            .Marker()
                                            .U16(MPersistentCompositeClassId)
                                            .Base(kModelPersistenceRoot, 1)
                                            .U32(1)
                                            .U32(1)
                                            .U16(MPersistentCompositeClassId)
                                            .Base(kLeft, 2)
                                            .U32(1)
                                            .U32(2)
                                            .U16(TestLeafClassId)
                                            .Base(kOwn, 3)
                                            .U32(1)
                                            .U32(0)
                                            .Ref(1)
                                            .Bytes()});
  return cases;
}

TEST_F(ModelPersistenceTest, AStoredCycleFailsTheRestoreAndFreesWhatItRead) {
  for (const CycleCase& c : CycleCases()) {
    SCOPED_TRACE(c.name);
    // Each case must fail with no object. Leaves read before the bad reference must still be
    // freed, which the fixture's count checks.
    qvtest::ModelRead read = qvtest::RestoreFromForm(c.bytes, ModelForm::kFile);
    EXPECT_EQ(read.object, nullptr);
    EXPECT_TRUE(read.failed);
    // The failure text recorded by the read table must name the reference error.
    EXPECT_EQ(RWReadTableGuard::LastFailureText(), "[REF] Bad persistence reference");
  }
}

TEST_F(ModelPersistenceTest, ABackReferenceToAMemberReadInPlaceIsRefused) {
  // A composite of a paper-handling device and a last child. The device's
  // display string is a member read in place: slot 3, after the null
  // object, the composite and the device. Naming the device again is a
  // shared child; naming its display string would make the composite hold
  // (and at its end delete) part of the device.
  MPersistentComposite holder(kModelPersistenceRoot);
  holder.AddChild(new GPaperHandlingDevice(7, RWCString("Stacker"), GPaperHandlingDevice::kOutputDevice, 1, 1, 2, 1,
                                           "Stacker", nullptr, &kOwn));
  auto* last = new GPersistableLong(9);
  holder.AddChild(last);
  // Saved once, and each case below rewrites only the tail.
  const std::string saved = qvtest::SaveInForm(&holder, ModelForm::kFile);
  // The tail to replace is the last child's StoredByteCount less 4, and it must lie inside the
  // saved bytes.
  const size_t lastBytes = last->StoredByteCount() - 4;
  ASSERT_LT(lastBytes, saved.size());
  for (uint32_t index : {2u, 3u}) {
    SCOPED_TRACE(index);
    // The last child's bytes are cut off and a Ref to the chosen slot takes their place, so the
    // composite's child count still matches.
    const std::string bytes = saved.substr(0, saved.size() - lastBytes) + StoredBytes().Ref(index).Bytes();
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
    std::unique_ptr<MPersistentObject> restored(read.object);
    // Slot 2, the device, restores as a shared child. Slot 3, the in-place display string, must
    // fail with no object.
    EXPECT_EQ(read.failed, index == 3);
    EXPECT_EQ(restored == nullptr, index == 3);
  }
}

TEST_F(ModelPersistenceTest, AnObjectThatIsNoModelObjectIsRefusedAndFreed) {
  // A plain collectable (class 0x8007) where a child belongs.
  const std::string nested = StoredBytes()
                                 .Marker()
                                 .U16(MPersistentCompositeClassId)
                                 .Base(kModelPersistenceRoot, 1)
                                 .U32(1)
                                 .U32(2)
                                 .U16(TestLeafClassId)
                                 .Base(kOwn, 2)
                                 .U32(1)
                                 .U32(0)
                                 .U16(RWCollectableClassId)
                                 .Bytes();
  // The leaf read before the refused child must be freed together with the partial composite.
  qvtest::ModelRead read = qvtest::RestoreFromForm(nested, ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  // At the top of the graph.
  const std::string top = StoredBytes().Marker().U16(RWCollectableClassId).Bytes();
  // With nothing model-like to return, the restore yields no object.
  read = qvtest::RestoreFromForm(top, ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);

  // At the top, a collection (which does not own its elements) holding
  // model objects: what the read made goes with it, in every form (the
  // fixture counts the leaves, LeakSanitizer the rest).
  RWSlistCollectables list;
  // Stack objects go into the list, and first is added twice, so the stored form holds it once
  // plus a reference.
  TestLeaf first(1, kOwn);
  TestLeaf second(2, kShared);
  MPersistentComposite holder(kLeft);
  holder.AddChild(new TestLeaf(3, kOwn));
  list.Add(&first);
  list.Add(&holder);
  list.Add(&second);
  list.Add(&first);
  // Every form must refuse a top-level object that is not a model object, even though its elements
  // are.
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    read = qvtest::RestoreFromForm(qvtest::SaveInForm(&list, form), form);
    EXPECT_EQ(read.object, nullptr);
    EXPECT_TRUE(read.failed);
  }

  // A model object where a composite is wanted.
  w32test::PutFile(qvtest::ModelTestFilePathW(),
                   StoredBytes().Marker().U16(TestLeafClassId).Base(kOwn, 2).U32(1).U32(0).Bytes());
  // The file holds one complete leaf, and reading it into a composite pointer must leave the
  // pointer null.
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  MPersistentComposite* composite = nullptr;
  file >> composite;
  EXPECT_EQ(composite, nullptr);
}

TEST_F(ModelPersistenceTest, AHandleWhosePointeeHoldsItselfIsRefused) {
  // GCountedPtr { composite(1) { @1 } } read into an existing handle.
  const std::string bytes = StoredBytes()
                                .Marker()
                                .U16(GCountedPtrClassId)
                                .U16(MPersistentCompositeClassId)
                                .Base(kModelPersistenceRoot, 1)
                                .U32(1)
                                .U32(1)
                                .Ref(2)
                                .Bytes();
  w32test::MakeDirectories(u"C:\\ModelTests");
  w32test::PutFile(qvtest::ModelTestFilePathW(), bytes);
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // The handle starts out holding a leaf. A refused read must empty it, and the fixture still
  // expects that leaf to be freed.
  GCountedPtr handle(new TestLeaf(1, kOwn));
  // Ref(2) names the composite itself while its child list is still being read: the handle took
  // slot 1 and the composite slot 2.
  RWReadObjectIntoFromFile(file, &handle);
  // The whole input is consumed even though the read is refused.
  EXPECT_TRUE(file.IsAtEnd());
  EXPECT_TRUE(handle.IsEmpty());
  // The same failure text as a stored cycle without a handle.
  EXPECT_EQ(RWReadTableGuard::LastFailureText(), "[REF] Bad persistence reference");
}

}  // namespace
