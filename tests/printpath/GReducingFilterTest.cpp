// The rectangle reducing filter: runs of filled rectangles come out as
// rectangles that do not overlap, with the visible result of the run.
#include "printpath/filters/GReducingFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GCommandComposite.h"
#include "model/GGraphicBundle.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"

namespace {

// Ternary codes whose binary raster codes are copy (13) and exclusive or (7).
constexpr uint16_t kCopyCode = 0x00F0;
constexpr uint16_t kXorCode = 0x005A;

// One rectangle of a run as the filter sees it. Grey and code default to a black copy, so a case
// only spells out what differs: {0, 0, 100, 100} is a black copy and {.., 80, kXorCode} is a grey
// exclusive or.
struct ReducingRect {
  int16_t left, top, right, bottom;
  uint8_t gray = 0;
  uint16_t code = kCopyCode;
};

// Builds a bundle the filter can resolve: no pen, a solid grey brush with equal channels and alpha
// 0, and a ternary raster operation. The unresolvable cases start from this bundle and change one
// part.
GGraphicBundle* ReducingBundle(uint8_t gray, uint16_t code) {
  auto* bundle = new GGraphicBundle;
  bundle->SetPen(new GNoPen(nullptr));
  bundle->SetBrush(new GBrush(new GColorPaint(new GRGBColor(gray, gray, gray, 0)), nullptr));
  bundle->SetRasterOperation(new GRasterOperation(code, kRopTernary, nullptr));
  return bundle;
}

// A bundle passed in is used in place of one built from the rectangle's grey and code, so those
// two fields are then ignored.
GRectangleGraphic* Rectangle(const ReducingRect& r, GGraphicBundle* bundle = nullptr) {
  return new GRectangleGraphic(GRect(r.left, r.top, r.right, r.bottom),
                               bundle != nullptr ? bundle : ReducingBundle(r.gray, r.code), nullptr);
}

// "l,t,r,b gray code" of a rectangle command.
std::string Describe(MPersistentObject* object) {
  // Commands that are not rectangles, such as the page end, are named only by class id, so a
  // caller can match "class N".
  auto* rectangle = dynamic_cast<GRectangleGraphic*>(object);
  if (rectangle == nullptr) return "class " + std::to_string(object->ClassId());
  auto* bundle = dynamic_cast<GGraphicBundle*>(rectangle->GetSettings());
  const GRect r = rectangle->GetBounds();
  std::string out = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom);
  // A missing brush or paint leaves the default RGB value. Only red is printed because every
  // bundle built here has equal channels.
  auto* brush = bundle != nullptr ? dynamic_cast<GBrush*>(bundle->GetBrush()) : nullptr;
  auto* paint = brush != nullptr ? dynamic_cast<GColorPaint*>(brush->GetPaint()) : nullptr;
  GRGBColor rgb;
  if (paint != nullptr && paint->GetColor() != nullptr) paint->GetColor()->GetRGBColor(&rgb);
  out += " " + std::to_string(rgb.GetRed());
  // Without a raster operation nothing follows the grey. Any code other than the two named ones is
  // printed as its number.
  if (auto* op = bundle != nullptr ? dynamic_cast<GRasterOperation*>(bundle->GetRasterOperation()) : nullptr)
    out += op->GetCode() == kXorCode ? " xor" : op->GetCode() == kCopyCode ? " copy" : " " + std::to_string(op->GetCode());
  return out;
}

class GReducingFilterTest : public ::testing::Test {
 protected:
  // Each test's filter first sees a document start, so every later command falls inside a
  // document. Its result is dropped.
  void SetUp() override {
    GCountedPtr held(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, nullptr));
    filter_.Send(static_cast<GCommand*>(held.Pointee()));
  }
  // What comes back for each command sent: "-" when the filter kept it,
  // else the members of what came back.
  std::vector<std::string> Send(GCommand* command) {
    // Holds the command counted for the whole call, because the filter may hand back this same
    // object or a composite built around it.
    GCountedPtr held(command);
    const GCountedPtr result = filter_.Send(command);
    MPersistentObject* object = result.Pointee();
    // A no-command result means the filter kept the command to resolve later.
    if (object != nullptr && object->ClassId() == GNoCommandClassId) return {"-"};
    std::vector<std::string> out;
    // A composite is reported member by member in its own order. The iterator is created here and
    // deleted here.
    if (auto* composite = dynamic_cast<GCommandComposite*>(object)) {
      MPersistentIterator* it = composite->CreateIterator();
      while (it->Advance()) out.push_back(Describe(it->Current()));
      delete it;
    } else if (object != nullptr) {
      // The "same " prefix marks a command the filter passed through untouched. The unresolvable
      // cases rely on it to show nothing was left behind.
      out.push_back(object == command ? "same " + Describe(object) : Describe(object));
    }
    return out;
  }
  // The run, then a page end that ends it: everything that came back in
  // order (a rectangle the filter kept brings nothing).
  std::vector<std::string> Run(std::initializer_list<ReducingRect> run) {
    std::vector<std::string> out;
    for (const ReducingRect& r : run) {
      // Kept rectangles yield "-" and add nothing, so `out` gathers only what the filter let go of
      // before the page end.
      const std::vector<std::string> got = Send(Rectangle(r));
      if (got != std::vector<std::string>{"-"}) out.insert(out.end(), got.begin(), got.end());
    }
    // The page end closes the run. What comes back holds the rest of the run and then the page end
    // itself.
    const std::vector<std::string> end = Send(new GPageEnd);
    out.insert(out.end(), end.begin(), end.end());
    return out;
  }

  GReducingFilter filter_;
};

