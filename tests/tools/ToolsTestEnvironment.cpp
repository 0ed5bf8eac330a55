// Registers every persistent class the sample device model holds, once per
// test program, as the module does at start-up.
#include "pdl/GeneratorClasses.h"
#include "support/shared/PrintClassesEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new qvtest::PrintClassesEnvironment({{RegisterGeneratorClasses, UnregisterGeneratorClasses}}));

}  // namespace
