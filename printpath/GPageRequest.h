// GPageRequest: a page as its front end asks for it, the record the print
// job hands its instance with each page and the page start carries: its
// paper and its orientation. The job's settings stay as the front end made
// them; the request is laid over them where a page start, its medium and
// the document start read the paper and the orientation.
#pragma once

#include <cstdint>

struct GPageRequest {
  // A paper id; 0 keeps the paper asked for before (the job's settings'
  // paper when none was).
  int16_t paperId = 0;
  // Degrees; negative keeps the orientation asked for before (the job's
  // settings' when none was).
  int32_t orientation = -1;

  // This request laid over the one before it: what it names replaces what
  // the one before named.
  GPageRequest Over(const GPageRequest& before) const {
    GPageRequest merged = before;
    if (paperId != 0) merged.paperId = paperId;
    if (orientation >= 0) merged.orientation = orientation;
    return merged;
  }
};
