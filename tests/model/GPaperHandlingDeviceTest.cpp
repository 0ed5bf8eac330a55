/*
 * Tests GPaperHandlingDevice, a device that keeps option composites of bins or trays under 16-bit
 * keys and has one selected option, and GBin. The helpers build the fixtures: Option makes a
 * composite of numbered bins, MakeDevice makes an output device with a display string, and Keys
 * reads back the option keys in listing order. The device tests cover the installed rules, key
 * replacement and selection, the listing order that hashing gives, the exact stored bytes with a
 * shared composite, removal and copying, iteration, round trips in every form, version-one bodies,
 * and truncated or malformed input.
 */
#include "model/GPaperHandlingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GTray.h"
#include "model/MPersistentIterator.h"
#include "rw/RWPersistence.h"
#include "rw/RWShortList.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/StoredBody.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBody;

using GFeatureIds::kPaperHandlingDevices;
// Every GBin built here takes this id by address; the tests never rely on its value.
const int32_t kBinId = 0;

// An option composite of n bins with codes first, first + 1, ...
GAttributeComposite* Option(int n, int16_t first = 1) {
  // Returned as a raw pointer, and each caller in this file hands it straight to a GCountedPtr or
  // to AddChild-free code that wraps it, so nothing here deletes it directly.
  auto* option = new GAttributeComposite;
  for (int i = 0; i < n; ++i)
    option->AddChild(new GBin(RWCString("Bin"), static_cast<int16_t>(first + i), 0, 0, 250, -1, 0, 0, &kBinId));
  return option;
}

GPaperHandlingDevice MakeDevice() {
  // The first argument is the display string's resource id: the version-one test later expects 7
  // to survive a read. "Stacker" is the display text the round-trip test checks for.
  return GPaperHandlingDevice(7, RWCString("Stacker X2"), GPaperHandlingDevice::kOutputDevice, 1, 1, 2, 1,
                              "Stacker", "qvres.dll", &kPaperHandlingDevices);
}

// Returns the keys in the order GetOptionKeys lists them, so tests can compare whole sequences.
std::vector<int16_t> Keys(const GPaperHandlingDevice& device) {
  RWShortList list;
  // If GetOptionKeys did not empty the list first, this 99 would lead every result and break each
  // comparison.
  list.Append(99);  // emptied first
  device.GetOptionKeys(list);
  std::vector<int16_t> keys;
  // Walks the raw singly linked list from First up to the Tail sentinel and casts each link to its
  // node to read the key.
  for (RWSlistLink* p = list.AsSlist().First(); p != list.AsSlist().Tail(); p = p->next)
    keys.push_back(static_cast<RWShortListNode*>(p)->value);
  return keys;
}

// A device built with installable 0 starts installed and refuses SetInstalled(0) by returning 0.
// One built with installable 1 starts uninstalled and accepts SetInstalled(1). Clearing
// installable afterwards does not uninstall it.
TEST(GPaperHandlingDevice, ConstructionKeepsANonInstallableDeviceInstalled) {
  GPaperHandlingDevice fixed(RWCString("Duplexer"), GPaperHandlingDevice::kInputDevice, 0, 0, 1, 0, &kPaperHandlingDevices);
  EXPECT_EQ(fixed.IsInstalled(), 1);
  EXPECT_EQ(fixed.SetInstalled(0), 0);
  EXPECT_EQ(fixed.IsInstalled(), 1);

  GPaperHandlingDevice optional(RWCString("Tray 3"), GPaperHandlingDevice::kInputDevice, 1, 0, 1, 0, &kPaperHandlingDevices);
  EXPECT_EQ(optional.IsInstalled(), 0);
  EXPECT_EQ(optional.SetInstalled(1), 1);
  EXPECT_EQ(optional.IsInstalled(), 1);
  optional.SetInstallable(0);
  EXPECT_EQ(optional.IsInstalled(), 1);
  EXPECT_EQ(optional.SetDetectionMode(3), 1);
  EXPECT_EQ(optional.GetDetectionMode(), 3);
  // With this device SetOptionSource(1) reports 0, unlike the accepted SetDetectionMode(3) just
  // above.
  EXPECT_EQ(optional.SetOptionSource(1), 0);

  // A default device is installable, not installed and has no options. ApplyTo with no receiver
  // returns 1, and it derives from 1010, the class tag its stored bodies open with below.
  GPaperHandlingDevice defaults;
  EXPECT_EQ(defaults.IsInstallable(), 1);
  EXPECT_EQ(defaults.IsInstalled(), 0);
  EXPECT_EQ(defaults.GetOptionCount(), 0u);
  EXPECT_EQ(defaults.ApplyTo(nullptr), 1);
  EXPECT_TRUE(defaults.DerivesFrom(1010) && defaults.DerivesFrom(753) && defaults.DerivesFrom(751));
}

