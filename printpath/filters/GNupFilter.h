// GNupFilter: prints several logical pages on one sheet. At the job's start
// it lays a grid of cells on the sheet and chooses whether the sheet is
// turned against the logical pages; each logical page then gets a
// transform that shrinks and centres it into its cell. Only the first page
// of a sheet starts a physical page and only the page end that completes a
// sheet reaches the printer; the others travel on as null commands.
// Borders can be drawn around the cells. The booklet filter drives one of
// its own through the operations this class adds.
#pragma once

#include <cstdint>
#include <vector>

#include "printpath/filters/GGeometryFilter.h"
#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "model/GMedia.h"
#include "rw/RWMembers.h"

class GJobContext;

constexpr RWClassID GNupFilterClassId = 1101;

// One place on the sheet (device pixels) and the turn of what lands there.
struct NupCell {
  int32_t rotation = 0;
  GShortPoint origin{0, 0};
  GShortPoint size{0, 0};
  int32_t secondRotation = 0;

  // The transform that shrinks and centres the page (origin = its
  // imageable origin, size = its paper size, second rotation = its turn
  // against the document) into this cell.
  static GTransformAttribute PlacePage(const NupCell& cell, const NupCell& page);
};

class GNupFilter : public GGeometryFilter {
 public:
  static constexpr int16_t kDefaultMargin = 120;
  static constexpr int32_t kDefaultGap = 30;

  GNupFilter();
  GNupFilter(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
             GJobContext* context);
  GNupFilter(const GNupFilter& other);
  GNupFilter& operator=(const GNupFilter& other);
  ~GNupFilter() override;

  static RWClassID StaticClassId() { return GNupFilterClassId; }
  static uint32_t ClassVersion() { return 3; }
  QV_PERSISTENT_KIND(GNupFilter);
  // After the peripheral part: version 3, the margins (left, right, top,
  // bottom), the row and column gaps, n and the order, the document and
  // page orientations, the borders, and the page and sheet media. Reading
  // clears the layout of a job (scale, grid, sheet turn, transform).
  RW_STORED_MEMBERS();

  // ---- What this class adds to the peripheral ----
  // Every field back to its default, the cells emptied, the instance
  // forgotten, not prepared.
  int Reset();
  // n, order and borders from NUpLayout (1-up without it, or when the
  // PostScript generator imposes pages itself); returns the borders.
  int32_t ReadNupSettings(GState* settings);
  // The sheet and document media and the document orientation from the
  // settings' PageMedia.
  void ReadSheetMedium(GState* settings);
  // Reads the settings and, for more than one page a sheet, computes the
  // grid and the cells; the filter is active only then.
  void PrepareLayout(GState* settings);

  // ---- Peripheral ----
  GCountedPtr Filter(GCommand* command) override;
  void RebuildCurrentState() override;
  GRealPair GetScale(GState* jobState, GState* pageSettings, int32_t pageNumber, int32_t* code) override;
  // 42 (pages reordered and scaled) when prepared for more than one page a
  // sheet.
  int GetEffectFlags() override { return prepared_ != 0 && n_ != 1 ? 42 : 0; }

  // ---- Layout, for the owner and for tests ----
  int IsPrepared() const { return prepared_; }
  int16_t GetPagesPerSheet() const { return n_; }
  int16_t GetRows() const { return rows_; }
  int16_t GetColumns() const { return columns_; }
  int32_t GetSheetOrientation() const { return sheetOrientation_; }
  GRealPair GetLayoutScale() const { return scale_; }
  const std::vector<NupCell>& GetCells() const { return cells_; }
  const GMedia& GetSheetMedium() const { return sheetMedium_; }

 private:
  void TakeSheetMargins();
  void ComputeLayout();
  void BuildCells();
  void AddCell(int row, int column, int32_t width, int32_t height);
  GJobContext* Renderer() const { return context_; }
  GCountedPtr StartDocument(GCommand* command);
  GCountedPtr StartPage(GCommand* command);
  GCountedPtr EndPage(GCommand* command);
  GCountedPtr CloseSheet(GCommand* command);
  GCountedPtr PassDrawing(GCommand* command);
  // The current page's printable area in the units of the drawing's
  // placement in force.
  GRect PrintableArea() const;
  // The frame of a cell (a border or nothing) is drawn with a drawing state
  // of its own: the state the sheet's drawing set is kept as it passes and
  // goes back after the frame.
  GCommand* BorderCommand(const NupCell& cell) const;
  void NoteDrawingState(GCommand* command);
  GCommand* RestoreDrawingState() const;
  const NupCell& CellFor(int32_t index) const;
  // The copies a page asks for (PageCopies) leave the settings a null
  // command carries on for it (a later page's start, a page's end inside
  // the sheet): the sheet's own page end asks them (SheetCopiesInto), where
  // every later stage looks for a page's copies. Left in a null command,
  // they reached the printer past the copy filter, which makes them itself
  // and sets the page end's back to 1.
  void TakeSheetCopies(GState* settings);
  // The page end's settings (made when it has none) ask the copies noted
  // for the sheet when they ask none of their own; the note is cleared.
  void SheetCopiesInto(GCommand* pageEnd);
  // The current page's turn in its cell, against the sheet's frame.
  int32_t TurnInCell() const;

  int prepared_ = 0;
  int16_t left_ = kDefaultMargin, right_ = kDefaultMargin, top_ = kDefaultMargin, bottom_ = kDefaultMargin;
  int32_t rowGap_ = kDefaultGap;
  int32_t columnGap_ = kDefaultGap;
  int16_t n_ = 1;
  int16_t order_ = 0;
  GRealPair scale_{0.0f, 0.0f};
  int16_t pageCount_ = 0;
  int16_t rows_ = 0;
  int16_t columns_ = 0;
  int32_t sheetOrientation_ = 0;
  int32_t documentOrientation_ = 0;
  int32_t pageOrientation_ = 0;
  int32_t borders_ = 0;
  // The placement of the current page's drawing on its own paper (the
  // transform the page or its drawing last brought, else its imageable
  // origin); the filter transform takes that paper into the cell.
  GTransformAttribute inner_;
  GMedia pageMedium_;
  GMedia sheetMedium_;
  GMedia documentMedium_;
  std::vector<NupCell> cells_;
  // What the drawing of the current sheet last set of the members the
  // frame sets too (held, not copied).
  struct DrawnState {
    GCountedPtr rasterOperation, fillMode, pen, brush, clip;
  };
  DrawnState drawn_;
  // PageCopies taken out of the current sheet's null commands; 0 for none.
  int32_t sheetCopies_ = 0;
  GJobContext* context_ = nullptr;
};

RWCollectable* GNupFilterCreate();
