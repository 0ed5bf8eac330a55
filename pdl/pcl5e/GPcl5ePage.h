// GPcl5ePage: the page descriptions of a PCL 5e job: at a page's start its
// orientation, duplex, tray, medium (turned to the page), media type,
// paper, registration and logical page; at its end its copies. It writes
// through the context's output, keeps the context's page medium, asks the
// drawing state's mode part for the mode, orientation, paper and print
// direction, and asks the generator base to forget the last page's drawing
// state.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"

class GMedia;
class GPageEnd;
class GPageSetUp;
class GPageStart;
class GSelectionString;
class GPcl5eDrawingState;
class GPcl5eJobBase;
struct GPcl5eContext;

class GPcl5ePage {
 public:
  GPcl5ePage(GPcl5eContext& context, GPcl5eJobBase& base, GPcl5eDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // Each latches a failure (the output's, or a step's own status) in the
  // output, for the generator to answer.
  void PageStart(GPageStart* command);
  void PageEnd(GPageEnd* command);

 private:
  // The page's sheet as its start writes it: the quarter turns, whether
  // the configuration lists papers, the paper's key and entry (null: a
  // custom size) and whether it is custom, the resolution, the sheet's
  // size, imageable extent and origin, and how custom sizes are sent.
  struct Sheet {
    int turns = 0;
    bool papers = false;
    int16_t paper = 0;
    GSelectionString* entry = nullptr;
    bool custom = true;
    uint16_t xr = 0;
    uint16_t yr = 0;
    GShortPoint size{};
    GShortPoint extent{};
    GShortPoint origin{};
    bool code101 = false;
    bool decipoints = false;
  };

  // The page's medium, turned to the page, and its media type.
  void SelectMedium(GPageSetUp& setUp, Sheet& sheet);
  void SendMediaType(GPageSetUp& setUp, const RWCString& typeName);
  // The paper and a custom size's frame; answers the left offset
  // registration it sent (decipoints).
  int SendPaper(GPageSetUp& setUp, const Sheet& sheet);
  // The logical page, edge to edge or not, and the top registration.
  void SendLogicalPage(const Sheet& sheet, int registered);
  // Answers the left offset registration it sent (decipoints).
  int WriteCustomSizeRegistration(const GMedia& media, int degrees, bool front, bool manual);

  GPcl5eContext& context_;
  GPcl5eJobBase& base_;
  GPcl5eDrawingState& drawing_;
};
