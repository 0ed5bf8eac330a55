#include "support/hostjudge/JudgePaperPath.h"

namespace qvtest {

const JudgePaperPath& JudgePaperPath::Sample() {
  static const JudgePaperPath path = [] {
    JudgePaperPath p;
    // The sample printer as installed (tools/mkmodel.cpp's device model
    // with the installable options it starts from): its own trays, Tray 1
    // (number 6), Tray 2 (1), Tray 3 (3) and the automatic source (19);
    // the optional 2000-sheet tray (13) and the envelope feeder (5) are not
    // installed.
    p.trays_ = {1, 3, 6, 19};
    // Its output bins by OutputBin code: the top bin (1) and the rear bin
    // (2) of the printer itself, and the mailbox accessory in its mailbox
    // mode: the stapler's bin (3) and the five mailboxes (16 to 20); the
    // stacker's code (4) belongs to the other mode. No bin stacks face up.
    for (int code : {1, 2, 3, 16, 17, 18, 19, 20}) p.bins_[code] = 2;
    return p;
  }();
  return path;
}

int JudgePaperPath::BinOrder(int outputBin) const {
  const auto found = bins_.find(outputBin);
  return found != bins_.end() ? found->second : 0;
}

JudgePaperPath::Passes JudgePaperPath::ChoosePasses(int tray, int outputBin) const {
  // What the user sees of manual duplex: the first pass is fed back into
  // the re-feed tray, the second stacks in the bin. A bin that stacks face
  // up takes the fronts last sheet first (kind 1), one that stacks face
  // down forward (kind 0). The backs come last sheet first when the
  // re-feed tray and the bin are both the printer's, or neither is and the
  // bin answers nothing, and forward otherwise (kinds 3 and 2).
  const int a = HasTray(tray) ? 1 : 0;
  const int b = BinOrder(outputBin);
  Passes p;
  p.second = b == 1 ? 1 : 0;
  p.first = a == b ? (p.second ^ 2) : (p.second ^ 3);
  return p;
}

}  // namespace qvtest
