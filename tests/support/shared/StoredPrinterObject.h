// The objects the driver keeps in a printer's data ("365", "366",
// "QuicksetPool", "DMCQuickset", ...), read back as a test looks at them:
// the chunk count under the plain name, then the chunks "name:0", "name:1",
// ... of at most 248 bytes, which hold the object in the binary framing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/GPersistInStream.h"
#include "model/MPersistentObject.h"
#include "pdl/GPrintSide.h"
#include "w32test/Testing.h"

namespace qvtest {

// The name of chunk n of the object stored under name.
inline std::u16string StoredChunkName(const std::u16string& name, size_t n) {
  const std::string digits = std::to_string(n);
  return name + u":" + std::u16string(digits.begin(), digits.end());
}

// The stored bytes, the chunks in order; empty when the object is missing
// or a chunk is.
inline std::vector<unsigned char> StoredObjectBytes(const std::u16string& printer, const std::u16string& name) {
  auto count = w32test::ReadPrinterData(printer, name);
  if (!count || count->data.size() != 4) return {};
  const size_t chunks = count->data[0] | count->data[1] << 8 | count->data[2] << 16 | count->data[3] << 24;
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i < chunks && i < 4096; ++i) {
    auto chunk = w32test::ReadPrinterData(printer, StoredChunkName(name, i));
    if (!chunk || chunk->data.size() > 248) return {};
    bytes.insert(bytes.end(), chunk->data.begin(), chunk->data.end());
  }
  return bytes;
}

// The stored object restored with the model's classes (owned by the
// caller); null when missing or unreadable.
inline std::unique_ptr<MPersistentObject> StoredObject(const std::u16string& printer, const std::u16string& name) {
  const std::vector<unsigned char> bytes = StoredObjectBytes(printer, name);
  if (bytes.empty()) return nullptr;
  GPrintSide::RegisterClasses();  // the classes of what is stored
  GPersistInStream in(bytes.data(), bytes.size(), 1);
  MPersistentObject* object = nullptr;
  if (in.GetStream() != nullptr) MPersistentObject::ReadPersistentObject(*in.GetStream(), object);
  return std::unique_ptr<MPersistentObject>(object);
}

}  // namespace qvtest
