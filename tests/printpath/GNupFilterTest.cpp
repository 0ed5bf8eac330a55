// The n-up filter: the grid it lays on the sheet, where a page lands in
// its cell, and what it sends on for the commands of a job (one physical
// page a sheet, the sheet's page end alone reaching the printer, an
// incomplete sheet closed at the document's end). The rendered sheets are
// judged by the PCL interpreter in the host's tests.
#include "graphics/GRasterOperationCodes.h"
#include "printpath/filters/GNupFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "model/GAttributeComposite.h"
#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/TransformPlacement.h"

namespace {

// Letter at 600 dpi: 5100 x 6600 pixels, 120 pixels of margin all round.
GMedia* Letter() {
  const GShortPoint size{5100, 6600}, extent{4860, 6360}, origin{120, 120};
  auto* medium = new GMedia("Letter", &size, &extent, &origin, 0, 2, 600, 600, nullptr);
  medium->SetFeatureId(GFeatureIds::kPageMedia);
  return medium;
}

GState* JobSettings(int n, int order, int borders, bool layout = true) {
  const int32_t jobId = GFeatureIds::kJobSettings;
  auto* state = new GState(&jobId);
  if (layout) {
    const int32_t layoutId = GFeatureIds::kNUpLayout;
    auto* composite = new GAttributeComposite(&layoutId);
    const int32_t ids[3] = {GFeatureIds::kNUpChoice, GFeatureIds::kNUpPageOrderChoice, GFeatureIds::kNUpBordersChoice};
    const int values[3] = {n, order, borders};
    for (int i = 0; i < 3; ++i) composite->AddChild(new GValueAttribute(static_cast<int16_t>(values[i]), &ids[i]));
    state->AddChild(composite);
  }
  state->AddChild(Letter());
  const int32_t orientationId = GFeatureIds::kOrientation;
  state->AddChild(new GValueAttribute(0, &orientationId));
  return state;
}

GState* PageSettings() {
  const int32_t pageId = GFeatureIds::kPageState;
  auto* state = new GState(&pageId);
  state->AddChild(Letter());
  const int32_t orientationId = GFeatureIds::kOrientation;
  state->AddChild(new GValueAttribute(0, &orientationId));
  return state;
}

// The classes of what came back: a composite's members in order.
std::vector<RWClassID> Classes(const GCountedPtr& result) {
  std::vector<RWClassID> out;
  MPersistentObject* object = result.Pointee();
  if (object == nullptr) return out;
  if (object->ClassId() != GCommandCompositeClassId) return {object->ClassId()};
  MPersistentIterator* it = object->CreateIterator();
  while (it->Advance()) out.push_back(it->Current()->ClassId());
  delete it;
  return out;
}

// The transform the last member of a composite carries in its settings.
GTransformAttribute* CarriedTransform(const GCountedPtr& result) {
  auto* composite = dynamic_cast<GCommandComposite*>(result.Pointee());
  GCommand* carrier = nullptr;
  if (composite != nullptr) {
    MPersistentIterator* it = composite->CreateIterator();
    while (it->Advance()) carrier = dynamic_cast<GCommand*>(it->Current());
    delete it;
  }
  GState* bundle = carrier != nullptr ? carrier->GetSettings() : nullptr;
  return bundle != nullptr ? dynamic_cast<GTransformAttribute*>(bundle->FindByClass(GTransformAttributeClassId)) : nullptr;
}

TEST(GNupFilterTest, TwoUpTurnsTheLetterSheetAndPutsThePagesSideBySide) {
  GNupFilter filter;
  GCountedPtr settings(JobSettings(2, 0, 0));
  filter.PrepareLayout(static_cast<GState*>(settings.Pointee()));
  EXPECT_EQ(filter.IsActive(), 1);
  EXPECT_EQ(filter.GetSheetOrientation(), 90);
  EXPECT_EQ(filter.GetRows(), 1);
  EXPECT_EQ(filter.GetColumns(), 2);
  EXPECT_FLOAT_EQ(filter.GetLayoutScale().x, 6330.0f / 2 / 5100);
  EXPECT_EQ(filter.GetEffectFlags(), 42);
}

TEST(GNupFilterTest, SquareCountsMakeSquareGridsInEachPageOrder) {
  struct Case {
    int n, order;
    int rows, columns;
    std::vector<std::pair<int, int>> origins;  // of the first cells, in placement order
  } cases[] = {
      // Cells of (5100 - 30 - 240) / 2 - 4 = 2411 by (6600 - 30 - 240) / 2 - 4 = 3161.
      {4, 0, 2, 2, {{122, 122}, {2563, 122}, {122, 3313}, {2563, 3313}}},
      {4, 1, 2, 2, {{122, 122}, {122, 3313}, {2563, 122}, {2563, 3313}}},
      {4, 2, 2, 2, {{2563, 122}, {122, 122}, {2563, 3313}, {122, 3313}}},
      {4, 3, 2, 2, {{2563, 122}, {2563, 3313}, {122, 122}, {122, 3313}}},
      {9, 0, 3, 3, {{122, 122}, {1748, 122}, {3374, 122}, {122, 2248}}},
      // An order the layout does not know is the first.
      {4, 7, 2, 2, {{122, 122}, {2563, 122}, {122, 3313}, {2563, 3313}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "-up, order " + std::to_string(c.order));
    GNupFilter filter;
    GCountedPtr settings(JobSettings(c.n, c.order, 0));
    filter.PrepareLayout(static_cast<GState*>(settings.Pointee()));
    EXPECT_EQ(filter.GetSheetOrientation(), 0);
    EXPECT_EQ(filter.GetRows(), c.rows);
    EXPECT_EQ(filter.GetColumns(), c.columns);
    ASSERT_EQ(filter.GetCells().size(), static_cast<size_t>(c.n));
    for (size_t i = 0; i < c.origins.size(); ++i) {
      EXPECT_EQ(filter.GetCells()[i].origin.x, c.origins[i].first) << i;
      EXPECT_EQ(filter.GetCells()[i].origin.y, c.origins[i].second) << i;
    }
  }
}

TEST(GNupFilterTest, NoLayoutOrNoPagesASheetPrintsOnePageASheet) {
  struct Case {
    const char* name;
    GState* settings;
  } cases[] = {{"no NUpLayout", JobSettings(4, 0, 0, false)}, {"n = 0", JobSettings(0, 0, 0)}, {"n = 1", JobSettings(1, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GCountedPtr held(c.settings);
    GNupFilter filter;
    filter.PrepareLayout(c.settings);
    EXPECT_EQ(filter.IsActive(), 0);
    EXPECT_EQ(filter.GetPagesPerSheet(), 1);
    EXPECT_EQ(filter.GetEffectFlags(), 0);
    int32_t code = 0;
    GCountedPtr page(PageSettings());
    EXPECT_EQ(filter.GetScale(c.settings, static_cast<GState*>(page.Pointee()), 1, &code), GRealPair(1.0f, 1.0f));
  }
}

TEST(GNupFilterTest, APageIsShrunkAndCentredIntoItsCell) {
  // A Letter page into a cell of 2411 x 3161: s = min(2411 / 5100, 3161 /
  // 6600); the page is centred across and its imageable origin scaled.
  NupCell cell;
  cell.origin = GShortPoint{122, 122};
  cell.size = GShortPoint{2411, 3161};
  NupCell page;
  page.origin = GShortPoint{120, 120};
  page.size = GShortPoint{5100, 6600};
  const GTransformAttribute placed = NupCell::PlacePage(cell, page);
  const float s = std::min(2411.0f / 5100.0f, 3161.0f / 6600.0f);
  GRealPair scale;
  GShortPoint offset;
  placed.GetScale(scale);
  placed.GetOffset(offset);
  EXPECT_FLOAT_EQ(scale.x, s);
  EXPECT_EQ(placed.GetRotation(), 0);
  EXPECT_EQ(offset.x, 122 + static_cast<int>((2411 - 5100 * s) * 0.5f + 120 * s));
  EXPECT_EQ(offset.y, 122 + static_cast<int>((3161 - 6600 * s) * 0.5f + 120 * s));
  // A page turned by 180 degrees is placed from the cell's far corner.
  page.secondRotation = 180;
  const GTransformAttribute turned = NupCell::PlacePage(cell, page);
  turned.GetOffset(offset);
  EXPECT_EQ(turned.GetRotation(), 180);
  EXPECT_EQ(offset.x, 122 + 2411 - static_cast<int>((2411 - 5100 * s) * 0.5f + 120 * s));
}

TEST(GNupFilterTest, OnlyTheFirstPageOfASheetStartsAPageAndOnlyItsLastEndsIt) {
  GNupFilter filter;
  filter.RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr,
                                       JobSettings(4, 0, 1)));
  EXPECT_EQ(Classes(filter.Send(static_cast<GCommand*>(start.Pointee()))), std::vector<RWClassID>{GDocumentStartClassId});
  std::vector<std::vector<RWClassID>> starts, ends;
  std::vector<int16_t> offsetsX;
  for (int n = 1; n <= 5; ++n) {
    GCountedPtr pageStart(new GPageStart(PageSettings()));
    GCountedPtr started = filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
    starts.push_back(Classes(started));
    GTransformAttribute* transform = CarriedTransform(started);
    ASSERT_NE(transform, nullptr);
    GShortPoint offset;
    transform->GetOffset(offset);
    offsetsX.push_back(offset.x);
    GCountedPtr pageEnd(new GPageEnd);
    ends.push_back(Classes(filter.Send(static_cast<GCommand*>(pageEnd.Pointee()))));
  }
  const std::vector<RWClassID> real = {GPageStartClassId, GNullCommandClassId};
  const std::vector<RWClassID> inner = {GNullCommandClassId, GNullCommandClassId};
  EXPECT_EQ(starts, (std::vector<std::vector<RWClassID>>{real, inner, inner, inner, real}));
  // With borders each page end draws its cell's frame; within a sheet the
  // drawing state goes back after it.
  const RWClassID frame = GRectangleGraphicClassId;
  const std::vector<RWClassID> open = {frame, GNullCommandClassId, GNullCommandClassId};
  const std::vector<RWClassID> closed = {frame, GPageEndClassId};
  EXPECT_EQ(ends, (std::vector<std::vector<RWClassID>>{open, open, open, closed, open}));
  // Right then down: the second page is in the right column, the fifth
  // back in the first cell of the next sheet.
  EXPECT_GT(offsetsX[1], offsetsX[0]);
  EXPECT_EQ(offsetsX[4], offsetsX[0]);
  // The incomplete second sheet is closed before the document ends.
  GCountedPtr end(new GDocumentEnd);
  EXPECT_EQ(Classes(filter.Send(static_cast<GCommand*>(end.Pointee()))),
            (std::vector<RWClassID>{GPageEndClassId, GDocumentEndClassId}));
}

// The copies a page asks for (PageCopies, in its start and in its end) are
// asked by its sheet's page end, and by no null command that stands in for
// a page start or end inside the sheet: a copy filter after the n-up
// filter sets a page end's copies back to 1 (it makes them itself), and
// copies left in a null command reached the printer all the same. The
// incomplete last sheet's page end, made by the filter, asks them too.
TEST(GNupFilterTest, ASheetsCopiesAreAskedByItsPageEndAloneAndTheLastSheetsToo) {
  const int32_t copiesId = GFeatureIds::kPageCopies;
  auto withCopies = [&](GState* settings) {
    settings->AddChild(new GValueAttribute(3, &copiesId));
    return settings;
  };
  // "end:N" for a page end asking N copies ("end:-" none), "null:N" for a
  // null command that asks copies.
  std::vector<std::string> asked;
  std::function<void(MPersistentObject*)> note = [&](MPersistentObject* object) {
    if (object == nullptr) return;
    if (object->ClassId() == GCommandCompositeClassId) {
      MPersistentIterator* it = object->CreateIterator();
      while (it->Advance()) note(it->Current());
      delete it;
      return;
    }
    auto* command = dynamic_cast<GCommand*>(object);
    int32_t copies = 0;
    const bool has = command != nullptr && command->GetSettings() != nullptr &&
                     GSettingQuery::NumberAt(command->GetSettings(), copiesId, &copies);
    if (object->ClassId() == GPageEndClassId) asked.push_back("end:" + (has ? std::to_string(copies) : "-"));
    if (object->ClassId() == GNullCommandClassId && has) asked.push_back("null:" + std::to_string(copies));
  };
  GNupFilter filter;
  filter.RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr,
                                       JobSettings(2, 0, 0)));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
  for (int n = 1; n <= 3; ++n) {
    GCountedPtr pageStart(new GPageStart(withCopies(PageSettings())));
    note(filter.Send(static_cast<GCommand*>(pageStart.Pointee())).Pointee());
    const int32_t pageId = GFeatureIds::kPageState;
    GCountedPtr pageEnd(new GPageEnd(withCopies(new GState(&pageId))));
    note(filter.Send(static_cast<GCommand*>(pageEnd.Pointee())).Pointee());
  }
  GCountedPtr end(new GDocumentEnd);
  note(filter.Send(static_cast<GCommand*>(end.Pointee())).Pointee());
  EXPECT_EQ(asked, (std::vector<std::string>{"end:3", "end:3"}));
}

