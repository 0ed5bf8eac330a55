/*
 * Tests the NT 4.0 OS factory against the w32test simulated platform. Each test drives one group
 * of factory calls: printer data, registry values, the shifted clock, regional settings,
 * directories, files, random numbers, locks, memory streams and driver creation. The NT40Test
 * fixture supplies factory_, an instance with its own printer handle (Instance()), one without
 * (Unopened()), and PutData/Data for the printer's data values. Tests check results and side
 * effects such as open keys, handles and printers. Where a test replaces factory_, it first points
 * services_ at the new object, then deletes the old one.
 */
#include "winnt40/GNT40OSFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "driver/GCodePageConverter.h"
#include "driver/GLock.h"
#include "model/GLocaleInfo.h"
#include "model/GPersistInStream.h"
#include "model/GPersistOutStream.h"
#include "support/shared/NT40TestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "win32/Environment.h"
#include "win32/File.h"
#include "win32/Kernel.h"
#include "win32/Module.h"
#include "win32/Time.h"
#include "w32test/Testing.h"
#include "winnt40/GSemaphoreLock.h"

namespace {

using qvtest::DwordBytes;
using qvtest::Text;
using qvtest::WideBytes;

// Adds nothing of its own; factory_, services_, instance_, unopened_ and the data helpers all come
// from qvtest::NT40Test.
class GNT40OSFactoryTest : public qvtest::NT40Test {};

// ---- Printer data ----

TEST_F(GNT40OSFactoryTest, StringsAreStoredWithoutTerminatorAndReadWhole) {
  // A successful set returns 1. The value is stored as REG_SZ without a terminating zero, since
  // WideBytes is given false, and reading it back returns all seven characters.
  ASSERT_EQ(factory_->SetPrinterDataString(Instance(), u"JobStorageUniqueID", u"QV-4711"), 1);
  auto stored = Data(u"JobStorageUniqueID");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored->data, WideBytes(u"QV-4711", false));
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"JobStorageUniqueID", u"1")), u"QV-4711");

  // Written by others with a terminator, or with an odd byte count.
  PutData(u"WithZero", REG_SZ, WideBytes(u"abc", true));
  // A trailing zero written by another writer is not part of the text read back.
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"WithZero", u"")), u"abc");
  // "xy" is four bytes; the extra 0x41 makes five, and the odd last byte is dropped rather than
  // read as half a character.
  std::vector<BYTE> odd = WideBytes(u"xy", false);
  odd.push_back(0x41);
  PutData(u"Odd", REG_SZ, odd);
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"Odd", u"")), u"xy");
}

// A REG_DWORD, a REG_SZ of zero bytes and a missing value all give back the default "d".
TEST_F(GNT40OSFactoryTest, StringReadsFallBackToTheDefault) {
  PutData(u"Number", REG_DWORD, DwordBytes(5));
  PutData(u"Empty", REG_SZ, {});
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"Number", u"d")), u"d");
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"Empty", u"d")), u"d");
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Instance(), u"Missing", u"d")), u"d");
  // Strings use only the driver object's own handle.
  PutData(u"Text", REG_SZ, WideBytes(u"t", false));
  EXPECT_EQ(Text(factory_->GetPrinterDataString(Unopened(), u"Text", u"d")), u"d");
  // Setting through an instance with no handle of its own returns 0.
  EXPECT_EQ(factory_->SetPrinterDataString(Unopened(), u"Text", u"new"), 0);
}

