// The PCL output stream: where full buffers are handed to the callback, what
// a flush and a destroy do, and how the stream holds up when the callback
// fails or breaks its contract.
#include "pdl/pcl5e/PclStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps every block it is handed and rewinds the stream as the contract
// asks, unless told to behave otherwise.
class RecordingCallback : public PclStreamCallback {
 public:
  // Copies each block as handed over and records its user value, then rewinds the stream if
  // `rewinds` is set. It returns the next queued status and drops it from the queue, so `statuses
  // = {5}` answers 5 once and 0 on every later call.
  int16_t Flush(PclStream* stream, uint32_t userValue, const uint8_t* data, int32_t length) override {
    blocks.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    userValues.push_back(userValue);
    if (rewinds) PclStreamRewind(stream);
    int16_t answer = statuses.empty() ? 0 : statuses.front();
    if (!statuses.empty()) statuses.erase(statuses.begin());
    return answer;
  }

  // Joins the blocks in the order they arrived, so comparing the result with the written bytes
  // checks both that nothing was lost and that the order was kept.
  std::string All() const {
    std::string all;
    for (const auto& block : blocks) all += block;
    return all;
  }

  std::vector<std::string> blocks;
  std::vector<uint32_t> userValues;
  std::vector<int16_t> statuses;  // answered in turn, then 0
  bool rewinds = true;
};

// Byte i is (i * 7 + seed) % 251. Because 7 and 251 share no factor, the values repeat only every
// 251 positions, so a block shifted by even one byte no longer matches. With seed 0, i = 36 gives
// 252 % 251 = 1.
std::string Pattern(size_t length, int seed = 0) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

// Lets `unique_ptr` call `PclStreamDestroy`, so each test's stream is destroyed when it leaves
// scope, even when an `ASSERT` returns early.
struct StreamDeleter {
  void operator()(PclStream* stream) const { PclStreamDestroy(stream); }
};
using StreamPtr = std::unique_ptr<PclStream, StreamDeleter>;

// The stream keeps the callback's address, so the callback must outlive the returned pointer. Each
// test declares its callback before its stream, so the stream is destroyed first.
StreamPtr MakeStream(RecordingCallback& callback, int32_t size = 8192, uint32_t userValue = 0) {
  return StreamPtr(PclStreamCreate(size, &callback, userValue));
}

TEST(PclStreamTest, CreationSetsAnEmptyBufferAndRefusesBadArguments) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->size, 8192);
  EXPECT_EQ(stream->room, 8192);
  EXPECT_EQ(stream->writePointer, stream->buffer);
  EXPECT_EQ(stream->end, stream->buffer + 8192);
  EXPECT_EQ(stream->total, 0u);
  EXPECT_EQ(stream->errorCode, 0);
  EXPECT_EQ(stream->errorCount, 0);

  EXPECT_EQ(PclStreamCreate(0, &callback, 0), nullptr);
  EXPECT_EQ(PclStreamCreate(-1, &callback, 0), nullptr);
  EXPECT_EQ(PclStreamCreate(8192, nullptr, 0), nullptr);
}

// Filling exactly 8192 bytes leaves room at 0 without calling the callback. The hand-over happens
// only when byte 8193 arrives. That byte then sits at `buffer[0]`, room is 8191, and total counts
// all 8193.
TEST(PclStreamTest, The8193rdByteFirstHandsOnTheFullBuffer) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback, 8192, 77);
  std::string bytes = Pattern(8193);
  for (size_t i = 0; i < 8192; ++i) PclStreamPutByte(stream.get(), static_cast<uint8_t>(bytes[i]));
  EXPECT_TRUE(callback.blocks.empty());
  EXPECT_EQ(stream->room, 0);
  EXPECT_EQ(stream->writePointer, stream->end);

  PclStreamPutByte(stream.get(), static_cast<uint8_t>(bytes[8192]));
  ASSERT_EQ(callback.blocks.size(), 1u);
  EXPECT_EQ(callback.blocks[0], bytes.substr(0, 8192));
  EXPECT_EQ(callback.userValues[0], 77u);
  EXPECT_EQ(stream->room, 8191);
  EXPECT_EQ(stream->total, 8193u);
  EXPECT_EQ(stream->buffer[0], static_cast<uint8_t>(bytes[8192]));
}

