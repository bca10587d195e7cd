// Large blocks start on a large page whatever size is asked for, and every byte
// asked for can be written: the block's ends are trimmed from a larger mapping.

#include "platform/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace sparvel::testing {
namespace {

TEST(LargeBlocks, StartOnALargePageAndHoldEveryByteAskedFor) {
    for (const size_t bytes : {size_t{1}, kLargePageBytes - 1, kLargePageBytes,
                               kLargePageBytes + 1, 5 * kLargePageBytes / 2}) {
        SCOPED_TRACE(bytes);
        auto* const block = static_cast<unsigned char*>(allocateLargeBlock(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
        std::memset(block, 0x5a, bytes);
        EXPECT_EQ(block[0], 0x5a);
        EXPECT_EQ(block[bytes - 1], 0x5a);
        freeLargeBlock(block, bytes);
    }
}

} // namespace
} // namespace sparvel::testing