// 0x01020304 is stored as its four DwordBytes and read back unchanged.
TEST_F(GNT40OSFactoryTest, DwordsReadOnlyAsFourByteDwords) {
  ASSERT_EQ(factory_->SetPrinterDataDword(Instance(), u"PassThrough", 0x01020304), 1);
  EXPECT_EQ(Data(u"PassThrough")->data, DwordBytes(0x01020304));
  EXPECT_EQ(factory_->GetPrinterDataDword(Instance(), u"PassThrough", 255), 0x01020304u);
  // Without a handle of its own the printer is opened for the call.
  EXPECT_EQ(factory_->GetPrinterDataDword(Unopened(), u"PassThrough", 255), 0x01020304u);
  // Unlike SetPrinterDataString, the dword set also succeeds on an instance without its own
  // handle.
  EXPECT_EQ(factory_->SetPrinterDataDword(Unopened(), u"Stale", 1), 1);
  PutData(u"Short", REG_DWORD, {1, 2});
  PutData(u"Binary", REG_BINARY, DwordBytes(7));
  // Type and size must both match: a two-byte REG_DWORD and a four-byte REG_BINARY each give the
  // default 255.
  EXPECT_EQ(factory_->GetPrinterDataDword(Instance(), u"Short", 255), 255u);
  EXPECT_EQ(factory_->GetPrinterDataDword(Instance(), u"Binary", 255), 255u);
  EXPECT_EQ(factory_->GetPrinterDataDword(Instance(), u"Missing", 255), 255u);
}

TEST_F(GNT40OSFactoryTest, DeleteRemovesThePrinterDataValue) {
  PutData(u"Gone", REG_DWORD, DwordBytes(1));
  EXPECT_EQ(factory_->DeletePrinterDataValue(Instance(), u"Gone"), 1);
  EXPECT_FALSE(Data(u"Gone").has_value());
  // The second delete finds nothing and returns 0.
  EXPECT_EQ(factory_->DeletePrinterDataValue(Instance(), u"Gone"), 0);
}

