// The chunked array a toolpath's nodes and records are kept in: what goes in
// comes out at its index, chunk by chunk, across the first chunk's growth and
// the full chunks after it, and copies stand on their own.

#include "toolpath/model/chunked_vector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace sparvel::testing {
namespace {

struct Item {
    int value = -1;
    float weight = 0;
};

using Small = ChunkedVector<Item, 32>;

std::vector<int> byChunks(const Small& items) {
    std::vector<int> out;
    for (size_t c = 0; c < items.chunkCount(); ++c) {
        EXPECT_LE(items.chunk(c).size(), Small::kChunkSize);
        for (const Item& item : items.chunk(c))
            out.push_back(item.value);
    }
    return out;
}

TEST(ChunkedVector, KeepsEveryElementAtItsIndexWhateverTheLength) {
    // Lengths inside the growing first chunk, at its full size, on chunk
    // boundaries and past them.
    for (const size_t length : {0, 1, 16, 17, 31, 32, 33, 64, 65, 200}) {
        SCOPED_TRACE(length);
        Small items;
        std::vector<int> expected;
        for (size_t i = 0; i < length; ++i) {
            items.push_back({static_cast<int>(i * 7), 0.5f});
            expected.push_back(static_cast<int>(i * 7));
            ASSERT_EQ(items.back().value, static_cast<int>(i * 7));
        }
        ASSERT_EQ(items.size(), length);
        EXPECT_EQ(items.empty(), length == 0);
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(items[i].value, expected[i]) << i;
        EXPECT_EQ(byChunks(items), expected);
        EXPECT_EQ(items.chunkCount(), length <= 32 ? (length > 0 ? 1u : 0u) : (length + 31) / 32);
        if (length > 32) { // full chunks past the first: no room held beyond a chunk
            EXPECT_LE(items.memoryBytes(), (items.chunkCount() + 1) * 32 * sizeof(Item) + 256);
        }
    }
}

TEST(ChunkedVector, RunsWrittenIntoRoomLieWherePushedOnesWould) {
    // Runs of different lengths, each written at once where the last chunk
    // has room for it and pushed one by one where it has not: the same
    // elements at the same indexes and in the same chunks, taking no more
    // memory, as pushing them all.
    Small written, pushed;
    int next = 0;
    for (const size_t run : {3, 5, 8, 1, 20, 7, 30, 32, 2, 9, 33, 4, 31, 6}) {
        SCOPED_TRACE(run);
        Item* room = written.room(run);
        for (size_t k = 0; k < run; ++k, ++next) {
            const Item item{next, 0.25f};
            pushed.push_back(item);
            if (room)
                room[k] = item;
            else
                written.push_back(item);
        }
        if (room)
            written.took(run);
        ASSERT_EQ(written.size(), pushed.size());
        ASSERT_EQ(byChunks(written), byChunks(pushed));
        ASSERT_EQ(written.memoryBytes(), pushed.memoryBytes());
    }
    EXPECT_EQ(written.room(Small::kChunkSize + 1), nullptr);
}

TEST(ChunkedVector, ChunksOfLargeBlocksHoldTheirElementsAcrossGrowthCopiesAndClearing) {
    // The first chunk grows from small allocations into a large block, then
    // full chunks follow.
    using Large = ChunkedVector<Item>;
    const size_t length = 2 * Large::kChunkSize + 1000;
    Large items;
    for (size_t i = 0; i < length; ++i)
        items.push_back({static_cast<int>(i), 0});
    Large copy = items;
    items.clear();
    items.push_back({-1, 0});
    ASSERT_EQ(copy.size(), length);
    ASSERT_EQ(copy.chunkCount(), 3u);
    for (size_t i = 0; i < length; i += 997)
        ASSERT_EQ(copy[i].value, static_cast<int>(i)) << i;
    EXPECT_EQ(copy.back().value, static_cast<int>(length - 1));
    EXPECT_EQ(items[0].value, -1);
}

TEST(ChunkedVector, CopiesAndMovesStandOnTheirOwn) {
    Small items;
    for (int i = 0; i < 70; ++i)
        items.push_back({i, 0});
    Small copy = items;
    copy[3].value = -3;
    copy.push_back({70, 0});
    EXPECT_EQ(items[3].value, 3);
    EXPECT_EQ(items.size(), 70u);
    EXPECT_EQ(copy.size(), 71u);

    Small moved = std::move(copy);
    EXPECT_EQ(moved[3].value, -3);
    EXPECT_EQ(moved.back().value, 70);
    moved.push_back({71, 0});
    EXPECT_EQ(moved[71].value, 71);

    items = moved;
    EXPECT_EQ(items.size(), 72u);
    EXPECT_EQ(items[3].value, -3);
    items.clear();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.chunkCount(), 0u);
    items.push_back({5, 0});
    EXPECT_EQ(items[0].value, 5);
    EXPECT_EQ(moved.size(), 72u);
}

} // namespace
} // namespace sparvel::testing
