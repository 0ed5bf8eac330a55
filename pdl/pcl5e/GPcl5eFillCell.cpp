// The fill cell: the GL/2 pen selected, the screen of the lines and the
// fill type, each written where the printer holds another.
#include "pdl/pcl5e/GPcl5eFillCell.h"

#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5eFillCell::GPcl5eFillCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode)
    : context_(context), sent_(sent), mode_(mode) {}

void GPcl5eFillCell::SelectPen(int pen) {
  if (pen == sent_.pen) return;
  mode_.SetMode(1);
  context_.output.Emit("SP%fE%A0", 0, 0, 0, 0, pen);
  sent_.pen = pen;
}

void GPcl5eFillCell::SetPenScreen(int32_t type, int32_t option) {
  // A pen's screen goes out as the pen is set, whatever the printer holds.
  sent_.drawing.penScreenType = type;
  sent_.drawing.penScreenOption = option;
  sent_.screenType = -1;
  SelectScreen(type, option);
}

void GPcl5eFillCell::SelectScreen(int32_t type, int32_t option) {
  if (type == sent_.screenType && (type == 0 || option == sent_.screenOption)) return;
  mode_.SetMode(1);
  if (type == 0)
    context_.output.Emit("SV0");
  else
    context_.output.Emit("SV%fA%A0,%fB%A0", type, option);
  sent_.screenType = type;
  sent_.screenOption = option;
}

void GPcl5eFillCell::SetFillType(int type) {
  if (type == sent_.fillType) return;
  mode_.SetMode(1);
  context_.output.Emit("FT%fE%A0", 0, 0, 0, 0, type);
  sent_.fillType = type;
}

void GPcl5eFillCell::SetFillTypeOf(int type, int option) {
  // The option (the shading level or the pattern) is part of its fill type's
  // instruction: both go whatever type the printer holds, so that the
  // option never follows another instruction.
  mode_.SetMode(1);
  context_.output.Emit("FT%fE%A0,%fA%A0CF2", option, 0, 0, 0, type);
  sent_.fillType = type;
}