// Only the first SetOption selects its key, so 7 leaves 5 selected. Setting 5 again replaces the
// composite in place, so the count stays 2.
TEST(GPaperHandlingDevice, TheFirstOptionSelectsItselfAndAnEqualKeyReplaces) {
  GPaperHandlingDevice device = MakeDevice();
  device.SetOption(5, GCountedPtr(Option(2)));
  EXPECT_EQ(device.GetSelectedOption(), 5);
  device.SetOption(7, GCountedPtr(Option(3)));
  EXPECT_EQ(device.GetSelectedOption(), 5);
  GAttributeComposite* replacement = Option(4);
  device.SetOption(5, GCountedPtr(replacement));
  EXPECT_EQ(device.GetOptionCount(), 2u);
  EXPECT_EQ(device.GetOption(5), replacement);
  // Sizes count the bins in an option: the selected key 5 now has 4 and key 7 has 3, which gives a
  // minimum of 3 and a maximum of 4.
  EXPECT_EQ(device.GetSelectedOptionSize(), 4);
  EXPECT_EQ(device.GetMinOptionSize(), 3);
  EXPECT_EQ(device.GetMaxOptionSize(), 4);
  EXPECT_TRUE(device.HasOption(7));
  EXPECT_FALSE(device.HasOption(6));

  // Selecting an absent key returns 0 and keeps the old selection.
  EXPECT_EQ(device.SelectOption(6), 0);
  EXPECT_EQ(device.GetSelectedOption(), 5);
  EXPECT_EQ(device.SelectOption(7), 1);
  EXPECT_EQ(device.GetSelectedOptionSize(), 3);

  // Empty options do not count for the smallest size.
  device.SetOption(9, GCountedPtr(Option(0)));
  // Key 9 holds 0 bins, yet the minimum stays 3 rather than dropping to 0.
  EXPECT_EQ(device.GetMinOptionSize(), 3);
}

// Keys fall into 16 buckets by key modulo 16 and are listed bucket by bucket, in insertion order
// within each bucket. Bucket 0 gets 16 and then 0, bucket 1 gets 17, 1 and 33, and bucket 2 gets
// 2, so the list is 16, 0, 17, 1, 33, 2.
TEST(GPaperHandlingDevice, OptionsKeepBucketOrder) {
  GPaperHandlingDevice device = MakeDevice();
  for (int16_t key : {17, 2, 1, 16, 33, 0})  // 17, 1 and 33 share bucket 1
    device.SetOption(key, GCountedPtr(Option(1, key)));
  EXPECT_EQ(Keys(device), (std::vector<int16_t>{16, 0, 17, 1, 33, 2}));
  // Replacing a key moves it to the end of its bucket.
  device.SetOption(17, GCountedPtr(Option(1)));
  // Bucket 1 was 17, 1, 33. Replacing 17 takes it out and appends it, leaving 1, 33, 17.
  EXPECT_EQ(Keys(device), (std::vector<int16_t>{16, 0, 1, 33, 17, 2}));
  // Negative keys hash as their 16-bit pattern: -1 is 0xFFFF, bucket 15.
  device.SetOption(-1, GCountedPtr(Option(1)));
  // Bucket 15 comes last of all, so -1 ends the list.
  EXPECT_EQ(Keys(device).back(), -1);
}