TEST_F(GReducingFilterTest, OverlapsAreResolvedByTheRasterOperation) {
  struct Case {
    const char* name;
    std::initializer_list<ReducingRect> run;
    std::vector<std::string> out;
  } cases[] = {
      {"an equal copy replaces the first", {{0, 0, 100, 100}, {0, 0, 100, 100, 80}}, {"0,0,100,100 80 copy"}},
      {"a copy over half cuts the earlier one",
       {{0, 0, 100, 100}, {50, 0, 150, 100, 80}},
       {"0,0,50,100 0 copy", "50,0,150,100 80 copy"}},
      {"a copy within an earlier one splits it around",
       {{0, 0, 300, 300}, {100, 100, 200, 200, 80}},
       {"0,100,100,300 0 copy", "100,100,200,200 80 copy", "200,100,300,300 0 copy", "0,0,300,100 0 copy",
        "100,200,200,300 0 copy"}},
      {"two equal exclusive-or cancel", {{0, 0, 100, 100, 80, kXorCode}, {0, 0, 100, 100, 80, kXorCode}}, {}},
      {"exclusive-or over black becomes a copy where they overlap",
       {{0, 0, 100, 100}, {50, 50, 150, 150, 80, kXorCode}},
       {"0,50,50,100 0 copy", "50,50,100,100 80 copy", "0,0,100,50 0 copy", "100,50,150,150 80 xor",
        "50,100,100,150 80 xor"}},
      // The run goes down at once, the new rectangle last.
      {"exclusive-or over grey does not merge",
       {{0, 0, 100, 100, 40}, {50, 50, 150, 150, 80, kXorCode}},
       {"0,0,100,100 40 copy", "50,50,150,150 80 xor"}},
      {"touching and one-pixel overlaps stay apart",
       {{0, 0, 100, 100}, {100, 0, 200, 100, 80}, {199, 0, 300, 100, 40}},
       {"0,0,100,100 0 copy", "100,0,200,100 80 copy", "199,0,300,100 40 copy"}},
  };
  // Every case reuses `filter_`, so the zero count at the end of each case also shows the page end
  // emptied the list before the next case begins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> out = Run(c.run);
    // The page end comes last: behind what was left of the run, or alone.
    ASSERT_FALSE(out.empty());
    const std::string end = out.back();
    out.pop_back();
    // The page end may come back as "class N" or as "same class N" when nothing was left to flush.
    // Cutting at "class" accepts both forms.
    EXPECT_EQ(end.substr(end.find("class")), "class " + std::to_string(GPageEndClassId));
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(filter_.GetRectangleCount(), 0u);
  }
}

