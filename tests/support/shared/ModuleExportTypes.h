// What a test that calls the module's exports needs besides the stand-in:
// the exports' signatures as the spooler and applications call them, the
// capability indexes and DEVMODE modes as the platform numbers them, and
// readers and writers of the little-endian fields of a DEVMODE's bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/DevMode.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "win32/DriverUI.h"
#include "win32/Types.h"

namespace qvtest::exports {

// The sample printer's driver as the spooler names it.
inline constexpr const char16_t* kSampleDriverName = u"Quarrin 4700";
// The size of the driver's DEVMODE: the 220-byte public record and its
// 952-byte private area.
inline constexpr size_t kDevModeSize = 1172;

// Capability indexes (DrvDeviceCapabilities), as the platform numbers them.
enum : WORD {
  DC_FIELDS = 1,
  DC_PAPERS = 2,
  DC_PAPERSIZE = 3,
  DC_MINEXTENT = 4,
  DC_MAXEXTENT = 5,
  DC_BINS = 6,
  DC_DUPLEX = 7,
  DC_SIZE = 8,
  DC_EXTRA = 9,
  DC_VERSION = 10,
  DC_DRIVER = 11,
  DC_BINNAMES = 12,
  DC_ENUMRESOLUTIONS = 13,
  DC_FILEDEPENDENCIES = 14,
  DC_TRUETYPE = 15,
  DC_PAPERNAMES = 16,
  DC_ORIENTATION = 17,
  DC_COPIES = 18,
  DC_COLLATE = 22,
  DC_PERSONALITY = 25,
  DC_PRINTRATE = 26,
  DC_PRINTRATEUNIT = 27,
  DC_PRINTERMEM = 28,
  DC_MEDIAREADY = 29,
  DC_STAPLE = 30,
  DC_PRINTRATEPPM = 31,
  DC_COLORDEVICE = 32,
  DC_NUP = 33,
  DC_PRIVATE = 22097,
};
// DrvDocumentPropertySheets' and DrvConvertDevMode's modes.
inline constexpr DWORD DM_UPDATE = 1, DM_COPY = 2, DM_PROMPT = 4, DM_IN_BUFFER = 8;
inline constexpr DWORD CDM_CONVERT = 1, CDM_CONVERT351 = 2, CDM_DRIVER_DEFAULT = 4;

using DeviceCapabilitiesProc = LONG (*)(HANDLE, LPWSTR, WORD, LPVOID, DEVMODEW*);
using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using AdvancedPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DocumentEventProc = INT (*)(HANDLE, HDC, INT, ULONG, LPVOID, ULONG, LPVOID);
using DevQueryPrintExProc = BOOL (*)(DEVQUERYPRINT_INFO*);
using PrinterEventProc = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
using UpgradePrinterProc = BOOL (*)(DWORD, DRIVER_UPGRADE_INFO_1*);
using PrinterPropertiesProc = BOOL (*)(HWND, HANDLE);

// A DEVMODE's bytes and its little-endian fields.
using Bytes = std::vector<uint8_t>;

inline uint16_t Word(const uint8_t* b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint16_t Word(const Bytes& b, size_t at) { return Word(b.data(), at); }
inline int16_t Short(const Bytes& b, size_t at) { return static_cast<int16_t>(Word(b, at)); }
inline uint32_t Dword(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(Word(b, at)) | (static_cast<uint32_t>(Word(b, at + 2)) << 16);
}
inline void PutWord(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutDword(Bytes& b, size_t at, uint32_t v) {
  PutWord(b, at, static_cast<uint16_t>(v));
  PutWord(b, at + 2, static_cast<uint16_t>(v >> 16));
}
inline DEVMODEW* AsDevMode(Bytes& b) { return reinterpret_cast<DEVMODEW*>(b.data()); }

// DevQueryPrintEx on the printer, as the spooler asks before it prints a
// job with the DEVMODE: whether it prints, and the reason given when not
// (in a buffer of 256 characters).
inline bool QueryPrint(DevQueryPrintExProc query, HANDLE printer, Bytes dm, std::u16string* reason = nullptr) {
  std::vector<char16_t> text(257, u'#');
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = printer;
  info.pDevMode = AsDevMode(dm);
  info.pszErrorStr = text.data();
  info.cchErrorStr = 256;
  const BOOL ok = query(&info);
  if (ok != TRUE && reason != nullptr) *reason = std::u16string(text.begin(), std::find(text.begin(), text.end(), u'\0'));
  return ok == TRUE;
}

// DrvConvertDevMode of the DEVMODE into the driver's defaults for the
// printer (CDM_DRIVER_DEFAULT, then CDM_CONVERT over it), as the spooler
// converts an application's DEVMODE: the DEVMODE made; empty when either
// call fails.
inline Bytes ConvertIntoDefaults(ConvertDevModeProc convert, const char16_t* printer, Bytes in) {
  in.resize(std::max(in.size(), kDevModeSize), 0);
  std::u16string name(printer);
  Bytes out(kDevModeSize, 0);
  LONG size = static_cast<LONG>(kDevModeSize);
  if (convert(name.data(), nullptr, AsDevMode(out), &size, CDM_DRIVER_DEFAULT) != TRUE) return {};
  size = static_cast<LONG>(kDevModeSize);
  if (convert(name.data(), AsDevMode(in), AsDevMode(out), &size, CDM_CONVERT) != TRUE) return {};
  return out;
}

}  // namespace qvtest::exports
