// FastMemCopy and its block copy: exact copies at the lengths where the copy
// changes strategy, at every destination alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/fast_mem_copy.h"

namespace {

void CheckCopy(void* (*copy)(void*, const void*, size_t), size_t len, size_t dstOffset, size_t srcOffset) {
  std::mt19937 rng(uint32_t(len * 31 + dstOffset));
  std::vector<unsigned char> src(len + 16), dst(len + 32, 0xA5);
  for (auto& b : src) b = static_cast<unsigned char>(rng());
  void* result = copy(dst.data() + 8 + dstOffset, src.data() + srcOffset, len);
  ASSERT_EQ(result, dst.data() + 8 + dstOffset);
  for (size_t i = 0; i < 8 + dstOffset; ++i) ASSERT_EQ(dst[i], 0xA5) << "before, len " << len;
  ASSERT_EQ(0, std::memcmp(dst.data() + 8 + dstOffset, src.data() + srcOffset, len)) << "len " << len;
  for (size_t i = 8 + dstOffset + len; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xA5) << "after, len " << len;
}

TEST(FastMemCopy, CopiesExactlyAtTheStrategyBoundaries) {
  const size_t lengths[] = {0, 1, 3, 4, 7, 63, 64, 65, 127, 32768, 32769, 65535, 65536, 65537,
                            1024 * 64 + 7, 201727, 201728, 201729, 3152 * 64 + 128 * 64 + 13, 1 << 20};
  for (auto copy : {&FastMemCopy, &FastMemCopyBlocks})
    for (size_t len : lengths)
      for (size_t offset : {0, 1, 3, 7}) CheckCopy(copy, len, offset, (offset * 5) % 8);
}

TEST(FastMemCopy, ZeroLengthCopiesNothingAndReturnsDst) {
  unsigned char a[4] = {1, 2, 3, 4}, b[4] = {9, 9, 9, 9};
  EXPECT_EQ(FastMemCopy(b, a, 0), b);
  EXPECT_EQ(FastMemCopyBlocks(b, a, 0), b);
  EXPECT_EQ(b[0], 9);
}

}  // namespace