// Letterhead in duplex turns every page by half a turn; the sheet that
// starts with such a page turns half a turn as a whole (a quarter-turned
// 2-up sheet from 90 to 270, an upright 4-up sheet from 0 to 180). The
// pages stand upright in it, each where an upright page of an upright sheet
// stands, and the sheet binds on the edge it would unturned.
TEST(GNupFilterTest, PagesTurnedHalfATurnStandUprightOnTheirSheetTurnedHalfATurn) {
  struct Case {
    int n;
    int32_t sheet;   // the sheet's orientation, unturned
    int32_t duplex;  // asked of the sheet, for pages asking long edge (2)
  } cases[] = {{2, 90, 1}, {4, 0, 2}};
  const int32_t orientationId = GFeatureIds::kOrientation, duplexId = GFeatureIds::kDuplex;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // The first two pages of a sheet, upright or turned: their placements,
    // and the orientation and duplex the sheet asks.
    struct Sheet {
      std::vector<GTransformAttribute> placed;
      int32_t orientation = -1, duplex = -1;
    };
    auto print = [&](int16_t turn) {
      Sheet sheet;
      GNupFilter filter;
      filter.RebuildCurrentState();
      GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr,
                                           JobSettings(c.n, 0, 0)));
      filter.Send(static_cast<GCommand*>(start.Pointee()));
      for (int page = 0; page < 2; ++page) {
        GState* settings = PageSettings();
        delete settings->RemoveChildById(GFeatureIds::kOrientation);
        settings->AddChild(new GValueAttribute(turn, &orientationId));
        settings->AddChild(new GValueAttribute(2, &duplexId));
        GCountedPtr pageStart(new GPageStart(settings));
        GCountedPtr started = filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
        if (GTransformAttribute* placed = CarriedTransform(started)) sheet.placed.push_back(*placed);
        if (page == 0) {
          sheet.orientation = GSettingQuery::NumberOr(settings, GFeatureIds::kOrientation, -1);
          sheet.duplex = GSettingQuery::NumberOr(settings, GFeatureIds::kDuplex, -1);
        }
        GCountedPtr pageEnd(new GPageEnd);
        filter.Send(static_cast<GCommand*>(pageEnd.Pointee()));
      }
      return sheet;
    };
    const Sheet upright = print(0), turned = print(180);
    ASSERT_EQ(upright.placed.size(), 2u);
    ASSERT_EQ(turned.placed.size(), 2u);
    EXPECT_EQ(upright.orientation, c.sheet);
    EXPECT_EQ(turned.orientation, c.sheet + 180);
    EXPECT_EQ(turned.duplex, c.duplex);
    EXPECT_EQ(upright.duplex, c.duplex);
    for (size_t i = 0; i < turned.placed.size(); ++i)
      EXPECT_TRUE(turned.placed[i].Matches(&upright.placed[i])) << "page " << i + 1 << " turned "
                                                                  << turned.placed[i].GetRotation();
  }
}

