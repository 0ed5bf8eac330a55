// GPcl5eMode: the language the PCL 5e printer reads and what goes with
// it: the switching between PCL and GL/2 (with the settings pending in the
// mode entered; the clip's input window through the clip cell,
// GPcl5eClipCell), the GL/2 set-up of a page, the palette selected, the PCL cursor, the source transparency and
// print direction (PCL settings that a mode switch or a drawer asks for),
// the page's orientation and paper, and the colour and rendering set-up of
// a job or a medium. It is a piece of the state part: the drawing state
// (GPcl5eDrawingState) holds the sent record (GPcl5eSentState), makes
// this part on it and hands it out (GPcl5eDrawingState::Mode) to the
// other parts and the generator, which hold no record nor mode of their
// own. It writes through the context's output, reads the job's settings
// and the page's medium, and sets the colour mode the generator stores.
#pragma once

#include <cstdint>
#include <functional>


class GPcl5eBase;
class GPcl5eClipCell;
class GPcl5eSentState;
struct GPcl5eSentValues;
struct GPcl5eContext;
struct GRect;

class GPcl5eMode {
 public:
  GPcl5eMode(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentState& sent, GPcl5eClipCell& clip);

  // The settings pending in each mode, as EnterPclMode and EnterGl2Mode
  // take them (the record's PendingPcl and PendingGl2 bits, which the
  // mode's source checks).
  static constexpr uint32_t kPclSourceTransparency = 1;
  static constexpr uint32_t kPclRasterOperation = 4;
  static constexpr uint32_t kGl2SourceTransparency = 1;
  static constexpr uint32_t kGl2MergeControl = 4;
  static constexpr uint32_t kGl2InputWindow = 8;

  // ---- What the generator that owns the record sets (the record's own
  // steps, GPcl5eSentState) ----
  // A copy of the generator takes what the other's record was sent, with
  // its own drawing state and a new, empty table of patterns.
  void TakeSentFrom(const GPcl5eMode& other);
  // The stored pattern id, and the cursor cache.
  void RestorePatternId(int16_t id);
  void TakeCursor(int16_t x, int16_t y);
  // A new, empty table of the patterns downloaded.
  void RenewPatternTable();
  // The stored pattern id, and whether the other's record holds the same
  // stored values (the pattern id and the cursor cache).
  int16_t PatternId() const;
  bool StoresAsThe(const GPcl5eMode& other) const;
  // Whether the printer takes raster operations, from the capabilities.
  void SetTakesRasterOperations(bool takes);

  // PCL mode (reset: GL/2 to be set up again), then the PCL settings of
  // pending (GPcl5eSentState::PendingPcl) that the printer lacks.
  void EnterPclMode(uint32_t pending, bool reset);
  // GL/2 mode, set up for the page when it is not yet, then the GL/2
  // settings of pending (GPcl5eSentState::PendingGl2) that the printer
  // lacks.
  void EnterGl2Mode(uint32_t pending);
  // GL/2 (non-zero) or PCL, with nothing pending sent.
  void SetMode(int gl2);
  // Selects the palette id in the colour modes, unless it is selected.
  void SelectPalette(int id);
  // Moves the PCL cursor (dots) where it is not; a forced coordinate goes
  // out whatever the printer holds.
  void MoveCursor(int16_t x, int16_t y, bool forceX, bool forceY);
  // The colour and rendering set-up: colour mode and palettes.
  void ColourSetup();
  // The source transparency in force in the printer, written (in PCL)
  // where it holds another.
  void SetSourceTransparency(int32_t value);
  // Sends the print direction, and the top margin 0 again, which the
  // printer sets anew with the direction: the frame then starts at the
  // logical page's corner in every direction.
  void SetPrintDirection(int rotation);
  // A page's print direction 0, without the margin.
  void StartPrintDirection();
  // The page's orientation code, sent where the printer holds another (or
  // always).
  void SetOrientation(int code, bool always);
  // Selects the paper id: where the printer holds another (or always),
  // write() writes the paper's instructions and the id is remembered;
  // false when nothing went out.
  bool SelectPaper(int16_t paper, bool always, const std::function<void()>& write);

  // ---- The cursor, after a drawer's own writing ----
  // The printer moved its cursor: the next move sends both coordinates.
  void ForceCursor();

 private:
  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eSentState& record_;
  GPcl5eSentValues& sent_;
  GPcl5eClipCell& clip_;
};
