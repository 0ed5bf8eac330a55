// GPcl5ePage: the page descriptions of a PCL 5e job: at a page's start its
// orientation, duplex, tray, medium (turned to the page), media type,
// paper, registration and logical page; at its end its copies. It writes
// through the context's output, keeps the context's page medium, asks the
// mode part for the cursor and the colour set-up, and asks the generator
// base to forget the last page's drawing state.
#pragma once

#include <cstdint>

class GMedia;
class GPageEnd;
class GPageStart;
struct GPcl5eContext;

class GPcl5ePage {
 public:
  explicit GPcl5ePage(GPcl5eContext& context) : context_(context) {}

  // Each answers the output status, taken, unless a step fails earlier.
  int16_t PageStart(GPageStart* command);
  int16_t PageEnd(GPageEnd* command);

 private:
  // Answers the left offset registration it sent (decipoints).
  int WriteCustomSizeRegistration(const GMedia& media, int degrees, bool front, bool manual);
  void SetOrientation(int code);

  GPcl5eContext& context_;
};