// The frame of a cell is drawn with the pattern alone (raster operation
// 240), no brush and a pen of its own. The next page of the sheet draws in
// the state its own drawing left, not in the frame's: the raster operation
// it set, or the printer's own of a page start (252), and its pen.
TEST(GNupFilterTest, TheNextPageOfASheetDrawsInItsOwnStateNotInTheFrames) {
  struct Case {
    const char* name;
    int borders;
    int drawnOperation;  // -1: the page sets none
    uint16_t restored;
  } cases[] = {{"no raster operation drawn", 0, -1, GRasterOperationCodes::kSourceOrPattern},
               {"the page's own", 1, GRasterOperationCodes::kSourceCopy, GRasterOperationCodes::kSourceCopy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GNupFilter filter;
    filter.RebuildCurrentState();
    GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr,
                                         JobSettings(2, 0, c.borders)));
    filter.Send(static_cast<GCommand*>(start.Pointee()));
    GCountedPtr pageStart(new GPageStart(PageSettings()));
    filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
    auto* bundle = new GGraphicBundle;
    if (c.drawnOperation >= 0)
      bundle->SetRasterOperation(new GRasterOperation(static_cast<uint16_t>(c.drawnOperation), kRopTernary, nullptr));
    bundle->SetPen(new GPen(7, new GColorPaint(new GRGBColor(0, 0, 0, 255)), nullptr));
    GCountedPtr drawing(new GRectangleGraphic(GRect(0, 0, 100, 100), bundle, nullptr));
    filter.Send(static_cast<GCommand*>(drawing.Pointee()));
    GCountedPtr pageEnd(new GPageEnd);
    GCountedPtr ended = filter.Send(static_cast<GCommand*>(pageEnd.Pointee()));
    auto* composite = dynamic_cast<GCommandComposite*>(ended.Pointee());
    ASSERT_NE(composite, nullptr);
    std::vector<GCommand*> members;
    MPersistentIterator* it = composite->CreateIterator();
    while (it->Advance()) members.push_back(dynamic_cast<GCommand*>(it->Current()));
    delete it;
    ASSERT_EQ(members.size(), 3u);
    auto* frameState = dynamic_cast<GGraphicBundle*>(members[0]->GetSettings());
    ASSERT_NE(frameState, nullptr);
    auto* frameOperation = dynamic_cast<GRasterOperation*>(frameState->GetRasterOperation());
    ASSERT_NE(frameOperation, nullptr);
    EXPECT_EQ(frameOperation->GetCode(), GRasterOperationCodes::kPatternCopy);
    auto* restored = dynamic_cast<GGraphicBundle*>(members[1]->GetSettings());
    ASSERT_NE(restored, nullptr) << "the state goes back after the frame";
    auto* operation = dynamic_cast<GRasterOperation*>(restored->GetRasterOperation());
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetCode(), c.restored);
    EXPECT_EQ(operation->GetKind(), kRopTernary);
    auto* pen = dynamic_cast<GPen*>(restored->GetPen());
    ASSERT_NE(pen, nullptr) << "the page's pen, not the frame's";
    EXPECT_EQ(pen->GetWidth(), 7);
  }
}

