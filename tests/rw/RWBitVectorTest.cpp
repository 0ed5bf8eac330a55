/*
 * Checks RWBitVector, a set of bits packed into bytes with bit i held at bit i % 8 of byte i / 8.
 * The tests cover building a vector from a count, a fill value or raw bytes, setting and testing
 * bits, counts and searches, resizing, byte-wise combinations, hashing, copying, and the errors
 * for bad indexes and unequal lengths. Several tests fix how the spare bits of the last byte
 * behave: filling, SetAll and Invert write them, while equality, hash, counts and searches mask
 * them off. RaisedText captures a raised message, and ScopedErrorCapture installs a handler that
 * returns, so the code after an error runs and can be checked.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "rw/RWBitVector.h"
#include "rw/RWDefs.h"
#include "support/shared/ErrorCapture.h"

namespace {

TEST(RWBitVector, ConstructionAndBitLayout) {
  RWBitVector v(10);
  EXPECT_EQ(v.BitCount(), 10u);
  // Ten bits round up to two bytes.
  EXPECT_EQ(v.ByteCount(), 2u);
  EXPECT_EQ(v.CountSet(), 0u);
  v.SetBit(0);
  v.SetBit(9);
  EXPECT_EQ(v.Bytes()[0], 0x01);
  EXPECT_EQ(v.Bytes()[1], 0x02);  // bit 9 is bit 1 of byte 1
  EXPECT_TRUE(v.TestBit(9));
  v.ClearBit(0);
  EXPECT_FALSE(v.TestBit(0));
  EXPECT_EQ(v.CountSet(), 1u);

  // A true fill writes all eight bits of the last byte, including its six spare bits, as the 0xFF
  // in byte 1 shows.
  RWBitVector ones(10, true);
  EXPECT_EQ(ones.Bytes()[0], 0xFF);
  EXPECT_EQ(ones.Bytes()[1], 0xFF);

  const uint8_t raw[] = {0xA5, 0x03, 0x77};
  RWBitVector fromBytes(raw, 10);  // two bytes are read
  EXPECT_EQ(fromBytes.ByteCount(), 2u);
  EXPECT_EQ(fromBytes.Bytes()[0], 0xA5);
  EXPECT_EQ(fromBytes.Bytes()[1], 0x03);

  // A default vector owns no storage. It counts as all-true and has no set bit.
  RWBitVector empty;
  EXPECT_EQ(empty.Bytes(), nullptr);
  EXPECT_EQ(empty.CountSet(), 0u);
  EXPECT_TRUE(empty.AllEqual(true));
  EXPECT_EQ(empty.FirstSet(), RW_NPOS);
}

TEST(RWBitVector, SetAllAndCounts) {
  RWBitVector v(10);
  v.SetAll(true);
  EXPECT_EQ(v.Bytes()[1], 0xFF);  // spare bits change too
  EXPECT_EQ(v.CountSet(), 10u);
  EXPECT_TRUE(v.AllEqual(true));
  EXPECT_FALSE(v.AllEqual(false));
  v.ClearBit(8);
  EXPECT_FALSE(v.AllEqual(true));
  v.SetAll(false);
  EXPECT_TRUE(v.AllEqual(false));
  EXPECT_EQ(v.CountSet(), 0u);

  RWBitVector sixteen(16, true);
  EXPECT_EQ(sixteen.CountSet(), 16u);
}

TEST(RWBitVector, SpareBitsAreIgnored) {
  const uint8_t clean[] = {0xA5, 0x03};
  const uint8_t dirty[] = {0xA5, 0xFF};
  RWBitVector a(clean, 10), b(dirty, 10);
  // The second byte of dirty has spare bits 2 to 7 set. With those masked off, both vectors hold
  // the same ten bits, so equality and hash agree.
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_EQ(a.Hash(), 0x3CA3u);
  // 0xA5 has four set bits, and the two live bits of 0xFF add two, giving 6.
  EXPECT_EQ(b.CountSet(), 6u);
  // dirty + 1 is the single byte 0xFF read as 2 bits, so its six set spare bits do not stop
  // AllEqual(true).
  EXPECT_TRUE(RWBitVector(dirty + 1, 2).AllEqual(true));

  const uint8_t zeroWithSpares[] = {0x00, 0xFC};
  // 0xFC sets only spare bits 10 to 15, so no live bit is set.
  EXPECT_EQ(RWBitVector(zeroWithSpares, 10).FirstSet(), RW_NPOS);
  EXPECT_TRUE(RWBitVector(zeroWithSpares, 10).AllEqual(false));
  const uint8_t onesWithSpares[] = {0xFF, 0x03};
  EXPECT_EQ(RWBitVector(onesWithSpares, 10).FirstClear(), RW_NPOS);

  const uint8_t differs[] = {0xA5, 0x01};
  EXPECT_FALSE(a.Equals(RWBitVector(differs, 10)));
  // Equal bytes with different bit counts are not equal.
  EXPECT_FALSE(a.Equals(RWBitVector(clean, 9)));
}

TEST(RWBitVector, HashOfFullBytesRotatesThroughTheWord) {
  EXPECT_EQ(RWBitVector(64, true).Hash(), 0x318C24D9u);
  EXPECT_EQ(RWBitVector().Hash(), 0u);
}

TEST(RWBitVector, FirstSetAndFirstClear) {
  RWBitVector v(20);
  EXPECT_EQ(v.FirstSet(), RW_NPOS);
  EXPECT_EQ(v.FirstClear(), 0u);
  v.SetBit(13);
  v.SetBit(17);
  EXPECT_EQ(v.FirstSet(), 13u);
  RWBitVector w(20, true);
  w.ClearBit(19);
  EXPECT_EQ(w.FirstClear(), 19u);
}

TEST(RWBitVector, ResizeClearsTheBitsItAdds) {
  RWBitVector v(10, true);  // spare bits of byte 1 are set
  // Growing within the same byte must clear bits 10 and 11, which the fill had set as spares.
  v.Resize(12);
  EXPECT_EQ(v.ByteCount(), 2u);
  EXPECT_TRUE(v.TestBit(9));
  EXPECT_FALSE(v.TestBit(10));
  EXPECT_FALSE(v.TestBit(11));

  // Thirty bits take four bytes. The ten original bits stay and every added bit is clear, so the
  // first clear bit is 10.
  v.Resize(30);
  EXPECT_EQ(v.ByteCount(), 4u);
  EXPECT_EQ(v.CountSet(), 10u);
  EXPECT_EQ(v.FirstClear(), 10u);

  // Shrinking keeps only the low bits, so 3 of the 10 set bits remain.
  v.Resize(3);
  EXPECT_EQ(v.ByteCount(), 1u);
  EXPECT_EQ(v.CountSet(), 3u);
  v.Resize(0);
  EXPECT_EQ(v.Bytes(), nullptr);
  // Growing from zero bits gives a vector with every bit clear.
  v.Resize(9);
  EXPECT_TRUE(v.AllEqual(false));
}

TEST(RWBitVector, InvertAndByteWiseCombinations) {
  const uint8_t x[] = {0x0F, 0x01};
  const uint8_t y[] = {0x3C, 0x03};
  RWBitVector a(x, 10), b(y, 10);
  // Invert flips whole bytes, spares included (0x01 becomes 0xFE), but CountSet sees only live
  // bits: 4 in byte 0 and 1 of the 2 live bits in byte 1.
  RWBitVector inv = RWBitVector::Invert(a);
  EXPECT_EQ(inv.Bytes()[0], 0xF0);
  EXPECT_EQ(inv.Bytes()[1], 0xFE);
  EXPECT_EQ(inv.CountSet(), 5u);
  RWBitVector both = RWBitVector::And(a, b);
  RWBitVector either = RWBitVector::Or(a, b);
  RWBitVector one = RWBitVector::Xor(a, b);
  EXPECT_EQ(both.Bytes()[0], 0x0C);
  EXPECT_EQ(both.Bytes()[1], 0x01);
  EXPECT_EQ(either.Bytes()[0], 0x3F);
  EXPECT_EQ(either.Bytes()[1], 0x03);
  EXPECT_EQ(one.Bytes()[0], 0x33);
  EXPECT_EQ(one.Bytes()[1], 0x02);
  EXPECT_EQ(a.Bytes()[0], 0x0F);  // the operands are unchanged
}

TEST(RWBitVector, UnequalLengthsRaiseNEVECL) {
  RWBitVector a(10, true), b(30);
  // The message gives the first operand's length, then the second's, in call order.
  EXPECT_EQ(qvtest::RaisedText([&] { RWBitVector::And(a, b); }), "[NEVECL] Unequal vector lengths: 10 versus 30");
  EXPECT_EQ(qvtest::RaisedText([&] { RWBitVector::Or(b, a); }), "[NEVECL] Unequal vector lengths: 30 versus 10");
  EXPECT_EQ(qvtest::RaisedText([&] { RWBitVector::Xor(a, b); }), "[NEVECL] Unequal vector lengths: 10 versus 30");
  // With a handler that returns, the result is a plain copy of the first
  // operand and the shorter vector is never read past its end.
  qvtest::ScopedErrorCapture capture;
  // Under a returning handler, Xor of the 30-bit b with the 10-bit a yields b unchanged and
  // records one error.
  RWBitVector r = RWBitVector::Xor(b, a);
  EXPECT_TRUE(r.Equals(b));
  EXPECT_EQ(qvtest::ScopedErrorCapture::Texts().size(), 1u);
}

TEST(RWBitVector, CopyAndAssign) {
  RWBitVector a(12);
  a.SetBit(11);
  RWBitVector b(a);
  // The copy owns its own bytes.
  EXPECT_NE(b.Bytes(), a.Bytes());
  EXPECT_TRUE(b.Equals(a));
  RWBitVector c(3, true);
  c.Assign(a);
  EXPECT_EQ(c.BitCount(), 12u);
  EXPECT_TRUE(c.TestBit(11));
  a.ClearBit(11);
  EXPECT_TRUE(c.TestBit(11));
  const uint8_t* bytes = c.Bytes();
  const RWBitVector& itself = c;
  // Self-assignment keeps the same storage.
  c = itself;
  EXPECT_EQ(c.Bytes(), bytes);
  c = RWBitVector();
  EXPECT_EQ(c.BitCount(), 0u);
  EXPECT_EQ(c.Bytes(), nullptr);
}

TEST(RWBitVector, BitIndexErrors) {
  RWBitVector v(10);
  EXPECT_EQ(qvtest::RaisedText([&] { v.TestBit(10); }),
            "[INDEXERR] Illegal Index (10) for collection or string with 10 elements");
  // RW_NPOS is printed as 4294967295 in the same INDEXERR form as any other bad index.
  EXPECT_EQ(qvtest::RaisedText([&] { v.SetBit(RW_NPOS); }),
            "[INDEXERR] Illegal Index (4294967295) for collection or string with 10 elements");
  qvtest::ScopedErrorCapture capture;
  // Under a returning handler a refused TestBit yields false; index 16 lies past both bytes.
  EXPECT_FALSE(v.TestBit(16));
  v.SetBit(15);  // within the second byte's spare bits: must not be touched
  v.ClearBit(100);
  // Byte 1 is still zero, so none of the three refused calls wrote to the storage.
  EXPECT_EQ(v.Bytes()[1], 0x00);
  EXPECT_EQ(qvtest::ScopedErrorCapture::Texts().size(), 3u);
}

}  // namespace