// 20000 = 2 × 8192 + 3616, so two full blocks go out during the write and 3616 bytes wait in the
// buffer until the flush.
TEST(PclStreamTest, ABlockLargerThanTheBufferIsHandedOnInFullBuffers) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  std::string bytes = Pattern(20000);
  PclStreamWrite(stream.get(), bytes.data(), 20000);
  ASSERT_EQ(callback.blocks.size(), 2u);
  EXPECT_EQ(callback.blocks[0].size(), 8192u);
  EXPECT_EQ(callback.blocks[1].size(), 8192u);
  // `size - room` is the number of bytes still buffered.
  EXPECT_EQ(stream->size - stream->room, 3616);
  EXPECT_EQ(stream->writePointer, stream->buffer + 3616);
  EXPECT_EQ(stream->total, 20000u);

  EXPECT_EQ(PclStreamFlush(stream.get()), 0);
  ASSERT_EQ(callback.blocks.size(), 3u);
  EXPECT_EQ(callback.blocks[2].size(), 3616u);
  EXPECT_EQ(callback.All(), bytes);
  EXPECT_EQ(stream->room, 8192);
}

TEST(PclStreamTest, MixedWritesArriveWholeAndInOrder) {
  // Exactly full, one over, several buffers, empty and negative lengths,
  // single bytes in between.
  const int32_t lengths[] = {8192, 1, 8191, 8193, 0, 16384, -5, 3, 20000, 8192};
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  std::string expected;
  int seed = 0;
  for (int32_t length : lengths) {
    // Zero and negative lengths still get a 4-byte part so that the data pointer is valid, but
    // `expected` gains nothing from them, since such writes must add no bytes.
    std::string part = Pattern(length > 0 ? static_cast<size_t>(length) : 4, ++seed);
    PclStreamWrite(stream.get(), part.data(), length);
    if (length > 0) expected += part;
    PclStreamPutByte(stream.get(), 0xA5);
    expected += '\xA5';
  }
  EXPECT_EQ(stream->total, expected.size());
  PclStreamFlush(stream.get());
  EXPECT_EQ(callback.All(), expected);
  // Every block but the last must be a full 8192 bytes, so no partial buffer is handed on in
  // mid-stream.
  for (size_t i = 0; i + 1 < callback.blocks.size(); ++i) EXPECT_EQ(callback.blocks[i].size(), 8192u) << i;
}

TEST(PclStreamTest, ExactlyOneBufferStaysBufferedUntilTheNextByte) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  std::string bytes = Pattern(8192);
  PclStreamWrite(stream.get(), bytes.data(), 8192);
  EXPECT_TRUE(callback.blocks.empty());
  PclStreamWrite(stream.get(), "x", 1);
  ASSERT_EQ(callback.blocks.size(), 1u);
  EXPECT_EQ(callback.blocks[0], bytes);
}

// Flushing an empty stream still calls the callback, with a zero-length block. The flush returns
// the callback's status. A non-zero status is kept in `errorCode`, while the buffer is still
// emptied back to full room.
TEST(PclStreamTest, FlushOfAnEmptyStreamStillCallsTheCallbackAndReturnsItsStatus) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  callback.statuses = {0};
  EXPECT_EQ(PclStreamFlush(stream.get()), 0);
  ASSERT_EQ(callback.blocks.size(), 1u);
  EXPECT_EQ(callback.blocks[0].size(), 0u);

  PclStreamWrite(stream.get(), "abc", 3);
  callback.statuses = {12};
  EXPECT_EQ(PclStreamFlush(stream.get()), 12);
  EXPECT_EQ(callback.blocks[1], "abc");
  EXPECT_EQ(stream->room, 8192);
  EXPECT_EQ(stream->errorCode, 12);
}

