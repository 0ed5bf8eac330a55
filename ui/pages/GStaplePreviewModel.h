// The page preview's model with the staples: the stapling mode the
// installed output accessory gives.
#pragma once

#include "ui/pages/GPreviewModel.h"

class GStaplePreviewModel : public GPreviewModel {
 public:
  static constexpr int16_t kSaddleStitch = -4;
  static constexpr int16_t kSingleStaple = -1;

  using GPreviewModel::GPreviewModel;
  // Also a change of the stapling pattern.
  int HasChanged() override;
  // The pattern (1-6) with the stapler/stacker, the saddle stitch with the
  // booklet maker, the preview's own staple with the mailbox stapler, 0
  // otherwise.
  int16_t GetStapleMode() const;
  // The paper of the page: the fit-to target when fitting, else the paper.
  int16_t GetPagePaper() const;
};