// The device takes serial 8 and its display string serial 9. Composite a is held under keys 17 and
// 1 and composite b under 16, so the expected bytes show both the bucket order and how a shared
// object is stored.
TEST(GPaperHandlingDevice, TheStoredOptionsFollowBucketOrder) {
  GPaperHandlingDevice device(RWCString("D"), 0, 1, 1, 2, 0, &kPaperHandlingDevices);
  device.SetSerial(8);
  device.GetDisplayString().SetSerial(9);
  auto* a = new GAttributeComposite;
  a->SetSerial(20);
  auto* b = new GAttributeComposite;
  b->SetSerial(21);
  device.SetOption(17, GCountedPtr(a));
  device.SetOption(16, GCountedPtr(b));
  // Key 1 is also in bucket 1 but comes after 17, so a is already written by the time key 1 is
  // reached.
  device.SetOption(1, GCountedPtr(a));  // shared: written once, then referred to
  auto emptyComposite = [](uint32_t serial) {
    // The bytes of a composite with the given serial and no members. The cycle test below writes a
    // member count of 1 and a reference in this same position.
    return StoredBody().U16(757).Attribute(0, serial, 1).U32(1).U32(0);
  };
  StoredBody expected;
  // The U32 after the attribute header is the class version: 2 here, where VersionOneDevice writes
  // 1. U16(17) is the selected key, because 17 was set first, and U32(3) is the option count.
  expected.Top(1010).Attribute(kPaperHandlingDevices, 8, 1).U32(2).Str("D").I32(0).I32(1).I32(1).U16(17).U32(3);
  // Key 16 sits in bucket 0, so b is written before a even though a was added first. That gives b
  // index 2 and a index 3.
  expected.U16(16).Raw(emptyComposite(21).Bytes());
  expected.U16(17).Raw(emptyComposite(20).Bytes());
  expected.U16(1).Ref(3);  // index 0 is null, 1 the device, 2 and 3 the composites
  // These two ints and the display string that follows are what a version-one body lacks.
  expected.I32(2).I32(0);
  expected.U16(786).Base(0, 9).U32(1).Str("").Str("").U16(0);
  // The file form is compared byte for byte with the layout built above.
  EXPECT_EQ(qvtest::SaveInForm(&device, ModelForm::kFile), expected.Bytes());
  qvtest::ExpectStoredByteCountIsWritten(device);
}

// Removing the selected key moves the selection to the next remaining key, here from 3 to 9.
TEST(GPaperHandlingDevice, RemovingTheSelectedOptionSelectsTheNextOne) {
  GPaperHandlingDevice device = MakeDevice();
  GAttributeComposite* three = Option(1);
  device.SetOption(3, GCountedPtr(three));
  device.SetOption(9, GCountedPtr(Option(2)));
  EXPECT_EQ(device.GetSelectedOption(), 3);

  // The only holder: the composite itself comes back.
  std::unique_ptr<MPersistentObject> removed(device.RemoveOption(3));
  EXPECT_EQ(removed.get(), three);
  EXPECT_EQ(removed->HolderCount(), -1);
  EXPECT_EQ(device.GetSelectedOption(), 9);
  EXPECT_EQ(device.RemoveOption(3), nullptr);

  // Held by a copy too: the caller gets a copy, the copy keeps its option.
  GPaperHandlingDevice copy(device);
  std::unique_ptr<MPersistentObject> shared(device.RemoveOption(9));
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(shared.get(), copy.GetOption(9));
  EXPECT_EQ(copy.GetOption(9)->GetEntryCount(), 2);
  EXPECT_EQ(device.GetSelectedOption(), 0);
  EXPECT_EQ(device.GetOptionCount(), 0u);
}