TEST(PclStreamTest, DestroyDiscardsWhatWasNotFlushedAndReturnsTheTotal) {
  RecordingCallback callback;
  // A raw pointer is used because `PclStreamDestroy` is called directly here; a `StreamPtr` would
  // destroy the stream a second time.
  PclStream* stream = PclStreamCreate(8192, &callback, 0);
  std::string bytes = Pattern(9000);
  PclStreamWrite(stream, bytes.data(), 9000);
  // Total counts all 9000 bytes written, yet only the first 8192 reached the callback; the other
  // 808 are dropped without one.
  EXPECT_EQ(PclStreamDestroy(stream), 9000u);
  ASSERT_EQ(callback.blocks.size(), 1u);  // the full buffer only
  EXPECT_EQ(PclStreamDestroy(nullptr), 0u);
}

TEST(PclStreamTest, BothWriteEntryPointsAndNullArgumentsBehave) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback);
  PclStream* held = stream.get();
  // Writes through a `PclStream**` reach the same stream as writes through the pointer itself.
  PclStreamWrite(&held, "ab", 2);
  PclStreamWrite(stream.get(), "cd", 2);
  PclStreamReserve(stream.get(), 64);
  PclStreamWrite(stream.get(), nullptr, 10);
  PclStreamWrite(static_cast<PclStream*>(nullptr), "x", 1);
  PclStreamWrite(static_cast<PclStream**>(nullptr), "x", 1);
  PclStream* none = nullptr;
  PclStreamWrite(&none, "x", 1);
  PclStreamPutByte(nullptr, 'x');
  EXPECT_EQ(PclStreamFlush(nullptr), 0);
  // Only "ab" and "cd" are counted: the reserve, the null data and the null or pointed-to-null
  // streams add nothing.
  EXPECT_EQ(stream->total, 4u);
  PclStreamFlush(stream.get());
  EXPECT_EQ(callback.All(), "abcd");
}

// With a 16-byte buffer and 40 bytes written, the first full block gets status 5. The stream keeps
// that code, counts one error, and takes no further bytes from any entry point.
TEST(PclStreamTest, ACallbackFailureIsKeptAndTheStreamAcceptsNothingMore) {
  RecordingCallback callback;
  StreamPtr stream = MakeStream(callback, 16);
  callback.statuses = {5};
  std::string bytes = Pattern(40);
  PclStreamWrite(stream.get(), bytes.data(), 40);
  ASSERT_EQ(callback.blocks.size(), 1u);
  EXPECT_EQ(stream->errorCode, 5);
  EXPECT_EQ(stream->errorCount, 1);
  // Total stays at the 16 bytes of the failed block; the other 24 bytes of the write are dropped.
  EXPECT_EQ(stream->total, 16u);
  PclStreamPutByte(stream.get(), 'x');
  PclStreamWrite(stream.get(), "yz", 2);
  EXPECT_EQ(stream->total, 16u);
  EXPECT_EQ(callback.blocks.size(), 1u);

  // The same through put-byte.
  RecordingCallback second;
  // With a 4-byte buffer, the fifth byte hands on the first block; its negative status stops the
  // stream just as a positive one does.
  StreamPtr other = MakeStream(second, 4);
  second.statuses = {-3};
  for (int i = 0; i < 10; ++i) PclStreamPutByte(other.get(), static_cast<uint8_t>(i));
  EXPECT_EQ(other->errorCode, -3);
  EXPECT_EQ(other->total, 4u);
  EXPECT_EQ(second.blocks.size(), 1u);
}

// The callback here never rewinds, yet the 30 bytes still arrive exactly once and in order, with
// no error recorded.
TEST(PclStreamTest, ACallbackThatDoesNotRewindNeitherOverrunsNorRepeats) {
  RecordingCallback callback;
  callback.rewinds = false;
  StreamPtr stream = MakeStream(callback, 8);
  std::string bytes = Pattern(30);
  PclStreamWrite(stream.get(), bytes.data(), 20);
  for (size_t i = 20; i < 30; ++i) PclStreamPutByte(stream.get(), static_cast<uint8_t>(bytes[i]));
  PclStreamFlush(stream.get());
  EXPECT_EQ(callback.All(), bytes);
  EXPECT_EQ(stream->total, 30u);
  EXPECT_EQ(stream->errorCode, 0);
}

}  // namespace