TEST_F(GNT40OSFactoryTest, PrinterSubkeyStrings) {
  // The subkey QV lies under the printer's own key, named after the printer "Office Laser 5".
  const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office Laser 5\\QV";
  // Writing an empty string returns 1 and creates the key but stores no value.
  EXPECT_EQ(factory_->WritePrinterKeyString(Instance(), u"QV", u"Empty", u""), 1);
  EXPECT_FALSE(w32test::ReadRegistryValue(HKEY_LOCAL_MACHINE, key, u"Empty").has_value());
  EXPECT_TRUE(w32test::RegistryKeyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_EQ(factory_->WritePrinterKeyString(Instance(), u"QV", u"Model", u"Office 5"), 1);
  // Unlike printer data values, subkey strings are stored with their terminating zero.
  EXPECT_EQ(w32test::ReadRegistryValue(HKEY_LOCAL_MACHINE, key, u"Model")->data, WideBytes(u"Office 5", true));
  EXPECT_EQ(Text(factory_->ReadPrinterKeyString(Instance(), u"QV", u"Model", u"d")), u"Office 5");
  EXPECT_EQ(Text(factory_->ReadPrinterKeyString(Instance(), u"QV", u"Missing", u"d")), u"d");
  // A subkey that does not exist gives the default, just as a missing value does.
  EXPECT_EQ(Text(factory_->ReadPrinterKeyString(Instance(), u"Absent", u"Model", u"d")), u"d");
}

// ---- Machine and user registry values ----

TEST_F(GNT40OSFactoryTest, MachineAndUserValues) {
  w32test::SetRegistryString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV", u"Path", u"C:\\QV");
  w32test::SetRegistryDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV", u"Level", 3);
  // "Blank" has zero bytes, while "Terminator" holds only a terminating zero.
  w32test::SetRegistryValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV", u"Blank", REG_SZ, {});
  w32test::SetRegistryString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV", u"Terminator", u"");
  EXPECT_EQ(Text(factory_->ReadMachineString(u"SOFTWARE\\QV", u"Path", u"d")), u"C:\\QV");
  // Zero bytes count as no value, but a lone terminator reads as a real empty string.
  EXPECT_EQ(Text(factory_->ReadMachineString(u"SOFTWARE\\QV", u"Blank", u"d")), u"d");
  EXPECT_EQ(Text(factory_->ReadMachineString(u"SOFTWARE\\QV", u"Terminator", u"d")), u"");
  // A type mismatch gives the default both ways: a DWORD read as a string, and a string read as a
  // DWORD.
  EXPECT_EQ(Text(factory_->ReadMachineString(u"SOFTWARE\\QV", u"Level", u"d")), u"d");
  EXPECT_EQ(factory_->ReadMachineDword(u"SOFTWARE\\QV", u"Level", 9), 3u);
  EXPECT_EQ(factory_->ReadMachineDword(u"SOFTWARE\\QV", u"Path", 9), 9u);
  EXPECT_EQ(factory_->ReadMachineDword(u"SOFTWARE\\None", u"Level", 9), 9u);
  EXPECT_EQ(factory_->MachineKeyExists(u"SOFTWARE\\QV"), 1);
  EXPECT_EQ(factory_->MachineKeyExists(u"SOFTWARE\\None"), 0);

  // The call does not create a missing key; it returns an error code other than ERROR_SUCCESS.
  EXPECT_NE(factory_->CreateMachineDwordIfMissing(u"SOFTWARE\\None", u"Level", 1), ERROR_SUCCESS);
  // An existing value is left as it is, 3 rather than 1, and the call still succeeds.
  EXPECT_EQ(factory_->CreateMachineDwordIfMissing(u"SOFTWARE\\QV", u"Level", 1), ERROR_SUCCESS);
  EXPECT_EQ(factory_->ReadMachineDword(u"SOFTWARE\\QV", u"Level", 9), 3u);
  EXPECT_EQ(factory_->CreateMachineDwordIfMissing(u"SOFTWARE\\QV", u"New", 6), ERROR_SUCCESS);
  EXPECT_EQ(factory_->ReadMachineDword(u"SOFTWARE\\QV", u"New", 9), 6u);

  EXPECT_EQ(factory_->UserKeyExists(u"Software\\QV"), 0);
  EXPECT_EQ(factory_->WriteUserString(u"Software\\QV", u"Last", u"Basics"), 1);
  EXPECT_EQ(w32test::ReadRegistryValue(HKEY_CURRENT_USER, u"Software\\QV", u"Last")->data,
            WideBytes(u"Basics", true));
  EXPECT_EQ(Text(factory_->ReadUserString(u"Software\\QV", u"Last", u"d")), u"Basics");
  EXPECT_EQ(factory_->WriteUserDword(u"Software\\QV", u"Count", 12), 1);
  EXPECT_EQ(factory_->ReadUserDword(u"Software\\QV", u"Count", 0), 12u);
  EXPECT_EQ(factory_->UserKeyExists(u"Software\\QV"), 1);
  // Every registry key opened by the calls above has been closed again.
  EXPECT_EQ(w32test::OpenRegistryKeyCount(), 0u);
}

// ---- Time ----

SYSTEMTIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  // Seconds are fixed at 30 so that each case can check them after the shift; day of week and
  // milliseconds stay zero.
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = 30;
  return t;
}