// With no options the iterator ends at once. Otherwise it walks only the selected option's
// members: after selecting 8 it yields 21 and 22, never 11 to 13.
TEST(GPaperHandlingDevice, IteratesTheSelectedOption) {
  GPaperHandlingDevice device = MakeDevice();
  std::unique_ptr<MPersistentIterator> empty(device.CreateIterator());
  EXPECT_EQ(empty->Advance(), 0);

  device.SetOption(4, GCountedPtr(Option(3, 11)));
  device.SetOption(8, GCountedPtr(Option(2, 21)));
  device.SelectOption(8);
  std::unique_ptr<MPersistentIterator> it(device.CreateIterator());
  std::vector<int16_t> codes;
  while (it->Advance()) codes.push_back(dynamic_cast<GBin*>(it->Current())->GetBinType());
  EXPECT_EQ(codes, (std::vector<int16_t>{21, 22}));
}

// Clone shares the same composite pointers. Matches ignores what the options hold (5 bins against
// 2) but not the number of options, the display string's module name or which key is selected.
TEST(GPaperHandlingDevice, CopiesShareOptionsAndMatchIgnoresTheirContents) {
  GPaperHandlingDevice device = MakeDevice();
  device.SetOption(1, GCountedPtr(Option(2)));
  std::unique_ptr<GPaperHandlingDevice> clone(device.Clone());
  EXPECT_EQ(clone->GetOption(1), device.GetOption(1));
  EXPECT_TRUE(clone->Matches(&device));

  GPaperHandlingDevice other = MakeDevice();
  other.SetOption(1, GCountedPtr(Option(5, 40)));
  EXPECT_TRUE(other.Matches(&device));  // only the trays of an option differ

  other.SetOption(2, GCountedPtr(Option(1)));
  EXPECT_FALSE(other.Matches(&device));  // entry counts differ
  GPaperHandlingDevice renamed = device;
  renamed.GetDisplayString().SetModuleName(RWCString("other.dll"));
  EXPECT_FALSE(renamed.Matches(&device));
  GPaperHandlingDevice reselected = device;
  reselected.SetOption(2, GCountedPtr(Option(1)));
  device.SetOption(2, GCountedPtr(Option(1)));
  reselected.SelectOption(2);
  EXPECT_FALSE(reselected.Matches(&device));

  // Assignment to itself keeps the options.
  const GPaperHandlingDevice& itself = device;
  device = itself;
  EXPECT_EQ(device.GetOptionCount(), 2u);
}

// Composite shared is held under keys 1 and 4 and key 17 is selected. After each form's save and
// restore, both keys must name one object whose HolderCount is 1, and the key order must be
// unchanged.
TEST(GPaperHandlingDevice, RoundTripsWithSharedOptions) {
  GPaperHandlingDevice device = MakeDevice();
  GAttributeComposite* shared = Option(2);
  device.SetOption(1, GCountedPtr(shared));
  device.SetOption(17, GCountedPtr(Option(3)));
  device.SetOption(4, GCountedPtr(shared));
  device.SelectOption(17);
  qvtest::ExpectRoundTripsInAllForms(device);
  qvtest::ExpectStoredByteCountIsWritten(device);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&device, form), form);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* restored = dynamic_cast<GPaperHandlingDevice*>(copy.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Keys(*restored), Keys(device));
    EXPECT_EQ(restored->GetOption(1), restored->GetOption(4));
    EXPECT_EQ(restored->GetOption(1)->HolderCount(), 1);
    EXPECT_EQ(restored->GetSelectedOptionSize(), 3);
    EXPECT_EQ(restored->GetDisplayString().GetText(), RWCString("Stacker"));
  }
}

