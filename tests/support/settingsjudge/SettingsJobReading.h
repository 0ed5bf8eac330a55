// The settings a printed job carries, read from its bytes in each
// language's own terms by the settings judge (no decoder of the product's):
// the PJL header's SET lines, and for each side the page set-up the
// language's stream asks for (orientation, paper by name or size, paper
// source, media type, duplex and copies), the resolution the stream is
// drawn at, and whether the stream draws any text (the judge's page file
// has none, so text on a side is a watermark).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtest {

struct SettingsJobSide {
  int orientation = -1;  // 0 portrait, 1 landscape, 2 and 3 turned over; -1 not said
  std::string paper;     // the language's name of the paper ("LETTER"), upper case; empty when given by size
  int widthPoints = 0, heightPoints = 0;  // the paper's size when the language gives it (PostScript, a custom size)
  int source = -1;       // the language's paper source code; -1 not said
  std::string mediaType; // as the language names it; empty when not said
  int duplex = 0;        // 0 one-sided, 1 short edge, 2 long edge
  int copies = 1;
  bool text = false;     // the side draws text
  std::string shown;     // PostScript: the bytes of the strings the side shows
};

struct SettingsJob {
  // "@PJL SET KEY=VALUE" lines, the last value of each key, blanks around
  // the "=" taken away and quotes kept.
  std::map<std::string, std::string> pjl;
  int resolution = 0;  // dots per inch the stream is drawn at (0: not said)
  std::vector<SettingsJobSide> sides;
  std::string problem;  // why the job could not be read

  std::string Pjl(const std::string& key) const {
    const auto it = pjl.find(key);
    return it == pjl.end() ? std::string() : it->second;
  }

  // language: "pcl5e", "pclxl" or "postscript".
  static SettingsJob Read(const std::string& language, const std::string& bytes);
};

}  // namespace qvtest
