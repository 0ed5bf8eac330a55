// Fuzz target: arbitrary answers of the configuration library. The input
// scripts, call by call, what the library answers the configuration client
// and its feature handlers: the feature lists of "physical" and "printing"
// (names of features the client has handlers for, other names, or any
// characters, with or without separators and terminator), the option text
// of every feature and row asked for (the model bundle's rows among them)
// and every named attribute, each with its answer code. The client then
// imports both contexts into job settings of the driver's layout on a
// printer with a configuration, and exports them back. Hostile answers may
// change only the settings' values: no crash, hang, over-read, write past a
// buffer the client hands over, or unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigClasses.h"
#include "config/GDMCClient.h"
#include "config/GDMCHandlerFactory.h"
#include "driver/DriverClasses.h"
#include "model/GAttributeComposite.h"
#include "model/ModelClasses.h"
#include "rw/RWError.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/ConfigTestSupport.h"
#include "support/shared/DevModeTestSupport.h"
#include "support/shared/FakeConfigLibrary.h"
#include "w32test/Testing.h"

namespace {

void OnError(const RWLibraryError&) { __builtin_trap(); }

class Input {
 public:
  void Reset(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
  }
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A text of the input's choosing: mostly printable characters, with the
  // odd separator, control character or character beyond Latin-1.
  std::u16string Text(size_t most) {
    const size_t length = Byte() % (most + 1);
    std::u16string text;
    for (size_t i = 0; i < length && !Empty(); ++i) {
      const uint8_t b = Byte();
      if (b < 0xE0) {
        text.push_back(static_cast<char16_t>(0x20 + b % 0x5F));
      } else if (b < 0xF0) {
        text.push_back(u";/,= \t"[b % 6]);
      } else if (b < 0xF8) {
        text.push_back(static_cast<char16_t>(b % 0x20));
      } else {
        text.push_back(static_cast<char16_t>(0x100u + Byte() * 0x101u));
      }
    }
    return text;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
};

Input g_input;

// Writes the answer into a buffer of the client's, as far as its
// terminator allows; an answer that asks for it fills the buffer up to its
// last unit with no terminator of its own.
void Answer(const char* entry, LPWSTR buffer, const std::u16string& text) {
  const size_t capacity = qvtest::fakedmc::Measure<WCHAR>(entry, buffer, WCHAR(0));
  const bool unterminated = (g_input.Byte() & 0x0F) == 0;
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  if (unterminated) {
    for (size_t i = n; i < capacity; ++i) buffer[i] = u'X';
  } else {
    buffer[n] = 0;
  }
}

int Code() {
  const uint8_t b = g_input.Byte();
  return b < 0xC0 ? 1 : b < 0xF0 ? 0 : static_cast<int>(static_cast<int8_t>(b));
}

int EnumFeatures(LPCWSTR, LPWSTR list) {
  size_t count = 0;
  const GConfigHandlerEntry* entries = ConfigHandlerEntries(&count);
  std::u16string names;
  const size_t features = g_input.Byte() % 24;
  for (size_t i = 0; i < features && !g_input.Empty(); ++i) {
    const uint8_t kind = g_input.Byte();
    if (kind < 0xC0 && count > 0) {
      names += entries[kind % count].name;
    } else {
      names += g_input.Text(40);
    }
    if ((kind & 0x3F) != 0x3F) names += u";";
  }
  Answer("DMCEnumFeatures", list, names);
  return Code();
}

int Get(LPCWSTR, LPWSTR text) {
  Answer("DMCGet", text, g_input.Text(300));
  return Code();
}

int GetNamedFeatureAttribute(LPCWSTR, LPCWSTR, LPWSTR text) {
  Answer("DMCGetNamedFeatureAttribute", text, g_input.Text(40));
  return Code();
}

// The client of an update without the platform's part: the walks are what
// is fuzzed.
class Client : public GDMCClient {
 public:
  using GDMCClient::GDMCClient;
  int Update(const RWWString&, int) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qvtest::DevModeTestInstance* instance = [] {
    RWSetErrorHandler(&OnError);
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterDriverClasses();
    RegisterConfigClasses();
    GUpwardServices services;
    services.factory = new qvtest::ConfigTestFactory;
    InstallUpwardServices(services);
    w32test::ModuleSpec spec = qvtest::FakeConfigLibrarySpec(qvtest::kDriverDirectory);
    spec.exports["DMCEnumFeatures"] = w32test::Export(&EnumFeatures);
    spec.exports["DMCGet"] = w32test::Export(&Get);
    spec.exports["DMCGetNamedFeatureAttribute"] = w32test::Export(&GetNamedFeatureAttribute);
    w32test::InstallModule(spec);
    return new qvtest::DevModeTestInstance;
  }();
  g_input.Reset(data, size);
  qvtest::FakeDMC() = qvtest::FakeDMCState();
  std::unique_ptr<GAttributeComposite> settings(qvtest::MakeSettings());
  {
    Client client(settings.get(), instance);
    client.ImportPhysical();
    client.ImportPrinting();
    client.ExportContext(RWWString(u"printing"));
  }
  // Every buffer the client handed over was terminated at its capacity.
  for (const qvtest::FakeDMCBuffer& buffer : qvtest::FakeDMC().buffers)
    if (buffer.capacityUnits == 0 || buffer.capacityUnits > 4096) __builtin_trap();
  return 0;
}
