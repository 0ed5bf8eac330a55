/*
 * Tests RWOrderedVector, and RWGrowablePtrVector for growth, on capacity, insertion, removal,
 * lookup, checked access and copying. Make and Elements convert between std::vector and the tested
 * container, so each check compares whole contents in order. A bad index raises an INDEXERR text.
 * Under ScopedErrorCapture the same call returns a neutral value and leaves the vector unchanged.
 * After removals, the tests also read Data() past Count() to see that vacated slots hold default
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rw/RWDefs.h"
#include "rw/RWOrderedVector.h"
#include "support/shared/ErrorCapture.h"

namespace {

// A heap-owning element type: an element read after its array was freed or
// overwritten shows up under the address sanitizer or as a wrong value.
using StringVector = RWOrderedVector<std::string>;

// Reads through the checked At, and only up to Count(), so slots past the count never enter a
// comparison.
std::vector<std::string> Elements(const StringVector& v) {
  std::vector<std::string> out;
  for (size_t i = 0; i < v.Count(); ++i) out.push_back(*v.At(i));
  return out;
}

using Strings = std::vector<std::string>;

StringVector Make(const Strings& values) {
  StringVector v;
  for (const auto& s : values) v.Append(s);
  return v;
}

// Seventy distinct addresses: 65 are appended in the first vector, and p[69] is inserted in the
// second.
int p[70];

// Capacity starts at 0 with no array, becomes 64 on the first append, and becomes 128 on the 65th.
TEST(RWOrderedVector, GrowsInStepsOf64) {
  RWGrowablePtrVector v;
  EXPECT_EQ(v.Capacity(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
  v.Append(&p[0]);
  EXPECT_EQ(v.Capacity(), 64u);
  for (int i = 1; i < 64; ++i) v.Append(&p[i]);
  EXPECT_EQ(v.Capacity(), 64u);
  v.Append(&p[64]);
  EXPECT_EQ(v.Capacity(), 128u);
  EXPECT_EQ(v.Count(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(*v.At(i), &p[i]);
  // The 63 slots added by growth stay null.
  for (size_t i = 65; i < 128; ++i) EXPECT_EQ(v.Data()[i], nullptr);

  // Starts with capacity 64, so the 65th element arrives through InsertAt. Inserting at 10 moves
  // old indices 10..63 to 11..64.
  RWGrowablePtrVector w(64);
  for (int i = 0; i < 64; ++i) w.Append(&p[i]);
  w.InsertAt(10, &p[69]);  // InsertAt grows the same way
  EXPECT_EQ(w.Capacity(), 128u);
  EXPECT_EQ(*w.At(10), &p[69]);
  EXPECT_EQ(*w.At(11), &p[10]);
  EXPECT_EQ(*w.At(64), &p[63]);
}

TEST(RWOrderedVector, InsertAtBounds) {
  StringVector v = Make({"a", "b"});
  // Index 2 equals the count of 2, so the insert appends.
  v.InsertAt(2, "end");  // the count itself appends
  v.InsertAt(0, "front");
  v.InsertAt(2, "mid");
  EXPECT_EQ(Elements(v), (Strings{"front", "a", "mid", "b", "end"}));
  // The message carries i - 1, which equals the count here.
  EXPECT_EQ(qvtest::RaisedText([&] { v.InsertAt(6, "x"); }),
            "[INDEXERR] Illegal Index (5) for collection or string with 5 elements");
  // With the error captured, the out-of-range insert changes nothing and the count stays 5.
  qvtest::ScopedErrorCapture capture;
  v.InsertAt(6, "x");
  EXPECT_EQ(v.Count(), 5u);

  StringVector empty;
  empty.InsertAt(0, "only");
  EXPECT_EQ(Elements(empty), Strings{"only"});
}

TEST(RWOrderedVector, RemoveAllClosesTheGapsInOrder) {
  StringVector v = Make({"x", "y", "x", "z", "x"});
  EXPECT_EQ(v.RemoveAll("x"), 3u);
  EXPECT_EQ(Elements(v), (Strings{"y", "z"}));
  // Compaction moves y and z down to 0 and 1 and leaves empty strings in slots 2 to 4.
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(v.Data()[i], "");
  EXPECT_EQ(v.RemoveAll("q"), 0u);
  EXPECT_EQ(v.Count(), 2u);
}

TEST(RWOrderedVector, FindCountAndRemoveFirst) {
  StringVector v = Make({"a", "b", "a", "c"});
  EXPECT_EQ(v.IndexOf("a"), 0u);
  EXPECT_EQ(v.IndexOf("c"), 3u);
  EXPECT_EQ(v.IndexOf("q"), RW_NPOS);
  EXPECT_EQ(v.CountOf("a"), 2u);
  EXPECT_EQ(v.CountOf("q"), 0u);
  // A default vector has no array, and IndexOf on it still answers RW_NPOS.
  EXPECT_EQ(StringVector().IndexOf("a"), RW_NPOS);

  EXPECT_EQ(v.RemoveFirst("a"), 1u);
  EXPECT_EQ(Elements(v), (Strings{"b", "a", "c"}));
  EXPECT_EQ(v.Data()[3], "");
  EXPECT_EQ(v.RemoveFirst("q"), 0u);
  EXPECT_EQ(v.Count(), 3u);
}

TEST(RWOrderedVector, RemoveAtReturnsTheElement) {
  StringVector v = Make({"a", "b", "c"});
  // The removed value is returned and c shifts down to index 1, which leaves slot 2 empty.
  EXPECT_EQ(v.RemoveAt(1), "b");
  EXPECT_EQ(Elements(v), (Strings{"a", "c"}));
  EXPECT_EQ(v.Data()[2], "");
  EXPECT_EQ(v.RemoveAt(1), "c");
  EXPECT_EQ(qvtest::RaisedText([&] { v.RemoveAt(1); }),
            "[INDEXERR] Illegal Index (1) for collection or string with 1 elements");
  qvtest::ScopedErrorCapture capture;
  // Under capture, an out-of-range RemoveAt returns a default string and keeps {"a"}.
  EXPECT_EQ(v.RemoveAt(7), "");
  EXPECT_EQ(Elements(v), Strings{"a"});
}

TEST(RWOrderedVector, CheckedAccess) {
  StringVector v = Make({"a", "b"});
  EXPECT_EQ(v.CheckIndex(1), 2u);
  *v.At(1) = "B";
  EXPECT_EQ(Elements(v), (Strings{"a", "B"}));
  EXPECT_EQ(qvtest::RaisedText([&] { v.At(2); }),
            "[INDEXERR] Illegal Index (2) for collection or string with 2 elements");
  // The ordered vectors report RW_NPOS with the INDEXERR text too.
  EXPECT_EQ(qvtest::RaisedText([&] { v.CheckIndex(RW_NPOS); }),
            "[INDEXERR] Illegal Index (4294967295) for collection or string with 2 elements");
  qvtest::ScopedErrorCapture capture;
  // Under capture, an unchecked index makes At answer null instead of a pointer.
  EXPECT_EQ(v.At(2), nullptr);
  // A failed check yields 0, while the valid index 1 yielded 2.
  EXPECT_EQ(v.CheckIndex(5), 0u);
}

TEST(RWOrderedVector, ArgumentsThatAreElementsOfTheVector) {
  // Appending an element of a full vector: the array it lives in is replaced.
  StringVector v;
  for (int i = 0; i < 64; ++i) v.Append("element " + std::to_string(i));
  // With 64 elements the vector is full, so the argument refers into the array that growth
  // replaces, yet "element 3" is still appended.
  v.Append(*v.At(3));
  EXPECT_EQ(*v.At(64), "element 3");

  // Inserting an element that the shift moves.
  v.InsertAt(0, *v.At(64));
  EXPECT_EQ(*v.At(0), "element 3");

  // Removing by an element that the compaction overwrites.
  StringVector w = Make({"x", "y", "x", "z", "x"});
  // Slot 0, the match value's home, is overwritten by "y" during compaction, yet all three "x" go.
  EXPECT_EQ(w.RemoveAll(*w.At(0)), 3u);
  EXPECT_EQ(Elements(w), (Strings{"y", "z"}));
  StringVector u = Make({"x", "y", "x"});
  EXPECT_EQ(u.RemoveFirst(*u.At(0)), 1u);
  EXPECT_EQ(Elements(u), (Strings{"y", "x"}));
}

TEST(RWOrderedVector, SetCapacity) {
  StringVector v = Make({"a", "b", "c"});
  v.SetCapacity(10);
  EXPECT_EQ(v.Capacity(), 10u);
  EXPECT_EQ(Elements(v), (Strings{"a", "b", "c"}));
  // Shrinking below the count keeps the count within the array.
  v.SetCapacity(2);
  EXPECT_EQ(v.Capacity(), 2u);
  EXPECT_EQ(Elements(v), (Strings{"a", "b"}));
  // Capacity 0 drops both the array and the count, and the next append restarts at 64.
  v.SetCapacity(0);
  EXPECT_EQ(v.Count(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
  v.Append("again");
  EXPECT_EQ(v.Capacity(), 64u);
}

TEST(RWOrderedVector, CopiesAreDeep) {
  StringVector v = Make({"a", "b"});
  // The copy gets the same capacity but its own array, so later writes to v do not reach it.
  StringVector copy(v);
  EXPECT_EQ(copy.Capacity(), v.Capacity());
  EXPECT_NE(copy.Data(), v.Data());
  *v.At(0) = "changed";
  EXPECT_EQ(Elements(copy), (Strings{"a", "b"}));
  StringVector assigned;
  assigned = v;
  v.RemoveAll("b");
  EXPECT_EQ(Elements(assigned), (Strings{"changed", "b"}));
  // Self-assignment through a const reference must keep both elements.
  const StringVector& itself = assigned;
  assigned = itself;
  EXPECT_EQ(assigned.Count(), 2u);
}

// RemoveFirst finds its element through the virtual IndexOf.
class LastMatchVector : public StringVector {
 public:
  // Answers the last match instead of the first.
  size_t IndexOf(const std::string& x) const override {
    size_t found = RW_NPOS;
    for (size_t i = 0; i < Count(); ++i)
      if (*At(i) == x) found = i;
    return found;
  }
};

TEST(RWOrderedVector, RemoveFirstUsesTheOverriddenIndexOf) {
  LastMatchVector v;
  v.Append("a");
  v.Append("b");
  v.Append("a");
  v.Append("c");
  // RemoveFirst takes the overridden answer, index 2, so the second "a" goes.
  EXPECT_EQ(v.RemoveFirst("a"), 1u);
  EXPECT_EQ(Elements(v), (Strings{"a", "b", "c"}));
}

}  // namespace
