// The font cell: the font, text path, text direction, simulations and
// label rotation the printer holds, each written where it holds another.
#include "pdl/pcl5e/GPcl5eFontCell.h"

#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5eFontCell::GPcl5eFontCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode)
    : context_(context), sent_(sent), mode_(mode) {}

void GPcl5eFontCell::SelectPrinterFont(const PrinterFont& font, const std::function<void(bool gl2)>& describe) {
  // A printer font is chosen by its description, not by a primary id.
  sent_.primaryFontId = -1;
  // The angle is compared as whole degrees, so 30.2 and 30.9 count as the same font here;
  // SelectTextDirection below still compares the exact angle.
  const bool same = font.selection == sent_.fontSelection && font.height == sent_.fontHeight &&
                    font.symbolSet == sent_.symbolSet && font.vertical == sent_.verticalFont &&
                    static_cast<int32_t>(font.angle) == static_cast<int32_t>(sent_.textAngle);
  // A label always rewrites the selection; the record's font id drops to 0 because a printer font
  // is known by its selection text, not by an id.
  if (font.forLabel || !same) {
    sent_.fontSelection = font.selection;
    sent_.fontId = 0;
    sent_.fontHeight = font.height;
    sent_.symbolSet = font.symbolSet;
    sent_.verticalFont = font.vertical;
    const bool rotated = font.angle != 0.0f;
    // Three branches: a GL/2 selection of a disk font writes a PCL instruction; any other GL/2
    // selection writes SD with the symbol set; plain PCL writes the symbol set split into sym >> 5
    // and its low five bits.
    const bool gl2 = rotated || font.forLabel;
    const auto sym = static_cast<uint16_t>(font.symbolSet);
    if (gl2 && font.disk) {
      mode_.EnterPclMode(0, false);
      context_.output.Emit("#1B*c999D");
    } else if (gl2) {
      mode_.EnterGl2Mode(0);
      context_.output.Emit("SD1,%fA%A0", sym);
    } else {
      mode_.EnterPclMode(0, false);
      context_.output.Emit("#1B(%fA%A0%fB64+%I1", sym >> 5, sym & 31);
    }
    // Before describe runs, rotated text leaves the printer in GL/2 and unrotated non-label text
    // in PCL; an unrotated label stays in whichever mode its branch above entered.
    if (rotated)
      mode_.EnterGl2Mode(0);
    else if (!font.forLabel)
      mode_.EnterPclMode(0, false);
    describe(gl2);
    // A rotated disk font then goes through PCL and back to GL/2, where FI selects id 999, the
    // number written in the disk branch above.
    if (rotated && font.disk) {
      mode_.EnterPclMode(0, false);
      context_.output.Emit("#1B*c6F");
      mode_.EnterGl2Mode(0);
      context_.output.Emit("FI999;");
    }
  }
  // The text direction is checked in every case, even when the font itself was already in force.
  SelectTextDirection(font.angle);
}

void GPcl5eFontCell::SelectTrueTypeSoftFont(const SoftFont& font) {
  // The record changes only when id, height, symbol set or vertical flag differ, but the selection
  // instructions below are written in either case.
  if (!(font.id == sent_.fontId && font.height == sent_.fontHeight && font.symbolSet == sent_.symbolSet &&
        font.vertical == sent_.verticalFont)) {
    sent_.fontSelection = "No Font";
    sent_.fontId = font.id;
    sent_.fontHeight = font.height;
    sent_.symbolSet = font.symbolSet;
    sent_.verticalFont = font.vertical;
  }
  // A turned font is selected in GL/2 by its height and FI id, and returns before the PCL pitch,
  // text path and simulations are written.
  if (font.angle != 0.0f) {
    mode_.EnterGl2Mode(0);
    context_.output.Emit("SD4,%f25 2/A+25/i25*100/%F2", font.centipoints);
    context_.output.Emit("FI%fA%A0", font.id);
    SelectTextDirection(font.angle);
    return;
  }
  mode_.EnterPclMode(0, false);
  context_.output.EmitRaw("\x1B(16A", 5);
  if (font.fixedPitch)
    context_.output.Emit("#1B(s0p%fAB/%F2h%f25 2/C+25/i25*100/%F2V", font.pitchDots, font.widthMetric,
                         font.centipoints);
  else
    context_.output.Emit("#1B(s1p%f25 2/A+25/i25*100/%F2V", font.centipoints);
  // A vertical flag of -1 becomes text path -1 and 0 stays 0; the path is written only when the
  // record holds another.
  SelectTextPath(static_cast<int8_t>(font.vertical));
  SelectPrimaryFont(font.id);
  // A simulation asked for is written each time; one no longer asked for
  // is taken off where it is in force.
  if (font.italic) {
    context_.output.EmitRaw("\x1B(s1S", 5);
    sent_.italicSimulated = 1;
  } else if (sent_.italicSimulated != 0) {
    context_.output.EmitRaw("\x1B(s0S", 5);
    sent_.italicSimulated = 0;
  }
  if (font.bold) {
    context_.output.EmitRaw(font.heavy ? "\x1B(s4B" : "\x1B(s3B", 5);
    sent_.boldSimulated = 1;
  } else if (sent_.boldSimulated != 0) {
    context_.output.EmitRaw("\x1B(s0B", 5);
    sent_.boldSimulated = 0;
  }
  SelectTextDirection(font.angle);
}