TEST_F(GNT40OSFactoryTest, ShiftedTimeMovesAcrossDaysMonthsAndYears) {
  struct Case {
    const char* what;
    SYSTEMTIME local;
    int16_t offset;
    int16_t year, month, day, hour, minute;
  };
  // Each offset is in minutes and is added to the local time. 2024-03-01 00:10 minus 30 gives
  // 2024-02-29 23:40 because 2024 is a leap year. 2100 is divisible by 100 but not by 400, so it
  // has 28 days in February, while 2000 has 29. An offset of 1560 is 26 hours, so 2023-12-31 20:00
  // moves to 2024-01-01 22:00.
  const Case cases[] = {
      {"back across midnight", LocalTime(2023, 6, 15, 0, 10), -30, 2023, 6, 14, 23, 40},
      {"back into a leap February", LocalTime(2024, 3, 1, 0, 10), -30, 2024, 2, 29, 23, 40},
      {"back into a common February", LocalTime(2023, 3, 1, 0, 10), -30, 2023, 2, 28, 23, 40},
      {"back into a century February", LocalTime(2100, 3, 1, 0, 10), -30, 2100, 2, 28, 23, 40},
      {"back into February of 2000", LocalTime(2000, 3, 1, 0, 10), -30, 2000, 2, 29, 23, 40},
      {"back across the year end", LocalTime(2025, 1, 1, 0, 10), -30, 2024, 12, 31, 23, 40},
      {"back into a 30-day month", LocalTime(2023, 5, 1, 1, 0), -90, 2023, 4, 30, 23, 30},
      {"forward across the year end", LocalTime(2024, 12, 31, 23, 50), 30, 2025, 1, 1, 0, 20},
      {"forward across a month end", LocalTime(2023, 4, 30, 23, 30), 45, 2023, 5, 1, 0, 15},
      {"forward within the hour", LocalTime(2023, 4, 30, 10, 5), 30, 2023, 4, 30, 10, 35},
      {"more than a day forward", LocalTime(2023, 12, 31, 20, 0), 1560, 2024, 1, 1, 22, 0},
      {"more than a day back", LocalTime(2023, 1, 2, 1, 0), -1560, 2022, 12, 31, 23, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A zone far from UTC, so that local time is what the record shows.
    ASSERT_TRUE(w32test::SetLocalClock(c.local, 300));
    // The offset set here is the one GetDateTime reports back and applies to the shifted copy.
    factory_->SetTimeOffset(c.offset);
    GDateTime local;
    GDateTime shifted;
    int16_t offset = 0;
    // Fills in the unshifted local time, the shifted copy and the offset, and returns 1.
    ASSERT_EQ(factory_->GetDateTime(&local, &shifted, &offset), 1);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(local.year, static_cast<int16_t>(c.local.wYear));
    EXPECT_EQ(local.month, static_cast<int16_t>(c.local.wMonth));
    EXPECT_EQ(local.day, static_cast<int16_t>(c.local.wDay));
    EXPECT_EQ(local.hour, static_cast<int16_t>(c.local.wHour));
    EXPECT_EQ(local.minute, static_cast<int16_t>(c.local.wMinute));
    EXPECT_EQ(local.second, 30);
    EXPECT_EQ(local.reserved, 0);
    EXPECT_EQ(shifted.year, c.year);
    EXPECT_EQ(shifted.month, c.month);
    EXPECT_EQ(shifted.day, c.day);
    EXPECT_EQ(shifted.hour, c.hour);
    EXPECT_EQ(shifted.minute, c.minute);
    EXPECT_EQ(shifted.second, 30);
    // The day of week is the local one, not moved.
    EXPECT_EQ(shifted.dayOfWeek, local.dayOfWeek);
  }
}

TEST_F(GNT40OSFactoryTest, DayOfWeekIsTheLocalOne) {
  // 2024-03-01 is a Friday.
  ASSERT_TRUE(w32test::SetLocalClock(LocalTime(2024, 3, 1, 0, 10), -600));
  GDateTime local;
  GDateTime shifted;
  // The offset starts at 1, so the 0 read back shows that GetDateTime wrote it; with no offset,
  // the shifted time is local 00:10 despite the clock's zone of -600.
  int16_t offset = 1;
  ASSERT_EQ(factory_->GetDateTime(&local, &shifted, &offset), 1);
  EXPECT_EQ(local.dayOfWeek, 5);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(shifted.hour, 0);
  EXPECT_EQ(shifted.minute, 10);
}

// ---- Regional settings ----

TEST_F(GNT40OSFactoryTest, LocaleWithoutTheInternationalKeyKeepsItsDefaults) {
  // With no International key, every field keeps the value a default-constructed GLocaleInfo has.
  std::unique_ptr<GLocaleInfo> info(factory_->CreateLocaleInfo());
  ASSERT_NE(info, nullptr);
  GLocaleInfo defaults;
  // The serial is copied across so that it alone cannot make the two objects differ.
  defaults.SetSerial(info->GetSerial());
  EXPECT_EQ(info->Matches(&defaults), 1);
}

TEST_F(GNT40OSFactoryTest, LocaleReadsTheUsersValues) {
  const std::u16string key = u"Control Panel\\International";
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"iCountry", u"49");
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"iMeasure", u"0");
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"iNegCurr", u"8");
  // The string "00000407" is read as the decimal number 407.
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"Locale", u"00000407");
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"sCountry", u"Deutschland");
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"sDate", u".");
  // An empty string is taken as a value, giving an empty amSymbol rather than the default.
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"s1159", u"");
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"sLongDate", u"dddd, d. MMMM yyyy");
  // Longer than the 128-byte buffer, and not text: the defaults stay.
  w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"sShortDate", std::u16string(64, u'd'));
  // iDigits is stored as a DWORD rather than a string, so the default of 2 stays.
  w32test::SetRegistryDword(HKEY_CURRENT_USER, key, u"iDigits", 5);
  std::unique_ptr<GLocaleInfo> info(factory_->CreateLocaleInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->country, 49);
  EXPECT_EQ(info->measure, 0);
  EXPECT_EQ(info->negativeCurrency, 8);
  EXPECT_EQ(info->locale, 407);
  EXPECT_EQ(info->digits, 2);
  EXPECT_TRUE(info->countryName == "Deutschland");
  EXPECT_TRUE(info->dateSeparator == ".");
  EXPECT_TRUE(info->amSymbol == "");
  EXPECT_TRUE(info->longDateFormat == "dddd, d. MMMM yyyy");
  // The overlong sShortDate leaves the default "M/d/yy"; sTimeSeparator is never set, so ":"
  // remains.
  EXPECT_TRUE(info->shortDateFormat == "M/d/yy");
  EXPECT_TRUE(info->timeSeparator == ":");
  EXPECT_EQ(w32test::OpenRegistryKeyCount(), 0u);
}

