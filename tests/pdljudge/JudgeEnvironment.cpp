// The classes the judged jobs carry, in the class factory for the whole
// program, as the module registers them at its start: the library's, the
// model's, the graphics', the print path's and the generators', and the
// host's faces that draw the texts.
#include <gtest/gtest.h>

#include "graphics/GraphicsClasses.h"
#include "host/HostFaces.h"
#include "model/ModelClasses.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWLibraryClasses.h"

namespace {

class JudgedClasses : public ::testing::Environment {
 public:
  void SetUp() override {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    RegisterGeneratorClasses();
    qvhost::RegisterHostFaceClasses();
  }
  void TearDown() override {
    qvhost::UnregisterHostFaceClasses();
    UnregisterGeneratorClasses();
    UnregisterPrintPathClasses();
    UnregisterGraphicsClasses();
    UnregisterModelClasses();
    RWUnregisterLibraryClasses();
  }
};

[[maybe_unused]] ::testing::Environment* const g_judgedClasses = ::testing::AddGlobalTestEnvironment(new JudgedClasses);

}  // namespace
