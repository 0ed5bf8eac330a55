// Shape graphics and the path: construction from borrowed and owned point
// lists, polygon closing, the poly-Bezier start point, bounds, matching,
// and the path's one drawing call and bounds over its pieces.
#include "graphics/GShapeGraphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/GPathGraphic.h"
#include "model/GCountedPtr.h"
#include "model/GGraphicBundle.h"
#include "model/MPersistentIterator.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

using Points = std::vector<GShortPoint>;

// Copies each point by value, from index 0 up to GetPointCount, so the comparisons look only at
// coordinates and not at where the shape keeps its storage.
Points ListOf(const GShapeGraphic& shape) {
  Points points;
  for (uint32_t i = 0; i < shape.GetPointCount(); ++i) points.push_back(*shape.GetPoint(i));
  return points;
}

// Wraps GRect::Equals so that rectangle checks read as a plain boolean in EXPECT_TRUE.
bool SameRect(const GRect& a, const GRect& b) { return a.Equals(b); }

TEST(GShapeGraphicTest, APolygonIsClosedByItsFirstPointAgainAtTheEnd) {
  // Each case gives the input points, the points the polygon should hold, and whether its list
  // should still borrow the caller's array. An open triangle gets (0, 0) appended and a list of
  // its own, while an already closed, single-point or empty list is kept as given and borrowed.
  struct Case {
    Points given;
    Points expected;
    bool stillBorrowed;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true},
      {{{4, 4}}, {{4, 4}}, true},
      {{}, {}, true},
  };
  for (Case& c : cases) {
    // The list always borrows c.given's storage, so any ownership the polygon reports comes from
    // its own copying.
    GPointList list(c.given.data(), static_cast<uint32_t>(c.given.size()), false);
    GPolygonGraphic polygon(list, nullptr, nullptr);
    EXPECT_EQ(ListOf(polygon), c.expected);
    EXPECT_EQ(polygon.GetPointList().Owns() != 0, !c.stillBorrowed);
  }
}

TEST(GShapeGraphicTest, AnOwningListIsCopiedAndABorrowingOneBorrowed) {
  // The owning list takes this array. The polygon built from it must hold a separate copy, so its
  // first point's address differs from owned.
  auto* owned = new GShortPoint[2]{{1, 1}, {1, 1}};
  GPointList owning(owned, 2, true);
  GPolygonGraphic fromOwned(owning, nullptr, nullptr);
  EXPECT_EQ(fromOwned.GetPointList().Owns(), 1);
  EXPECT_NE(fromOwned.GetPoint(0), owned);

  Points borrowed{{1, 1}, {1, 1}};
  GPointList borrowing(borrowed.data(), 2, false);
  GPolygonGraphic fromBorrowed(borrowing, nullptr, nullptr);
  EXPECT_EQ(fromBorrowed.GetPoint(0), borrowed.data());
  // A copy of an owning shape owns its own copy; of a borrowing one borrows.
  GPolygonGraphic ownedCopy(fromOwned);
  EXPECT_EQ(ownedCopy.GetPointList().Owns(), 1);
  EXPECT_NE(ownedCopy.GetPoint(0), fromOwned.GetPoint(0));
  GPolygonGraphic borrowedCopy(fromBorrowed);
  EXPECT_EQ(borrowedCopy.GetPoint(0), borrowed.data());
}