// ---- Directories ----

TEST_F(GNT40OSFactoryTest, TemporaryDirectoryComesFromThePrinterThenTheEnvironment) {
  // With no TEMP, no TMP and no printer value, the spooler's printers directory is used.
  EXPECT_EQ(Text(factory_->GetTempDirectory(Instance())), u"\\SystemRoot\\System32\\Spool\\Printers");
  w32test::SetEnvironment(u"TEMP", u"C:\\Temp");
  EXPECT_EQ(Text(factory_->GetTempDirectory(Instance())), u"C:\\Temp");
  w32test::SetEnvironment(u"TMP", u"D:\\Tmp");
  // TMP takes precedence over TEMP once both are set.
  EXPECT_EQ(Text(factory_->GetTempDirectory(Instance())), u"D:\\Tmp");
  PutData(u"TempDirectoryLocation", REG_SZ, WideBytes(u"E:\\Spool", false));
  // The printer's TempDirectoryLocation value takes precedence over both environment variables.
  EXPECT_EQ(Text(factory_->GetTempDirectory(Instance())), u"E:\\Spool");
}

TEST_F(GNT40OSFactoryTest, DriverDirectoryIsTheModulesDirectoryKept) {
  w32test::ModuleSpec spec;
  spec.name = u"QVUI.DLL";
  spec.path = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVUI.DLL";
  spec.loadCount = 1;
  factory_->SetModuleHandle(w32test::InstallModule(spec));
  // The directory of the module's path, without the file name, is the expected kDriverDirectory.
  EXPECT_EQ(Text(factory_->GetDriverDirectory()), kDriverDirectory);
  // Kept once read.
  factory_->SetModuleHandle(nullptr);
  EXPECT_EQ(Text(factory_->GetDriverDirectory()), kDriverDirectory);

  // A new factory has neither a remembered directory nor a module handle, so it gives
  // C:\WINDOWS\SYSTEM32.
  auto* other = new GNT40OSFactory;
  // The services are pointed at the new factory before the old one is deleted.
  services_.Change([&](GUpwardServices& s) { s.factory = other; });
  delete factory_;
  factory_ = other;
  EXPECT_EQ(Text(factory_->GetDriverDirectory()), u"C:\\WINDOWS\\SYSTEM32");
}

// ---- Files ----

