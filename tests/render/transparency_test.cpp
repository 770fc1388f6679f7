/*
 * Checks sort_transparent, which orders queued transparent draws farthest first by depth and keeps
 * queueing order among equal depths. queue_of makes one entry per depth whose draw index is its
 * position, and order reads those indices back, so each test compares index sequences.
 */
#include "render/transparency.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov::render {
namespace {

std::vector<TransparentDraw> queue_of(const std::vector<float>& depths) {
    std::vector<TransparentDraw> list;
    for (std::size_t i = 0; i < depths.size(); ++i)
        list.push_back({nullptr, static_cast<std::uint32_t>(i), 0, depths[i]});
    return list;
}

std::vector<std::uint32_t> order(const std::vector<TransparentDraw>& list) {
    std::vector<std::uint32_t> out;
    for (const auto& d : list) out.push_back(d.draw);
    return out;
}

TEST(TransparentQueue, FarthestFirstAndEqualDepthsInQueueingOrder) {
    auto list = queue_of({0.3f, 0.7f, 0.0f, 0.5f, 0.5f, -0.2f, 0.5f});
    sort_transparent(list);
    // 0.7 before 0.3; the three 0.5 entries keep their order; depth 0 after every positive one.
    EXPECT_EQ(order(list), (std::vector<std::uint32_t>{1, 3, 4, 6, 0, 2, 5}));
}

TEST(TransparentQueue, TotalOrderOfFloats) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto list = queue_of({-0.0f, 0.0f, inf, -inf, nan, -nan, 1.0f});
    sort_transparent(list);
    // Descending total order: positive NaN first, then +inf, 1, +0 before -0, -inf, and negative
    // NaN last.
    EXPECT_EQ(order(list), (std::vector<std::uint32_t>{4, 2, 6, 1, 0, 3, 5}));
}

TEST(TransparentQueue, LongListsSortLikeInsertion) {
    // 40 entries with many ties: the long-list sort must keep the insertion sort's order.
    std::vector<float> depths;
    // (i x 7) % 5 x 0.25 - 0.5 yields only -0.5, -0.25, 0, 0.25 and 0.5; i = 1 gives 2 x 0.25 -
    // 0.5 = 0.
    for (int i = 0; i < 40; ++i) depths.push_back(static_cast<float>((i * 7) % 5) * 0.25f - 0.5f);
    auto long_list = queue_of(depths);
    sort_transparent(long_list);

    std::vector<TransparentDraw> expected;
    for (const auto& d : queue_of(depths)) {
        auto at = expected.end();
        while (at != expected.begin() && std::prev(at)->depth < d.depth) --at;
        expected.insert(at, d);
    }
    EXPECT_EQ(order(long_list), order(expected));
    // The list must exceed kInsertionSortMax so that the long-list path is the one tested.
    ASSERT_GT(long_list.size(), kInsertionSortMax);
}

}  // namespace
}  // namespace ov::render
