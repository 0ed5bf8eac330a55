// Registers the library's, the model's and the graphics model's classes
// with the class factory once per test program, as the module does at
// start-up, and the test font classes.
#include <gtest/gtest.h>

#include "graphics/GraphicsClasses.h"
#include "model/ModelClasses.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/FontTestClasses.h"

namespace {

class GraphicsClassesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override {
    qvtest::UnregisterFontTestClasses();
    UnregisterGraphicsClasses();
    UnregisterModelClasses();
    RWUnregisterLibraryClasses();
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GraphicsClassesEnvironment);

}  // namespace