void GPcl5eFontCell::SelectBitmapSoftFont(int32_t id, float height, int16_t symbolSet) {
  // Unlike the TrueType selection, no text direction is set here.
  if (!(id == sent_.fontId && height == sent_.fontHeight && symbolSet == sent_.symbolSet)) {
    sent_.fontSelection = "No Font";
    sent_.fontId = id;
    sent_.fontHeight = height;
    sent_.symbolSet = symbolSet;
  }
  mode_.EnterPclMode(0, false);
  SelectPrimaryFont(id);
}

void GPcl5eFontCell::DeleteSoftFont(int32_t id) {
  // The delete is always written; the record forgets the selected font only when id is the one
  // selected, but always forgets the primary font.
  mode_.EnterPclMode(0, false);
  context_.output.Emit("#1B*c%fA%A0d2F", id);
  if (id == sent_.fontId) {
    sent_.fontSelection = "No Font";
    sent_.fontId = 0;
  }
  sent_.primaryFontId = -1;
}

void GPcl5eFontCell::Forget() { sent_.ForgetFont(); }

bool GPcl5eFontCell::LabelsUpright() {
  // Writes without switching modes, unlike SelectTextDirection; a record angle of 0 writes nothing
  // and returns false.
  if (sent_.textAngle == 0.0f) return false;
  context_.output.Emit("DI1,0");
  sent_.textAngle = 0.0f;
  return true;
}

void GPcl5eFontCell::LabelsAlongThePage(bool closed) {
  context_.output.Emit(closed ? "DI;" : "DI");
  sent_.textAngle = 0.0f;
}

void GPcl5eFontCell::SetLabelHeight(int32_t centipoints) {
  context_.output.Emit("SD4,%f25 2/A+25/i25*100/%F2", centipoints);
}

void GPcl5eFontCell::SelectLabelFont(int32_t id) {
  context_.output.Emit("FI%fA%A0", id);
  context_.output.Emit("SS");
}

void GPcl5eFontCell::SetRotation(int rotation) {
  if (rotation == sent_.rotation) return;
  mode_.SetMode(1);
  context_.output.Emit("RO%fA%A0", rotation);
  sent_.rotation = rotation;
}

void GPcl5eFontCell::WithoutRotation(const std::function<void()>& label) {
  // Only a positive rotation is lifted: "RO;" sets the record to 0, so SetRotation afterwards
  // finds a different value and writes the old rotation again.
  const int rotation = sent_.rotation;
  if (rotation > 0) {
    context_.output.Emit("RO;");
    sent_.rotation = 0;
  }
  label();
  if (rotation > 0) SetRotation(rotation);
}

float GPcl5eFontCell::TextAngle() const { return sent_.textAngle; }
bool GPcl5eFontCell::VerticalTextPath() const { return sent_.textPath != 0; }
int GPcl5eFontCell::LabelRotation() const { return sent_.rotation; }

void GPcl5eFontCell::SelectTextPath(int8_t path) {
  if (path == sent_.textPath) return;
  context_.output.Emit("#1B&c%fA%A0T", path);
  sent_.textPath = path;
}

void GPcl5eFontCell::SelectPrimaryFont(int32_t id) {
  // A negative record id, set when the primary font is forgotten, never matches, so the id is
  // written; the record keeps it as an int16_t.
  if (id == sent_.primaryFontId && sent_.primaryFontId >= 0) return;
  context_.output.Emit("#1B(%fA%A0X", id);
  sent_.primaryFontId = static_cast<int16_t>(id);
}

void GPcl5eFontCell::SelectTextDirection(float angle) {
  // Angles are compared exactly. A non-zero angle writes SB0 and then DI with the cosine and sine
  // of the angle in tenths of a degree, each divided by 4 (90.0 gives 900 tenths); zero writes a
  // bare DI in GL/2 and returns to PCL.
  if (angle == sent_.textAngle) return;
  if (angle != 0.0f) {
    mode_.EnterGl2Mode(0);
    context_.output.EmitRaw("SB0", 3);
    const auto tenths = static_cast<int32_t>(angle * 10.0f);
    context_.output.Emit("DI%fA%A0,%fB%A0", GPcl5eGeometry::Cosine(tenths) / 4, GPcl5eGeometry::Sine(tenths) / 4);
  } else {
    mode_.EnterGl2Mode(0);
    context_.output.Emit("DI");
    mode_.EnterPclMode(0, false);
  }
  sent_.textAngle = angle;
}
