// GPcl5eFontCell: the font cell of the PCL 5e drawing state: the font the
// printer has selected (a printer font by its selection text, or a soft
// font by its id; its height, symbol set and vertical flag), the primary
// font id, the text path, the text's direction, the simulated italic and
// bold, and the GL/2 label rotation. It owns that slice of the sent record
// and alone writes the instructions that change it (symbol sets, "SD",
// "FI", "DI", "RO", the PCL font and text-path escapes), each only where
// the printer holds another value. The font drawer hands it what a font
// asks for and writes the font's own description; the text drawer asks it
// what is in force.
#pragma once

#include <cstdint>
#include <functional>

#include "rw/RWCString.h"

class GPcl5eMode;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5eFontCell {
 public:
  GPcl5eFontCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode);

  // A printer font as a text or a label asks for it: its selection
  // template, height, symbol set, vertical flag (-1 vertical), angle
  // (degrees), whether it lives on the printer's disk, and whether a label
  // selects it (a label's selection is written every time).
  struct PrinterFont {
    RWCString selection;
    float height = 0.0f;
    int16_t symbolSet = 0;
    int16_t vertical = 0;
    float angle = 0.0f;
    bool disk = false;
    bool forLabel = false;
  };
  // Selects the printer font where another is in force (or for a label):
  // its symbol set in the language that reads it, then its description,
  // which describe() writes (rotated: in GL/2), a disk font's GL/2 id; the
  // text's direction after it in any case.
  void SelectPrinterFont(const PrinterFont& font, const std::function<void(bool gl2)>& describe);

  // A TrueType soft font downloaded as id: its height, symbol set,
  // vertical flag and angle, its height in centipoints, its pitch where it
  // is fixed (the pitch's dots across and its width metric), and the
  // italic and the bold the printer simulates (heavy: the heavier bold).
  struct SoftFont {
    int32_t id = 0;
    float height = 0.0f;
    int16_t symbolSet = 0;
    int16_t vertical = 0;
    float angle = 0.0f;
    int32_t centipoints = 0;
    bool fixedPitch = false;
    int32_t pitchDots = 0;
    int16_t widthMetric = 0;
    bool italic = false;
    bool bold = false;
    bool heavy = false;
  };
  // Selects it: by id in GL/2 where it is turned, else in PCL with its
  // pitch, height, text path and simulations.
  void SelectTrueTypeSoftFont(const SoftFont& font);
  // Selects a bitmap soft font downloaded as id, with its height and
  // symbol set, in PCL.
  void SelectBitmapSoftFont(int32_t id, float height, int16_t symbolSet);

  // The soft font id is deleted in the printer: it is no longer selected,
  // nor any primary font.
  void DeleteSoftFont(int32_t id);
  // No font selected: the next text selects its own.
  void Forget();

  // Turns the labels upright ("DI1,0") where the text's direction is
  // turned; false when it is not.
  bool LabelsUpright();
  // The GL/2 label rotation, written where the printer holds another.
  void SetRotation(int rotation);
  // Writes a label with no rotation: "RO;" first where one is in force,
  // the rotation again after.
  void WithoutRotation(const std::function<void()>& label);

  // Turns the labels along the page ("DI", closed by ";" where closed),
  // whatever the record holds: a turned text of an earlier page may have
  // left its direction in the printer.
  void LabelsAlongThePage(bool closed);
  // A label's own font in GL/2, written for each label whatever the
  // record holds: an outline font's height in centipoints ("SD", before
  // the id: a definition after "FI" would choose the font by its
  // attributes again), then the font by id, selected ("FI", "SS").
  void SetLabelHeight(int32_t centipoints);
  void SelectLabelFont(int32_t id);

  // What is in force: the text's angle, whether the text path is vertical,
  // the label rotation.
  float TextAngle() const;
  bool VerticalTextPath() const;
  int LabelRotation() const;

  // Selects the soft font id as the primary font, where another is.
  void SelectPrimaryFont(int32_t id);

 private:
  void SelectTextPath(int8_t path);
  void SelectTextDirection(float angle);

  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
};
