// GPcl5eFillCell: the fill cell of the PCL 5e drawing state: the GL/2 pen
// selected, the screen the lines go with (solid, a shading or a pattern)
// and the fill type. It owns that slice of the sent record and alone
// writes their instructions ("SP", "SV", "FT"), each where the printer
// holds another (a fill type with its option always whole); the paint
// selection and the passes of a pen or a brush of two call it.
#pragma once

#include <cstdint>

class GPcl5eMode;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5eFillCell {
 public:
  GPcl5eFillCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode);

  // Selects the GL/2 pen where another is selected.
  void SelectPen(int pen);
  // The pen's screen (SV): its lines through a shading (type 1, option the
  // level), a pattern (22, its id) or solid (0), kept as the pen's and
  // sent now.
  void SetPenScreen(int32_t type, int32_t option);
  // The screen the next lines go with, sent where the printer holds another.
  void SelectScreen(int32_t type, int32_t option);
  // The fill type, sent where the printer holds another.
  void SetFillType(int type);
  // "FT" with the type and its option, then character fill mode 2, always
  // written whole.
  void SetFillTypeOf(int type, int option);

 private:
  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
};