TEST(GNupFilterTest, ADrawingIsClippedToItsOwnPageAndCarriesThePlacement) {
  GNupFilter filter;
  filter.RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, JobSettings(4, 0, 0)));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
  GCountedPtr pageStart(new GPageStart(PageSettings()));
  filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
  auto* bundle = new GGraphicBundle;
  bundle->SetClip(new GClipToPage(nullptr));
  bundle->AddChild(new GTransformAttribute(0, GShortPoint{100, 40}, GRealPair(1.0f, 1.0f)));
  auto* drawing = new GNullCommand;
  drawing->SetSettings(bundle);
  GCountedPtr held(drawing);
  GCountedPtr result = filter.Send(drawing);
  GState* settings = drawing->GetSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->FindByClass(GClipToPageClassId), nullptr);
  auto* clip = dynamic_cast<GClipToSingleRectangle*>(settings->FindByClass(GClipToSingleRectangleClassId));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->FeatureId(), 177);
  auto* transform = dynamic_cast<GTransformAttribute*>(settings->FindByClass(GTransformAttributeClassId));
  ASSERT_NE(transform, nullptr);
  GRealPair scale;
  transform->GetScale(scale);
  EXPECT_LT(scale.x, 0.5f);
}

using qvtest::PlaceByTransform;

