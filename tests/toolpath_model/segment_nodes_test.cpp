// A line set's nodes held without the starts that repeat the node before:
// every node comes back bit for bit as it was added, whichever segments join,
// across the words of the join bits and the chunks of the points.

#include "toolpath/model/segment_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace sparvel::testing {
namespace {

bool sameBits(TVector3f a, TVector3f b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectAsAdded(const SegmentNodes& nodes, const std::vector<TVector3f>& added) {
    ASSERT_EQ(nodes.size(), added.size());
    for (size_t i = 0; i < added.size(); ++i)
        if (!sameBits(nodes[i], added[i]))
            FAIL() << "node " << i << " of " << added.size();
}

TEST(SegmentNodes, EveryNodeAsAddedWhetherItsSegmentJoinsOrNot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points that equal as numbers but not as bits, and a NaN.
    const TVector3f pool[] = {{0, 0, 0}, {-0.0f, 0, 0}, {1, 2, 3}, {nan, 1, 1}, {1, 2, 3.0000005f}};
    std::mt19937 random(61);
    SegmentNodes nodes;
    std::vector<TVector3f> added;
    auto add = [&](TVector3f p) {
        nodes.push_back(p);
        added.push_back(p);
    };
    // Long connected runs, breaks, and starts equal to the last end only as
    // numbers; past several words of join bits and a chunk of points.
    for (int segment = 0; segment < 200000; ++segment) {
        const unsigned roll = random() % 8;
        const TVector3f start = roll < 5 && !added.empty() ? added.back() : pool[random() % 5];
        add(start);
        add(roll == 7 ? start : pool[random() % 5]);
        if (segment % 4999 == 0) {
            // Read while a start waits for its end, too.
            add(pool[random() % 5]);
            expectAsAdded(nodes, added);
            add(pool[random() % 5]);
        }
    }
    expectAsAdded(nodes, added);
    EXPECT_LT(nodes.memoryBytes(), added.size() * sizeof(TVector3f));

    nodes.clear();
    added.clear();
    add({4, 5, 6});
    expectAsAdded(nodes, added);
}

TEST(SegmentNodes, APathWrittenInOneGoReadsAsIfAddedNodeByNode) {
    SegmentNodes nodes;
    std::vector<TVector3f> added;
    float x = 0;
    // Past the first chunk, which grows as it fills: a full one has room.
    for (int k = 0; k < 200000; ++k) {
        const TVector3f p{x += 1, 0, 0};
        nodes.push_back(p);
        added.push_back(p);
    }
    // Paths across the words of the join bits, of one node up to several
    // words, after a start that joins the last end and after one that does not.
    for (const size_t length : {1, 2, 63, 64, 65, 1, 130, 7, 300, 3}) {
        SCOPED_TRACE(length);
        const TVector3f start = (length % 2 == 0 && !added.empty()) ? added.back() : TVector3f{x, -1, 0};
        nodes.push_back(start);
        added.push_back(start);
        TVector3f* room = nodes.pathRoom(length);
        ASSERT_NE(room, nullptr);
        for (size_t k = 0; k < length; ++k) {
            const TVector3f p{x += 1, static_cast<float>(k), 0};
            room[k] = p;
            added.push_back(p);
            if (k + 1 < length)
                added.push_back(p); // ends one segment, starts the next
        }
        nodes.tookPath(length);
        expectAsAdded(nodes, added);
    }
    // No path while no start waits for its end.
    EXPECT_EQ(nodes.pathRoom(3), nullptr);
}

TEST(SegmentNodes, AConnectedPathKeepsAboutOneNodeASegment) {
    SegmentNodes nodes;
    TVector3f last{0, 0, 0};
    for (int segment = 0; segment < 1000000; ++segment) {
        const TVector3f next{static_cast<float>(segment % 1000), static_cast<float>(segment % 777), 0};
        nodes.push_back(last);
        nodes.push_back(next);
        last = next;
    }
    EXPECT_LT(nodes.memoryBytes(), 1000000 * (sizeof(TVector3f) + 1) + (size_t(4) << 20));
}

} // namespace
} // namespace sparvel::testing