// Each case builds a bundle the filter cannot resolve, changing one thing in an otherwise
// resolvable bundle.
TEST_F(GReducingFilterTest, RectanglesThatCannotBeResolvedEndTheRunAndPassUnchanged) {
  struct Case {
    const char* name;
    GGraphicBundle* (*bundle)();
  } cases[] = {
      {"outlined", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         b->SetPen(new GPen(3, new GColorPaint(new GRGBColor(0, 0, 0, 0)), nullptr));
         return b;
       }},
      {"clipped to a path", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         b->SetClip(new GClipToPath(new GPathGraphic, kClipInside, kClipWinding, nullptr));
         return b;
       }},
      {"clipped to the outside of a rectangle", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         b->SetClip(new GClipToSingleRectangle(GRect(20, 20, 60, 60), kClipOutside, kClipWinding, nullptr));
         return b;
       }},
      {"lying outside its clip", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         b->SetClip(new GClipToSingleRectangle(GRect(500, 500, 600, 600), kClipInside, kClipWinding, nullptr));
         return b;
       }},
      {"without a raster operation", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         // Detaching and deleting the raster operation leaves a bundle with none at all.
         delete b->DetachRasterOperation();
         return b;
       }},
      {"placed by a transform", [] {
         GGraphicBundle* b = ReducingBundle(0, kCopyCode);
         b->AddChild(new GTransformAttribute());
         return b;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ordinary black copy starts the run and is kept.
    EXPECT_EQ(Send(Rectangle({0, 0, 100, 100})), std::vector<std::string>{"-"});
    GRectangleGraphic* odd = Rectangle({10, 10, 50, 50}, c.bundle());
    const std::vector<std::string> out = Send(odd);
    // The run first, then the rectangle with its whole bundle.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "0,0,100,100 0 copy");
    // Only the bounds are checked, because the rest of the description depends on the changed
    // bundle.
    EXPECT_EQ(out[1].substr(0, 11), "10,10,50,50");
    // Nothing left behind: the next command passes alone.
    EXPECT_EQ(Send(new GPageEnd)[0], "same class " + std::to_string(GPageEndClassId));
  }
}

TEST_F(GReducingFilterTest, AnInsideClipCutsTheRectangleAndTravelsWithIt) {
  GGraphicBundle* bundle = ReducingBundle(0, kCopyCode);
  // An inside clip of 50,50,300,300 over the rectangle 0,0,100,100 leaves only their intersection,
  // 50,50,100,100.
  bundle->SetClip(new GClipToSingleRectangle(GRect(50, 50, 300, 300), kClipInside, kClipWinding, nullptr));
  EXPECT_EQ(Send(Rectangle({0, 0, 100, 100}, bundle)), std::vector<std::string>{"-"});
  // Sent directly rather than through Send, so the returned composite can be searched for its
  // rectangle.
  GCountedPtr end(new GPageEnd);
  const GCountedPtr result = filter_.Send(static_cast<GCommand*>(end.Pointee()));
  auto* composite = dynamic_cast<GCommandComposite*>(result.Pointee());
  ASSERT_NE(composite, nullptr);
  auto* rectangle = dynamic_cast<GRectangleGraphic*>(composite->FindByClass(GRectangleGraphicClassId));
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(Describe(rectangle), "50,50,100,100 0 copy");
  auto* rebuilt = dynamic_cast<GGraphicBundle*>(rectangle->GetSettings());
  auto* clip = dynamic_cast<GClipToSingleRectangle*>(rebuilt->GetClip());
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->GetRectangle().Equals(GRect(50, 50, 300, 300)));
  EXPECT_EQ(clip->GetClipRegion(), kClipInside);
  // The rebuilt bundle carries a pen object, in addition to the clip it kept.
  EXPECT_NE(rebuilt->GetPen(), nullptr);
}

TEST_F(GReducingFilterTest, AFullListFlushesAndACopyStartsEmpty) {
  // A thousand apart, then one more: the list goes down in front of it.
  for (int16_t i = 0; i < GReducingFilter::kMostEntries; ++i) {
    // i runs through a 100 by 10 grid with a 10-unit pitch, for example i = 123 gives x = 230 and
    // y = 10. Each rectangle is 5 wide, so no two of them touch or overlap.
    const auto x = static_cast<int16_t>((i % 100) * 10), y = static_cast<int16_t>((i / 100) * 10);
    ASSERT_EQ(Send(Rectangle({x, y, static_cast<int16_t>(x + 5), static_cast<int16_t>(y + 5)})),
              std::vector<std::string>{"-"});
  }
  // All of them are held at once, so the list reaches 1000 entries with nothing flushed yet.
  EXPECT_EQ(filter_.GetRectangleCount(), 1000u);
  // The clone starts with an empty list yet still Matches the full original, so the held
  // rectangles do not count toward Matches.
  std::unique_ptr<GReducingFilter> copy(filter_.Clone());
  EXPECT_EQ(copy->GetRectangleCount(), 0u);
  EXPECT_TRUE(copy->Matches(&filter_));
  // The list is full, so the 1000 held rectangles come back in front of the new one, and the new
  // one comes back too rather than being kept. The count then returns to 0.
  const std::vector<std::string> out = Send(Rectangle({2000, 2000, 2100, 2100}));
  ASSERT_EQ(out.size(), 1001u);
  EXPECT_EQ(out.back(), "2000,2000,2100,2100 0 copy");
  EXPECT_EQ(filter_.GetRectangleCount(), 0u);
}

}  // namespace
