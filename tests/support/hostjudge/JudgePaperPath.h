// The sample printer's paper path as a user who installed it knows it: the
// trays and the output bins it has with the installable options it comes
// with, and the order in which manual duplex sends its two passes from
// them (support/hostjudge/SheetModel.cpp). Written here, not read with the product's
// classes.
#pragma once

#include <map>
#include <set>
#include <string>

namespace qvtest {

class JudgePaperPath {
 public:
  // The sample printer's paper path.
  static const JudgePaperPath& Sample();

  // An installed input device has a tray of that number.
  bool HasTray(int tray) const { return trays_.count(tray) != 0; }
  // What the installed bin of that OutputBin code says of the page order:
  // 1 it stacks face up (its order flag set), 2 face down, 0 no installed
  // bin has the code.
  int BinOrder(int outputBin) const;

  // Manual duplex's passes for a re-feed tray and an output bin with the
  // printer's manual duplex decided by the bin: the kind of the first pass
  // and of the second (0 odd entries forward, 1 odd backward, 2 even
  // forward, 3 even backward).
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
