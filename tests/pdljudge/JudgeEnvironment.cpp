// The classes the judged jobs carry, in the class factory for the whole
// program, as the module registers them at its start, and the host's faces
// that draw the texts.
#include "host/HostFaces.h"
#include "pdl/GeneratorClasses.h"
#include "support/shared/PrintClassesEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_judgedClasses =
    ::testing::AddGlobalTestEnvironment(new qvtest::PrintClassesEnvironment(
        {{RegisterGeneratorClasses, UnregisterGeneratorClasses},
         {qvhost::RegisterHostFaceClasses, qvhost::UnregisterHostFaceClasses}}));

}  // namespace
