// Registers the library's, the model's, the graphics model's and the print
// path's classes with the class factory once per test program, as the
// module does at start-up, and the test font classes.
#include "support/shared/FontTestClasses.h"
#include "support/shared/PrintClassesEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(
    new qvtest::PrintClassesEnvironment({{qvtest::RegisterFontTestClasses, qvtest::UnregisterFontTestClasses}}));

}  // namespace
