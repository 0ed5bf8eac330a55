// The class factory filled for a test program as the module fills it at
// its start, for the programs that print: the library's, the model's, the
// graphics' and the print path's classes, then the program's own tables
// (the generators', the host's faces, the test fonts) in the order given;
// emptied in the reverse order when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "graphics/GraphicsClasses.h"
#include "model/ModelClasses.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWLibraryClasses.h"

namespace qvtest {

class PrintClassesEnvironment : public ::testing::Environment {
 public:
  // A table's register and unregister functions.
  using Table = std::pair<void (*)(), void (*)()>;

  PrintClassesEnvironment(std::initializer_list<Table> more = {}) : more_(more) {}

  void SetUp() override {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    for (const Table& table : more_) table.first();
  }
  void TearDown() override {
    for (auto table = more_.rbegin(); table != more_.rend(); ++table) table->second();
    UnregisterPrintPathClasses();
    UnregisterGraphicsClasses();
    UnregisterModelClasses();
    RWUnregisterLibraryClasses();
  }

 private:
  std::vector<Table> more_;
};

}  // namespace qvtest
