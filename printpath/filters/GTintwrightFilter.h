// GTintwrightFilter: carries the document's colour-control choices per
// object type (text, graphics, images) from the document settings to the
// drawing commands, so that the generators print each kind of object with
// its own halftone and colour treatment. Its mode comes from the device
// model: 1 gives every graphic, image and text command a halftone and a
// colour-map attribute chosen by its object type; 3 and 4 give every page
// start a fresh copy of the document's enhanced colour-control attribute
// (in its first or second form); 0 leaves the filter inactive.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

class GAttributeComposite;
class GDriverInstance;

constexpr RWClassID GTintwrightFilterClassId = 1107;

class GTintwrightFilter : public GPeripheral {
 public:
  enum Mode { kInactive = 0, kPerGraphic = 1, kEnhanced = 3, kEnhancedSecondForm = 4 };
  // Object types, as the colour-control attributes number them.
  enum ObjectType { kText = 0, kGraphics = 1, kImages = 2 };

  explicit GTintwrightFilter(int32_t mode = kInactive);
  // The same mode; no instance, not configured.
  GTintwrightFilter(const GTintwrightFilter& other);
  GTintwrightFilter& operator=(const GTintwrightFilter& other);
  ~GTintwrightFilter() override;

  static RWClassID StaticClassId() { return GTintwrightFilterClassId; }
  static uint32_t ClassVersion() { return 3; }
  QV_PERSISTENT_KIND(GTintwrightFilter);
  // After the peripheral part: version 3 and the mode as a 16-bit value.
  // Another version reads nothing more.
  RW_STORED_MEMBERS();

  GCountedPtr Filter(GCommand* command) override;
  void MergeSettings(GState*) override {}
  int16_t ApplyChangedAttributes(int32_t) override { return 0; }
  int GetEffectFlags() override { return 0; }
  int16_t DocumentStart(GDocumentStart* command) override;
  int16_t DocumentEnd(GDocumentEnd* command) override;
  int16_t DocumentBreak(GCommand* command) override;
  int16_t JobAbort(GJobAbort* command) override;

  // Reads the codes of the mode from the document settings, once a
  // document, when the printer's colour-device value is 0 or 1. Always 0.
  virtual int16_t ReadSettings(GAttributeComposite* settings);
  virtual int16_t ResetConfigured();

  int32_t GetModeValue() const { return mode_; }
  int IsConfigured() const { return configured_; }
  // Whether this document's codes were read (the filter adds nothing to a
  // document whose codes it could not read).
  bool HasCodes() const { return haveCodes_; }

 private:
  GCountedPtr StartPage(GCommand* command);
  GCountedPtr MarkGraphic(GCommand* command, int objectType);

  GDriverInstance* instance_ = nullptr;
  int32_t mode_ = kInactive;
  int configured_ = 0;
  bool haveCodes_ = false;
  // Mode 1: halftone and colour-map codes of text, graphics, images.
  int32_t halftone_[3] = {-1, -1, -1};
  int32_t colorMap_[3] = {-1, -1, -1};
  // Modes 3 and 4: per object type the first (neutral grays), second
  // (halftone) and, in mode 4, third (sRGB) codes; the edge code; in mode
  // 3 the second single (RGB colour) code.
  int32_t first_[3] = {-1, -1, -1};
  int32_t second_[3] = {-1, -1, -1};
  int32_t third_[3] = {-1, -1, -1};
  int32_t edge_ = -1;
  int32_t secondSingle_ = -1;
};

RWCollectable* GTintwrightFilterCreate();
