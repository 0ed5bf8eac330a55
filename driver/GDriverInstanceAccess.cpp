#include "driver/GDriverInstanceAccess.h"

// InstancePrinterName, InstancePrinterConfiguration and
// InstanceDefaultSettings ask the instance's own members: they are defined
// beside them, in GDriverInstance.cpp.

RWWString PrinterUserKeyName(const RWWString& uuid, const RWWString& printerName) {
  if (uuid.Length() != 0) return uuid;
  RWWString name;
  for (size_t i = 0; i < printerName.Length(); ++i) {
    const WCHAR c = printerName[i];
    name.AppendRepeated(c == u'\\' ? u',' : c, 1);
  }
  return name;
}
