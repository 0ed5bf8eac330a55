// A print-side instance for tests of what the instance itself owns (its
// job's font database, its graphics state): a front end of its own, made
// without a driver server, that answers the front end's questions with
// nothing and leaves the document to the test. Tests derive from it to
// watch its path hooks. Beside it, the front end of tests that print a job
// through the instance. Both stand on the front ends' shared instance
// (printpath/GFrontEndInstance.h).
#pragma once

#include <cstdint>

#include "printpath/GFrontEndInstance.h"

namespace qvtest {

class BareFrontEnd : public GFrontEndInstance {
 public:
  // The tests drive the instance's document themselves.
  int16_t EnsureDocumentStarted() override { return 0; }
};

// A front end of the job tests: it starts a pending document before the
// first command and takes its document settings from the test (held by the
// instance once given), printing to the port "LPT1:".
class JobFrontEnd : public GFrontEndInstance {
 public:
  JobFrontEnd() { SetNames(RWWString(u"Test Printer"), RWWString(u"Test Driver"), RWWString(u"LPT1:")); }
  ~JobFrontEnd() override { SetStoredDocumentSettings(nullptr); }

  void UseSettings(GAttributeComposite* settings) { SetStoredDocumentSettings(settings); }
};

}  // namespace qvtest
