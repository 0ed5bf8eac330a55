// MExtensionOwner: the driver instance as its driver extension
// (GDriverExtension) sees it: the instance itself, which the platform
// factory's loads and stores of printer data name, the document settings
// it holds, its printer and the configurations of its device model, and its
// tray mappings.
#pragma once

#include <cstdint>

class GAttributeComposite;
class GConfiguration;
class GDriverInstance;
class GPeripheral;
class GResourceMappingList;

class MExtensionOwner {
 public:
  virtual ~MExtensionOwner() = default;
  virtual GDriverInstance* Instance() = 0;
  // The settings the instance holds (borrowed; null when none), not a new
  // set built for the asking.
  virtual GAttributeComposite* StoredDocumentSettings() = 0;
  // The printer peripheral of the device model, or null.
  virtual GPeripheral* FindPrinter() = 0;
  virtual GConfiguration* GetPrinterConfiguration() = 0;
  virtual GConfiguration* GetPeripheralConfiguration(int32_t peripheralId) = 0;
  virtual GResourceMappingList* GetSourceMappings() = 0;
};
