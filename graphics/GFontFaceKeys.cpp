#include "graphics/GFontFaceKeys.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_nextFontFaceKey{1};

}  // namespace

uint32_t GNextFontFaceKey() {
  // After a wrap of the counter, 0 is skipped.
  uint32_t key = g_nextFontFaceKey.fetch_add(1);
  return key != 0 ? key : g_nextFontFaceKey.fetch_add(1);
}