// A 4-up job whose first page brings its own placement (none for nullptr):
// what the page start and a drawing that brings the same placement again
// come out with.
struct PlacedPage {
  GCountedPtr filterHolder{new GNupFilter};
  GTransformAttribute started;  // the placement the page start installs
  GCountedPtr drawing;          // the drawing after the filter
};

PlacedPage PlaceFirstPage(const GTransformAttribute* own, GAttribute* clip = nullptr) {
  PlacedPage placed;
  auto* filter = static_cast<GNupFilter*>(placed.filterHolder.Pointee());
  filter->RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, JobSettings(4, 0, 0)));
  filter->Send(static_cast<GCommand*>(start.Pointee()));
  GState* page = PageSettings();
  if (own != nullptr) page->AddChild(new GTransformAttribute(*own));
  GCountedPtr pageStart(new GPageStart(page));
  GCountedPtr started = filter->Send(static_cast<GCommand*>(pageStart.Pointee()));
  if (GTransformAttribute* carried = CarriedTransform(started)) placed.started = *carried;
  auto* bundle = new GGraphicBundle;
  if (own != nullptr) bundle->AddChild(new GTransformAttribute(*own));
  bundle->SetClip(clip != nullptr ? clip : new GClipToPage(nullptr));
  auto* drawing = new GNullCommand;
  drawing->SetSettings(bundle);
  placed.drawing = GCountedPtr(drawing);
  filter->Send(drawing);
  return placed;
}