TEST_F(GNT40OSFactoryTest, UniqueFileNameNamesANewFile) {
  ASSERT_TRUE(w32test::MakeDirectories(u"C:\\Spool"));
  const size_t handles = w32test::OpenHandleCount();
  const RWWString name = factory_->MakeUniqueFileName(u"C:\\Spool", RWWString(), 1);
  // The name is the directory, a backslash and 12 further characters.
  ASSERT_EQ(name.Length(), std::u16string(u"C:\\Spool\\").size() + 12);
  // With create set to 1, the file exists and is empty.
  EXPECT_EQ(factory_->FileExists(name), 1);
  EXPECT_EQ(w32test::FileContents(name.Data()).value_or("x"), "");
  // The first file now exists, so the second call must choose a different name.
  const RWWString second = factory_->MakeUniqueFileName(u"C:\\Spool", RWWString(), 1);
  EXPECT_FALSE(second == name);
  // Nothing can be created in a directory that does not exist.
  EXPECT_TRUE(factory_->MakeUniqueFileName(u"C:\\Missing", RWWString(), 1).IsEmpty());
  // Without create a free name is enough.
  EXPECT_EQ(Text(factory_->MakeUniqueFileName(u"C:\\Missing", u"fixed.txt", 0)), u"C:\\Missing\\fixed.txt");
  EXPECT_EQ(w32test::OpenHandleCount(), handles);
}

TEST_F(GNT40OSFactoryTest, FileExistsAndCreateEmptyFile) {
  ASSERT_TRUE(w32test::PutFile(u"C:\\Data\\x.bin", "content"));
  EXPECT_EQ(factory_->FileExists(u"C:\\Data\\x.bin"), 1);
  EXPECT_EQ(factory_->FileExists(u"C:\\Data\\y.bin"), 0);
  // Creating over an existing file truncates it to zero bytes and returns 1.
  EXPECT_EQ(factory_->CreateEmptyFile(u"C:\\Data\\x.bin"), 1);
  EXPECT_EQ(w32test::FileContents(u"C:\\Data\\x.bin").value_or("x"), "");
  // Fails with 0 where the directory does not exist.
  EXPECT_EQ(factory_->CreateEmptyFile(u"C:\\Nowhere\\z.bin"), 0);
}