// An input device whose option holds two trays, the first with media. The device must round trip
// in every form, and the iterator must yield tray numbers 3 and 4 in the order they were added.
TEST(GPaperHandlingDevice, AnInputDeviceWithTraysRoundTrips) {
  const int32_t trayId = 0;
  GPaperHandlingDevice feeder(21, RWCString("Feeder 500"), GPaperHandlingDevice::kInputDevice, 1, 1, 1, 0, "Feeder",
                              nullptr, &kPaperHandlingDevices);
  auto* option = new GAttributeComposite;
  const GShortPoint size(5100, 6600);
  const GShortPoint extent(4900, 6400);
  const GShortPoint origin(100, 100);
  option->AddChild(new GTray("Tray 3", 3, 0, 0, 500, 250,
                             new GMedia("Letter", &size, &extent, &origin, 0, 1, 600, 600, &trayId), &trayId));
  option->AddChild(new GTray("Tray 4", 4, &trayId));
  feeder.SetOption(1, GCountedPtr(option));
  qvtest::ExpectRoundTripsInAllForms(feeder);
  qvtest::ExpectStoredByteCountIsWritten(feeder);

  std::unique_ptr<MPersistentIterator> it(feeder.CreateIterator());
  std::vector<int16_t> trays;
  while (it->Advance()) trays.push_back(dynamic_cast<GTray*>(it->Current())->GetTrayNumber());
  EXPECT_EQ(trays, (std::vector<int16_t>{3, 4}));
}

// A stored device of class version 1: no detection mode, option source or
// display string.
std::string VersionOneDevice(int options) {
  StoredBody bytes;
  // This header holds version 1, name "HCI", three ints, selected key 1 and then the option count.
  bytes.Top(1010).Attribute(kPaperHandlingDevices, 3, 1).U32(1).Str("HCI").I32(0).I32(1).I32(0).U16(1).U32(options);
  // Option i is stored under key i + 1 as a composite with serial 10 + i and no members.
  for (int i = 0; i < options; ++i) bytes.U16(static_cast<uint16_t>(i + 1)).U16(757).Attribute(0, 10 + i, 1).U32(1).U32(0);
  return bytes.Bytes();
}

TEST(GPaperHandlingDevice, VersionOneBodiesRestoreWithTheirDefaults) {
  struct Case {
    int options;
    int32_t optionSource;
  };
  // The cases show the rule: the option source restores as 1 when at least two options were read,
  // else 0. Detection mode is always 1, and the stored selected key 1 comes back even when there
  // are no options.
  for (Case c : {Case{3, 1}, Case{2, 1}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.options);
    qvtest::ModelRead read = qvtest::RestoreFromForm(VersionOneDevice(c.options), ModelForm::kFile);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* device = dynamic_cast<GPaperHandlingDevice*>(copy.get());
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(device->GetOptionCount(), static_cast<uint32_t>(c.options));
    EXPECT_EQ(device->GetDetectionMode(), 1);
    EXPECT_EQ(device->GetOptionSource(), c.optionSource);
    EXPECT_EQ(device->GetSelectedOption(), 1);
    EXPECT_EQ(device->GetName(), RWCString("HCI"));
  }

  // Read into an existing device, a version 1 body keeps its display string.
  GPaperHandlingDevice device = MakeDevice();
  w32test::MakeDirectories(u"C:\\ModelTests");
  w32test::PutFile(qvtest::ModelTestFilePathW(), VersionOneDevice(2));
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // Reading into an existing object returns that object. The version-one body has no display
  // string, so MakeDevice's resource id 7 is kept while the two options are replaced.
  EXPECT_EQ(RWReadObjectIntoFromFile(file, &device), &device);
  EXPECT_EQ(device.GetDisplayString().GetResourceId(), 7);
  EXPECT_EQ(device.GetOptionCount(), 2u);
}