GTransformAttribute* TransformIn(const GCountedPtr& command) {
  GState* settings = static_cast<GCommand*>(command.Pointee())->GetSettings();
  return settings != nullptr ? dynamic_cast<GTransformAttribute*>(settings->FindByClass(GTransformAttributeClassId))
                             : nullptr;
}

// The placements earlier filters give a page (its own scale about its
// imageable origin, another paper's fit, a cell of an n-up sheet turned a
// quarter as a booklet's pages are): in its cell every point of the drawing
// lands where a page without a placement puts the point of its paper that
// the page's placement puts it on, and a drawing that brings the placement
// again lands there too.
TEST(GNupFilterTest, APageWithAPlacementOfItsOwnLandsInItsCellWhereThePlacementPutsIt) {
  const GTransformAttribute placements[] = {
      GTransformAttribute(0, GShortPoint{120, 120}, GRealPair(0.5f, 0.5f)),
      GTransformAttribute(0, GShortPoint{120, 120}, GRealPair(1.5f, 1.5f)),
      GTransformAttribute(0, GShortPoint{300, 900}, GRealPair(0.79f, 0.79f)),
      GTransformAttribute(90, GShortPoint{2656, 6330}, GRealPair(0.4668f, 0.4668f)),
      GTransformAttribute(270, GShortPoint{4980, 120}, GRealPair(0.62f, 0.62f)),
  };
  const PlacedPage plain = PlaceFirstPage(nullptr);
  const double points[][2] = {{0, 0}, {4860, 0}, {0, 6360}, {1234, 567}, {4860, 6360}};
  for (const GTransformAttribute& own : placements) {
    const PlacedPage placed = PlaceFirstPage(&own);
    ASSERT_NE(TransformIn(placed.drawing), nullptr);
    for (const auto& p : points) {
      // The point on the page's paper, then where a plain page puts it.
      double px = 0, py = 0, ex = 0, ey = 0;
      PlaceByTransform(own, p[0], p[1], &px, &py);
      PlaceByTransform(plain.started, px - 120, py - 120, &ex, &ey);
      double x = 0, y = 0;
      PlaceByTransform(placed.started, p[0], p[1], &x, &y);
      EXPECT_NEAR(x, ex, 2.0) << own.GetRotation() << " (" << p[0] << ", " << p[1] << ")";
      EXPECT_NEAR(y, ey, 2.0) << own.GetRotation() << " (" << p[0] << ", " << p[1] << ")";
      PlaceByTransform(*TransformIn(placed.drawing), p[0], p[1], &x, &y);
      EXPECT_NEAR(x, ex, 2.0) << own.GetRotation() << " (" << p[0] << ", " << p[1] << ")";
      EXPECT_NEAR(y, ey, 2.0) << own.GetRotation() << " (" << p[0] << ", " << p[1] << ")";
    }
  }
}