// 32767 is the largest value that fits in 15 bits; 1000 draws are checked after seeding.
TEST_F(GNT40OSFactoryTest, RandomStaysWithinFifteenBits) {
  factory_->SeedRandom();
  for (int i = 0; i < 1000; ++i) {
    const int r = factory_->Random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

// ---- Locks ----

TEST_F(GNT40OSFactoryTest, SemaphoreLockTakesAndReleasesOneCount) {
  GSemaphoreLock lock;
  // A fresh lock is free, so Lock returns 0 and the following Unlock returns 0.
  EXPECT_EQ(lock.Lock(), 0);
  EXPECT_EQ(lock.Unlock(), 0);
  // Releasing a lock nobody holds exceeds the semaphore's count.
  EXPECT_EQ(lock.Unlock(), -2);
  // Makes the next WaitForSingleObject fail, which Lock reports as -1.
  w32test::FailCall("WaitForSingleObject", ERROR_INVALID_HANDLE);
  EXPECT_EQ(lock.Lock(), -1);
}

// EnsureLock fills an empty slot and both waits on and releases the lock. A failure of either call
// is reported once through the recorder, with id 301 or 302, severity 2 and source "osfactry".
TEST_F(GNT40OSFactoryTest, FactoryLockFailuresReport301And302ThroughTheHandler) {
  qvtest::FatalErrorRecorderForNT40 recorder;
  struct Case {
    const char* function;
    int expectedId;
  };
  for (const Case& c : {Case{"WaitForSingleObject", 301}, Case{"ReleaseSemaphore", 302}}) {
    SCOPED_TRACE(c.function);
    // The reports are shared across cases, so they are cleared so that each case counts only its
    // own report.
    qvtest::FatalErrorRecorderForNT40::reports.clear();
    GLock* slot = nullptr;
    w32test::FailCall(c.function, ERROR_INVALID_HANDLE);
    factory_->EnsureLock(&slot);
    // The slot is filled even when the wait or the release fails.
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(qvtest::FatalErrorRecorderForNT40::reports.size(), 1u);
    EXPECT_EQ(qvtest::FatalErrorRecorderForNT40::reports[0].errorId, c.expectedId);
    EXPECT_EQ(qvtest::FatalErrorRecorderForNT40::reports[0].severity, 2);
    EXPECT_TRUE(qvtest::FatalErrorRecorderForNT40::reports[0].sourceFile == "osfactry");
    // The caller owns the lock placed in the slot.
    delete slot;
  }
}

// The factory offers no converter; the driver core's own one serves
// instead, the same object on every call.
TEST_F(GNT40OSFactoryTest, CodePageConverterIsNeverOfferedSoTheBuiltInOneServes) {
  EXPECT_EQ(factory_->CreateCodePageConverter(), nullptr);
  GCodePageConverter* converter = GetCodePageConverter();
  ASSERT_NE(converter, nullptr);
  EXPECT_NE(dynamic_cast<GBuiltInCodePageConverter*>(converter), nullptr);
  // The second call returns the same object as the first.
  EXPECT_EQ(GetCodePageConverter(), converter);
}

// ---- Creation and the driver object ----

TEST_F(GNT40OSFactoryTest, OnlyTheUpwardServicesMakeAFactoryTheProcesss) {
  // The fixture installs factory_ through the upward services.
  EXPECT_EQ(GOSFactory::GetInstance(), factory_);
  auto other = std::make_unique<GNT40OSFactory>();
  EXPECT_EQ(GOSFactory::GetInstance(), factory_) << "a new factory installs nothing";
  other.reset();
  EXPECT_EQ(GOSFactory::GetInstance(), factory_) << "nor does deleting one that is not installed remove anything";
  delete factory_;
  factory_ = nullptr;
  EXPECT_EQ(GOSFactory::GetInstance(), nullptr) << "a deleted factory is not handed out";
}

TEST_F(GNT40OSFactoryTest, FixedAnswersOfThePlatform) {
  // These calls give fixed answers here, whatever the arguments.
  EXPECT_EQ(factory_->CreateRenderInstance(nullptr), nullptr);
  EXPECT_EQ(factory_->CreateRenderCompanion(nullptr), nullptr);
  EXPECT_EQ(factory_->QueryPlatformValue(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(factory_->GetPlatformContext(), nullptr);
  EXPECT_EQ(factory_->CreateFontSource(), nullptr);
  EXPECT_EQ(factory_->IsPlatformFlagSet(), 0);
  EXPECT_EQ(factory_->GetPlatformLimit(), -1);
  // CreateLock returns a GSemaphoreLock that the caller must delete.
  GLock* lock = factory_->CreateLock();
  EXPECT_NE(dynamic_cast<GSemaphoreLock*>(lock), nullptr);
  delete lock;
  // No driver object without the driver module's hooks.
  EXPECT_EQ(factory_->CreateDriver(reinterpret_cast<GPrinterKey*>(&instance_)), nullptr);
  // No launcher is made while the services hold no miniInstaller.
  EXPECT_EQ(factory_->CreateMiniInstallerLauncher(u"Office Laser 5", nullptr, nullptr), nullptr);
}

// The fake hooks record their arguments in these globals. CreateFromKey returns the key itself, so
// pointers can be compared.
GPrinterKey* g_keySeen = nullptr;
GDriverInstance* CreateFromKey(GPrinterKey* key) {
  g_keySeen = key;
  return reinterpret_cast<GDriverInstance*>(key);
}
RWWString g_launchedFor;
HANDLE g_launchHandle = nullptr;
GExternalModule* Launch(const RWWString& printer, HANDLE handle) {
  g_launchedFor = printer;
  g_launchHandle = handle;
  return reinterpret_cast<GExternalModule*>(&g_launchedFor);
}

TEST_F(GNT40OSFactoryTest, DriverAndLauncherComeFromTheInstalledCreators) {
  GNT40DriverMaker maker;
  maker.createDriver = &CreateFromKey;
  // The maker reads the printer handle straight out of the fake instance.
  maker.printerHandle = [](GDriverInstance* i) { return qvtest::FromInstance(i)->handle; };
  GNT40OSFactory factory(maker);
  // Installs Launch as the services' miniInstaller, which CreateMiniInstallerLauncher calls.
  services_.Change([](GUpwardServices& s) { s.miniInstaller = &Launch; });
  auto* key = reinterpret_cast<GPrinterKey*>(&unopened_);
  EXPECT_EQ(factory.CreateDriver(key), reinterpret_cast<GDriverInstance*>(key));
  EXPECT_EQ(g_keySeen, key);
  // The handle comes through the maker's printerHandle hook.
  EXPECT_EQ(factory.GetPrinterHandle(Instance()), instance_.handle);
  // A factory made without a maker creates no driver and knows no handle.
  GNT40OSFactory bare;
  EXPECT_EQ(bare.CreateDriver(key), nullptr);
  EXPECT_EQ(bare.GetPrinterHandle(Instance()), nullptr);
  // A factory without a maker also finds no driver data file.
  EXPECT_TRUE(bare.GetDriverDataFile(Instance()).IsEmpty());
  // The launcher is given the printer name and the handle passed in here.
  EXPECT_NE(factory.CreateMiniInstallerLauncher(u"Office Laser 5", instance_.handle, &instance_), nullptr);
  EXPECT_EQ(Text(g_launchedFor), u"Office Laser 5");
  EXPECT_EQ(g_launchHandle, instance_.handle);
}

TEST_F(GNT40OSFactoryTest, DriverDataFileComesFromTheSpoolersDriverInformation) {
  // The data file is QVOFFICE.QVD inside the driver directory.
  const std::u16string expected = std::u16string(kDriverDirectory) + u"\\QVOFFICE.QVD";
  EXPECT_EQ(Text(factory_->GetDriverDataFile(Instance())), expected);
  // For an instance without its own handle, the printer is opened for the call and closed again,
  // so the count of open printers is unchanged.
  const size_t before = w32test::OpenPrinterCount();
  EXPECT_EQ(Text(factory_->GetDriverDataFile(Unopened())), expected);
  EXPECT_EQ(w32test::OpenPrinterCount(), before);

  qvtest::FakeInstance unknown;
  unknown.printerName = RWWString(u"No Such Printer");
  // A printer name the spooler does not know gives an empty name.
  EXPECT_TRUE(factory_->GetDriverDataFile(qvtest::AsInstance(&unknown)).IsEmpty());
  qvtest::FakeInstance bare;
  // Without a driver object there is no handle to ask with, so the result is empty.
  bare.hasDriverObject = false;
  EXPECT_TRUE(factory_->GetDriverDataFile(qvtest::AsInstance(&bare)).IsEmpty());
  // When GetPrinterDriverW fails with ERROR_INSUFFICIENT_BUFFER as set up here, the result is
  // empty.
  w32test::FailCall("GetPrinterDriverW", ERROR_INSUFFICIENT_BUFFER, 2);
  EXPECT_TRUE(factory_->GetDriverDataFile(Instance()).IsEmpty());
}

TEST_F(GNT40OSFactoryTest, StreamsOpenOnMemory) {
  char buffer[64];
  // Opens an output stream over the 64-byte memory buffer.
  std::unique_ptr<GPersistOutStream> out(factory_->OpenOutputStream(buffer, sizeof buffer, 1));
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->GetStream(), nullptr);
  out->GetStream()->PutULong(0x11223344);
  // PutULong writes four bytes, so the position is 4.
  EXPECT_EQ(out->Tell(), 4);
  // An input stream over just those four bytes reads the same value back.
  std::unique_ptr<GPersistInStream> in(factory_->OpenInputStream(buffer, 4, 1));
  ASSERT_NE(in, nullptr);
  uint32_t value = 0;
  in->GetStream()->GetULong(value);
  EXPECT_EQ(value, 0x11223344u);
}

}  // namespace