TEST(GPaperHandlingDevice, ALaterVersionIsNotRead) {
  GPaperHandlingDevice device = MakeDevice();
  device.SetOption(1, GCountedPtr(Option(1)));
  w32test::MakeDirectories(u"C:\\ModelTests");
  // The header carries feature id 5 and class version 3, which is newer than any version read
  // here.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBody().Attribute(5, 3, 0).U32(3).Str("X").Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // Only the feature id from the header is taken. The name and the single option stay as
  // MakeDevice and SetOption left them.
  device.RestoreMembersFromFile(file);
  EXPECT_EQ(device.FeatureId(), 5);
  EXPECT_EQ(device.GetName(), RWCString("Stacker X2"));
  EXPECT_EQ(device.GetOptionCount(), 1u);
}

// Every prefix of every saved form is restored. A prefix either yields nothing or an object that
// matches the full device, and whatever comes back is deleted.
TEST(GPaperHandlingDevice, DamagedInputFailsCleanly) {
  GPaperHandlingDevice device = MakeDevice();
  device.SetOption(1, GCountedPtr(Option(2)));
  device.SetOption(2, GCountedPtr(Option(1)));
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&device, form);
    for (size_t length = 0; length < bytes.size(); ++length) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      if (read.object != nullptr) {
        EXPECT_TRUE(device.Matches(read.object));
      }
      delete read.object;
    }
  }

  // A huge option count with one option behind it.
  StoredBody huge;
  // The count claims 0xFFFFFFFF options but only one follows. Restoring must fail with no object
  // rather than keep reading past the data.
  huge.Top(1010).Attribute(kPaperHandlingDevices, 3, 1).U32(2).Str("H").I32(0).I32(1).I32(0).U16(1).U32(0xFFFFFFFFu);
  huge.U16(1).U16(757).Attribute(0, 10, 1).U32(1).U32(0);
  qvtest::ModelRead read = qvtest::RestoreFromForm(huge.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  // A bin where an option composite belongs.
  StoredBody notComposite;
  notComposite.Top(1010).Attribute(kPaperHandlingDevices, 3, 1).U32(2).Str("H").I32(0).I32(1).I32(0).U16(1).U32(1);
  // A tag-1009 body with bin fields stands where an option composite should be read, and the
  // restore has to reject it.
  notComposite.U16(1).U16(1009).Attribute(0, 11, 1).U32(2).Str("B").U16(1).I32(0).I32(0).I32(-1).I32(-1).I32(0).I32(0);
  notComposite.U16(786).Base(0, 12).U32(1).Str("").Str("").U16(0);
  notComposite.I32(1).I32(0).U16(786).Base(0, 13).U32(1).Str("").Str("").U16(0);
  read = qvtest::RestoreFromForm(notComposite.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  // An option that refers back to the device being read.
  StoredBody cycle;
  cycle.Top(1010).Attribute(kPaperHandlingDevices, 3, 1).U32(2).Str("H").I32(0).I32(1).I32(0).U16(1).U32(1);
  // The composite's single member is Ref(1), the device still being read, and the test expects the
  // restore to fail.
  cycle.U16(1).U16(757).Attribute(0, 10, 1).U32(1).U32(1).Ref(1);
  read = qvtest::RestoreFromForm(cycle.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  // Two options under one key, then an option that names the first again:
  // the second must not let go of an option the restore still names.
  StoredBody twice;
  twice.Top(1010).Attribute(kPaperHandlingDevices, 3, 1).U32(1).Str("H").I32(0).I32(1).I32(0).U16(1).U32(3);
  twice.U16(1).U16(757).Attribute(0, 10, 1).U32(1).U32(0);
  twice.U16(1).U16(757).Attribute(0, 11, 1).U32(1).U32(0);
  // Ref(2) names the first composite, which the second entry under key 1 has already replaced in
  // the device.
  twice.U16(2).Ref(2);
  read = qvtest::RestoreFromForm(twice.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);
}

// ---- Bins ----

TEST(GBin, ConstructorsAndLevels) {
  // The short constructor leaves capacity and level at -1, parameter 3 at 0 and resource id 0, and
  // ApplyTo with no receiver returns 1.
  GBin simple(RWCString("Top"), 15, &kBinId);
  EXPECT_EQ(simple.GetCapacity(), -1);
  EXPECT_EQ(simple.GetLevel(), -1);
  EXPECT_EQ(simple.GetParameter3(), 0);
  EXPECT_EQ(simple.GetDisplayString().GetResourceId(), 0);
  EXPECT_EQ(simple.ApplyTo(nullptr), 1);

  GBin bin(12, RWCString("Face up"), 16, 1, 2, 100, 0, 1, 4, "Face-up bin", "qvres.dll", &kBinId);
  EXPECT_EQ(bin.GetDisplayString().GetResourceId(), 12);
  EXPECT_EQ(bin.GetDisplayString().GetModuleName(), RWCString("qvres.dll"));
  EXPECT_EQ(bin.GetParameter4(), 4);
  // The capacity is 100. With a second argument of 0, 100 is accepted and 101 refused, and the
  // level stays 100. With 1, 50 is accepted and 101 refused. The short-built bin has capacity -1,
  // so it refuses any level.
  EXPECT_EQ(bin.SetLevel(100, 0), 1);
  EXPECT_EQ(bin.SetLevel(101, 0), 0);
  EXPECT_EQ(bin.GetLevel(), 100);
  EXPECT_EQ(bin.SetLevel(50, 1), 1);
  EXPECT_EQ(bin.GetLevel(), 50);
  EXPECT_EQ(bin.SetLevel(101, 1), 0);
  EXPECT_EQ(simple.SetLevel(10, 1), 0);  // no capacity given
}

// Matches compares every value and the display text, case included: changing parameter 3, the
// text's case or the capacity each breaks the match.
TEST(GBin, MatchesEveryValueAndTheDisplayString) {
  GBin bin(12, RWCString("Face up"), 16, 1, 2, 100, 0, 1, 4, "Face-up bin", "qvres.dll", &kBinId);
  GBin same(bin);
  EXPECT_TRUE(same.Matches(&bin));
  same.SetParameter3(0);
  EXPECT_FALSE(same.Matches(&bin));
  GBin text(bin);
  text.GetDisplayString().SetText(RWCString("face-up bin"));
  EXPECT_FALSE(text.Matches(&bin));
  GBin capacity(bin);
  capacity.SetCapacity(99);
  EXPECT_FALSE(capacity.Matches(&bin));
}

TEST(GBin, RoundTripsAndAVersionOneBodyKeepsTheDisplayString) {
  GBin bin(12, RWCString("Face up"), 16, 1, 2, 100, 0, 1, 4, "Face-up bin", "qvres.dll", &kBinId);
  qvtest::ExpectRoundTripsInAllForms(bin);
  qvtest::ExpectStoredByteCountIsWritten(bin);

  w32test::MakeDirectories(u"C:\\ModelTests");
  // A version-one bin body followed by a 0xBEEF marker that belongs to no bin.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBody()
                                                     .Attribute(0, 3, 1)
                                                     .U32(1)
                                                     .Str("Old")
                                                     .U16(3)
                                                     .I32(5)
                                                     .I32(6)
                                                     .I32(7)
                                                     .I32(8)
                                                     .I32(9)
                                                     .I32(10)
                                                     .U32(0xBEEF)
                                                     .Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // The version-one body replaces the name, type and parameters but keeps the display string. The
  // marker read afterwards proves the restore consumed exactly the body and no more.
  bin.RestoreMembersFromFile(file);
  EXPECT_EQ(bin.GetName(), RWCString("Old"));
  EXPECT_EQ(bin.GetBinType(), 3);
  EXPECT_EQ(bin.GetParameter4(), 10);
  EXPECT_EQ(bin.GetDisplayString().GetText(), RWCString("Face-up bin"));
  uint32_t next = 0;
  EXPECT_TRUE(file.ReadULong(next));
  EXPECT_EQ(next, 0xBEEFu);
}

}  // namespace
