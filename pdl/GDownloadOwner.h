// GDownloadOwner: what a downloaded-font record (GDownloadRecord.h) asks
// of the generator that downloaded its font: the printer memory the font
// holds, and its removal. The generators' base implements it, so a record
// reaches its generator through the base and never knows the generator's
// class.
#pragma once

#include <cstdint>

class GDownloadRecord;
class RWCString;

class GDownloadOwner {
 public:
  // Give bytes back to / take bytes from the memory budget; each returns
  // the bytes still available.
  virtual uint32_t ReleaseDeviceMemory(uint32_t bytes) = 0;
  virtual uint32_t ReserveDeviceMemory(uint32_t bytes) = 0;
  // Removes a font the generator downloaded from the printer, by its name;
  // answers the generator's latched write status. A removal runs in the
  // middle of another operation (a font released to make room): a failed
  // write stays latched for that operation to answer as well.
  [[nodiscard]] virtual int16_t RemoveDownloadedFont(const RWCString& fontName) = 0;
  // Removes the record's font from the printer (never a printer-resident
  // one): by its name here (GDownloadRecord.cpp); a generator that needs
  // the kind as well takes it from the record.
  virtual void RemoveFromPrinter(const GDownloadRecord& record);

 protected:
  ~GDownloadOwner() = default;
};