// A page's drawing is clipped to the page's printable area on its paper in
// the units of the drawing's placement: a page scaled past its size is cut
// where its paper's printable area ends, in its cell, and a box of its own
// that reaches past it is cut there too; a box within it stays.
TEST(GNupFilterTest, APlacedPageIsClippedToItsPrintableAreaInItsCell) {
  const GTransformAttribute grown(0, GShortPoint{120, 120}, GRealPair(1.5f, 1.5f));
  const GTransformAttribute shrunk(0, GShortPoint{120, 120}, GRealPair(0.5f, 0.5f));
  const GTransformAttribute turned(90, GShortPoint{2656, 6330}, GRealPair(0.4668f, 0.4668f));
  // A longer page centred on the paper without scaling (fit to another
  // paper): its drawing starts 576 pixels above the paper's top edge.
  const GTransformAttribute centred(0, GShortPoint{50, -456}, GRealPair(1.0f, 1.0f));
  const int32_t clipId = 177;
  struct Case {
    const char* name;
    const GTransformAttribute* own;
    GRect box;  // the page's own box; empty for a clip to the page
    GRect expected;
  } cases[] = {
      {"plain page", nullptr, GRect(), GRect(0, 0, 4860, 6360)},
      {"grown to 150 %", &grown, GRect(), GRect(0, 0, 3240, 4240)},
      {"shrunk to 50 %", &shrunk, GRect(), GRect(0, 0, 9720, 12720)},
      {"box past the grown page", &grown, GRect(100, 200, 5000, 4000), GRect(100, 200, 3240, 4000)},
      {"box within the grown page", &grown, GRect(100, 200, 3000, 4000), GRect(100, 200, 3000, 4000)},
      // A page turned into a 2-up cell: the paper's printable area (120 to
      // 4980 across, 120 to 6480 down) turned back a quarter and unscaled.
      {"turned cell", &turned, GRect(), GRect(-321, -5433, 13303, 4979)},
      // What lies above the paper's printable area (a page mark at the top
      // of the longer page) is cut, as it is when the page prints alone.
      {"centred from a longer paper", &centred, GRect(), GRect(70, 576, 4930, 6936)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GAttribute* clip = c.box.IsEmpty() ? nullptr : new GClipToSingleRectangle(c.box, kClipInside, kClipWinding, &clipId);
    const PlacedPage placed = PlaceFirstPage(c.own, clip);
    GState* settings = static_cast<GCommand*>(placed.drawing.Pointee())->GetSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->FindByClass(GClipToPageClassId), nullptr);
    auto* cut = dynamic_cast<GClipToSingleRectangle*>(settings->FindByClass(GClipToSingleRectangleClassId));
    ASSERT_NE(cut, nullptr);
    const GRect r = cut->GetRectangle();
    EXPECT_TRUE(r.Equals(c.expected)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    // The clip's corners are the printable area's on the paper.
    if (c.box.IsEmpty()) {
      const GTransformAttribute onPaper = c.own != nullptr ? *c.own : GTransformAttribute(0, GShortPoint{120, 120}, GRealPair(1.0f, 1.0f));
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      PlaceByTransform(onPaper, r.left, r.top, &x0, &y0);
      PlaceByTransform(onPaper, r.right, r.bottom, &x1, &y1);
      EXPECT_NEAR(std::min(x0, x1), 120, 1.0);
      EXPECT_NEAR(std::max(x0, x1), 4980, 1.0);
      EXPECT_NEAR(std::min(y0, y1), 120, 1.0);
      EXPECT_NEAR(std::max(y0, y1), 6480, 1.0);
    }
  }
}

TEST(GNupFilterTest, TheStoredFormKeepsTheSettingsAndDropsTheJobsLayout) {
  GNupFilter filter;
  GCountedPtr settings(JobSettings(4, 1, 1));
  filter.PrepareLayout(static_cast<GState*>(settings.Pointee()));
  qvtest::ExpectStoredByteCountIsWritten(filter);
  qvtest::ModelRead restored =
      qvtest::RestoreFromForm(qvtest::SaveInForm(&filter, qvtest::ModelForm::kNativeBinary), qvtest::ModelForm::kNativeBinary);
  GCountedPtr copy(restored.object);
  EXPECT_FALSE(restored.failed);
  auto* read = dynamic_cast<GNupFilter*>(copy.Pointee());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetPagesPerSheet(), 4);
  EXPECT_EQ(read->GetRows(), 0);
  EXPECT_EQ(read->GetLayoutScale(), GRealPair(0.0f, 0.0f));
  EXPECT_EQ(read->GetSheetMedium().GetSize()->x, 5100);
}

}  // namespace
