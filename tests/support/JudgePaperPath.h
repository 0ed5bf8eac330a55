// The sample printer's paper path as the manual-duplex filter reads it when
// it chooses its passes: the trays and the output bins of the paper-handling
// devices installed with the installable options the sample device model
// starts from, read from the model file with the real classes, and the
// filter's choice of passes from them (support/SheetModel.cpp).
#pragma once

#include <map>
#include <set>
#include <string>

namespace qvtest {

class JudgePaperPath {
 public:
  // The sample device model's paper path (read once); empty when the model
  // file does not read.
  static const JudgePaperPath& Sample();
  // The same from a model file's bytes.
  static JudgePaperPath FromModel(const std::string& bytes);

  // An installed input device has a tray of that number.
  bool HasTray(int tray) const { return trays_.count(tray) != 0; }
  // What the installed bin of that OutputBin code says of the page order:
  // 1 it stacks face up (its order flag set), 2 face down, 0 no installed
  // bin has the code.
  int BinOrder(int outputBin) const;

  // The manual-duplex filter's passes for a re-feed tray and an output bin
  // with the printer's manual duplex in mode 3 (decided by the bin): the
  // kind of the first pass and of the second (0 odd entries forward, 1 odd
  // backward, 2 even forward, 3 even backward). The filter's arithmetic,
  // repeated (printpath/filters/GManualDuplexFilter.cpp, ChoosePasses).
  struct Passes {
    int first = 3, second = 0;
  };
  Passes ChoosePasses(int tray, int outputBin) const;

  const std::set<int>& Trays() const { return trays_; }
  const std::map<int, int>& Bins() const { return bins_; }

 private:
  std::set<int> trays_;
  std::map<int, int> bins_;  // OutputBin code to its order (1 face up, 2 face down)
};

}  // namespace qvtest