TEST(GShapeGraphicTest, APolyBezierTakesItsFirstPointAsStart) {
  // Of seven points, the first becomes the start and six remain. At three points per Bezier
  // segment that makes two segments.
  Points seven{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
  GPointList list(seven.data(), 7, false);
  GPolyBezierGraphic bezier(list, nullptr, nullptr);
  EXPECT_EQ(bezier.GetStartPoint(), GShortPoint(1, 1));
  EXPECT_EQ(bezier.GetPointCount(), 6u);
  EXPECT_EQ(bezier.GetBezierCount(), 2u);
  EXPECT_EQ(*bezier.GetPoint(0), GShortPoint(2, 2));
  // Pinned: the copy starts at the second point; the creator's array is untouched.
  bezier.PinResources();
  EXPECT_EQ(*bezier.GetPoint(0), GShortPoint(2, 2));
  // The values stay the same, but after pinning the first point no longer lies inside the caller's
  // vector.
  EXPECT_NE(bezier.GetPoint(0), seven.data() + 1);

  Points one{{9, 9}};
  GPointList single(one.data(), 1, false);
  // A single point is used up as the start, leaving no points and no segments.
  GPolyBezierGraphic short1(single, nullptr, nullptr);
  EXPECT_EQ(short1.GetStartPoint(), GShortPoint(9, 9));
  EXPECT_EQ(short1.GetPointCount(), 0u);
  EXPECT_EQ(short1.GetBezierCount(), 0u);

  // An owned list stepped past its first point is still freed whole, and
  // copies keep the polygon mode.
  auto* owned = new GShortPoint[4]{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  GPointList owning(owned, 4, true);
  GPolyBezierGraphic fromOwned(owning, nullptr, nullptr);
  fromOwned.SetPolygonMode(1);
  GPolyBezierGraphic copy(fromOwned);
  EXPECT_EQ(copy.GetPolygonMode(), 1);
  // The copy lists only the three points after the owned array's start point (0, 0).
  EXPECT_EQ(ListOf(copy), (Points{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_TRUE(copy.Matches(&fromOwned));
  copy.SetPolygonMode(0);
  EXPECT_TRUE(copy.Matches(&fromOwned)) << "the polygon mode takes no part";
}

TEST(GShapeGraphicTest, BoundsAreGivenOrTheBoxOfStartAndPoints) {
  // A rectangle's bounds are the rect it was given. Its copy reports BoundsValid 0, yet GetBounds
  // still yields the same rect.
  GRectangleGraphic rectangle(GRect(10, 20, 110, 220), nullptr, nullptr);
  EXPECT_TRUE(SameRect(rectangle.GetBounds(), GRect(10, 20, 110, 220)));
  GRectangleGraphic rectangleCopy(rectangle);
  EXPECT_EQ(rectangleCopy.BoundsValid(), 0);
  EXPECT_TRUE(SameRect(rectangleCopy.GetBounds(), GRect(10, 20, 110, 220)));

  // The start point (0, 0) of a polygon seeds the box.
  Points three{{5, 5}, {8, 9}, {6, 7}};
  GPointList list(three.data(), 3, false);
  GPolygonGraphic polygon(list, nullptr, nullptr);
  // The box grows from the start (0, 0) over (5, 5), (8, 9) and (6, 7), giving a low corner of (0,
  // 0) and a high corner of (8, 9).
  EXPECT_TRUE(SameRect(polygon.GetBounds(), GRect(0, 0, 8, 9)));

  Points one{{5, 5}};
  GPointList single(one.data(), 1, false);
  GPolygonGraphic lone(single, nullptr, nullptr);
  // A lone point gives the empty GRect even though the bounds are marked valid.
  EXPECT_TRUE(SameRect(lone.GetBounds(), GRect()));
  EXPECT_EQ(lone.BoundsValid(), 1);

  Points negative{{-100, 50}, {30, -40}, {10, 10}, {11, 11}};
  GPointList curve(negative.data(), 4, false);
  GPolyBezierGraphic bezier(curve, nullptr, nullptr);
  // With the start (-100, 50) and the points (30, -40), (10, 10) and (11, 11), x runs from -100 to
  // 30 and y from -40 to 50.
  EXPECT_TRUE(SameRect(bezier.GetBounds(), GRect(-100, -40, 30, 50)));
}

TEST(GShapeGraphicTest, MatchingComparesClassAndEveryGeometricField) {
  Points a{{1, 1}, {2, 3}, {1, 1}};
  Points b{{1, 1}, {2, 4}, {1, 1}};
  GPointList la(a.data(), 3, false), lb(b.data(), 3, false);
  // pa and pa2 share one list. pb differs only in the second point's y, 3 against 4.
  GPolygonGraphic pa(la, nullptr, nullptr), pa2(la, nullptr, nullptr), pb(lb, nullptr, nullptr);
  EXPECT_TRUE(pa.Matches(&pa2));
  EXPECT_FALSE(pa.Matches(&pb));
  // The corner size alone is enough to break the match.
  pa2.SetCornerSize(GShortPoint(1, 1));
  EXPECT_FALSE(pa.Matches(&pa2));
  GPolyBezierGraphic bezier;
  GPolygonGraphic empty;
  EXPECT_FALSE(empty.Matches(&bezier)) << "different classes with equal fields";
  GRectangleGraphic r1(GRect(0, 0, 5, 5), nullptr, nullptr), r2(GRect(0, 0, 5, 6), nullptr, nullptr);
  EXPECT_FALSE(r1.Matches(&r2));
  GRectangleGraphic r3(GRect(0, 0, 5, 5), nullptr, nullptr);
  // The arc direction takes part in rectangle matching.
  r3.SetArcDirection(0);
  EXPECT_FALSE(r1.Matches(&r3));
}

TEST(GPathGraphicTest, APathIsOneDrawingCallWhateverItsPieces) {
  auto* path = new GPathGraphic(new GGraphicBundle, nullptr);
  // held takes the counted reference that keeps path alive until the test ends.
  GCountedPtr held(path);
  for (int i = 0; i < 3; ++i) path->AddChild(new GRectangleGraphic(GRect(0, 0, 1, 1), nullptr, nullptr));
  qvtest::RecordingPeripheral peripheral;
  // The peripheral records operation names. Three rectangle pieces inside a path yield a single
  // DrawPath.
  peripheral.Send(path);
  EXPECT_EQ(peripheral.Operations(), std::vector<std::string>{"DrawPath"});

  // The generic walks do not enter a path; its members are still there.
  EXPECT_EQ(path->AsComposite(), nullptr);
  std::unique_ptr<MPersistentIterator> it(path->CreateIterator());
  EXPECT_EQ(it->Advance(), 0);
  EXPECT_EQ(path->FindByClass(GRectangleGraphicClassId), nullptr);
  GGraphicComposite holder;
  holder.AddChild(path);
  EXPECT_EQ(holder.FindByClass(GRectangleGraphicClassId), nullptr);
  EXPECT_EQ(holder.FindByClass(GPathGraphicClassId), path);
  // Only the member iterator walks the pieces, and it finds all three.
  std::unique_ptr<MPersistentIterator> members(path->CreateMemberIterator());
  int count = 0;
  while (members->Advance() != 0) ++count;
  EXPECT_EQ(count, 3);

  // The same pieces in a plain composite are drawn one by one.
  auto* composite = new GGraphicComposite;
  GCountedPtr heldComposite(composite);
  // The composite receives the path's own member pointers, not copies of them.
  for (size_t i = 0; i < path->MemberCount(); ++i) composite->AddChild(path->MemberAt(i));
  // Clearing drops the earlier DrawPath, so only the composite's calls are compared.
  peripheral.Clear();
  peripheral.Send(composite);
  EXPECT_EQ(peripheral.Operations(), (std::vector<std::string>{"DrawRectangle", "DrawRectangle", "DrawRectangle"}));
}

TEST(GPathGraphicTest, BoundsUniteShapePiecesAndNestedPaths) {
  GPathGraphic empty;
  EXPECT_TRUE(SameRect(empty.GetBounds(), GRect()));

  GPathGraphic outer;
  auto* inner = new GPathGraphic;
  inner->AddChild(new GRectangleGraphic(GRect(10, 20, 30, 40), nullptr, nullptr));
  outer.AddChild(inner);
  // A nested path's bounds pass up to its outer path.
  EXPECT_TRUE(SameRect(outer.GetBounds(), GRect(10, 20, 30, 40)));

  GPathGraphic two;
  two.AddChild(new GRectangleGraphic(GRect(0, 0, 10, 10), nullptr, nullptr));
  two.AddChild(new GRectangleGraphic(GRect(-5, 5, 5, 20), nullptr, nullptr));
  two.AddChild(new GGraphicComposite);  // contributes nothing
  // The union of (0, 0, 10, 10) and (-5, 5, 5, 20) is (-5, 0, 10, 20), and the empty composite
  // leaves it unchanged.
  EXPECT_TRUE(SameRect(two.GetBounds(), GRect(-5, 0, 10, 20)));
}

TEST(GPathGraphicTest, ClosingIsFinalAndACloneSharesThePieces) {
  GPathGraphic path;
  EXPECT_EQ(path.IsClosed(), 0);
  auto* piece = new GRectangleGraphic(GRect(0, 0, 2, 2), nullptr, nullptr);
  path.AddChild(piece);
  path.Close();
  EXPECT_EQ(path.IsClosed(), 1);
  // The clone keeps the closed flag and holds the very same piece pointer.
  std::unique_ptr<GPathGraphic> clone(path.Clone());
  EXPECT_EQ(clone->IsClosed(), 1);
  EXPECT_EQ(clone->MemberAt(0), piece);
  EXPECT_TRUE(clone->Matches(&path));
  GPathGraphic open;
  open.AddChild(new GRectangleGraphic(GRect(0, 0, 2, 2), nullptr, nullptr));
  // An open path with a rectangle of the same geometry does not match the closed one.
  EXPECT_FALSE(open.Matches(&path));
}

}  // namespace
