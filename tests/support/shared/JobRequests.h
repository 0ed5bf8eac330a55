// What a printed job asks of the printer beyond what it draws, read from
// the job's bytes in each language's own terms: the copies asked in the
// PJL header and those asked in the stream for each side, and the duplex
// in force for each side (the PJL header's, then the stream's changes), in
// the settings' terms (0 none, 1 short edge, 2 long edge). Sides are
// counted as the language ends them: a form feed in PCL 5e, EndPage in PCL
// XL, a page's section in PostScript.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct SideRequest {
  int duplex = 0;
  int copies = 1;  // asked in the stream
};

struct JobRequests {
  int pjlCopies = 1;
  std::vector<SideRequest> sides;
  int fonts = 0;  // fonts the job downloads
  // PostScript: the header's %%DocumentData, and whether the job carries
  // bytes that are not clean 8-bit text (the tagged binary protocol's
  // escapes, raw control bytes).
  std::string documentData;
  bool binary = false;
  std::string problem;  // why the job could not be read, when it could not

  // language: "pcl5e", "pclxl" or "postscript".
  static JobRequests Read(const std::string& language, const std::string& job);
};

}  // namespace qvtest
