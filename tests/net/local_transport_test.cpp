/*
 * Tests three steps of a local transport. human_departure turns a position, race, pose and origin
 * value into a low and a high point to leave from. resolve picks one zone point by number after
 * checking its zone, instance, uniqueness and values. history packs three positions and a
 * destination into one fixed-size message.
 */
#include "net/local_transport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace ov::local_transport {
namespace {

TEST(LocalTransport, HumanDeparture) {
    // From z 10, high z is 11.9 and low z is 11.9 + 0.25 - 3.7505 = 8.3995.
    auto d = human_departure({1, 2, 10}, 1, 100, 3.7505f);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->high[2], 11.9f);
    EXPECT_FLOAT_EQ(d->low[2], 11.9f + 0.25f - 3.7505f);
    EXPECT_EQ(d->low[0], 1.0f);
    EXPECT_EQ(d->high[1], 2.0f);
    struct Case {
        std::uint32_t race;
        std::uint8_t pose;
        float origin;
        Point pos;
    };
    // Each case moves one input away from the accepted call: origin 3.76, race 2, pose 110, a NaN
    // origin or an infinite coordinate.
    const Case refused[] = {
        {1, 100, 3.76f, {0, 0, 0}}, {2, 100, 3.75f, {0, 0, 0}},        {1, 110, 3.75f, {0, 0, 0}},
        {1, 100, NAN, {0, 0, 0}},   {1, 100, 3.75f, {0, INFINITY, 0}},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(human_departure(c.pos, c.race, c.pose, c.origin))
            << c.race << " " << int(c.pose) << " " << c.origin;
}

TEST(LocalTransport, ResolveChecksThePoint) {
    auto point = [](std::uint32_t number, float x, float heading, std::uint16_t zone = 7, std::uint16_t inst = 0) {
        net::ZonePointInfo p;
        p.number = number;
        p.x = x;
        p.y = 5;
        p.z = 6;
        p.heading = heading;
        p.zone_id = zone;
        p.instance = inst;
        return p;
    };
    std::vector<net::ZonePointInfo> pts{point(1, 10, 256), point(2, 10, 0)};
    auto d = resolve(1u, pts, 7, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->number, 1u);
    EXPECT_EQ(d->x, 10.0f);
    EXPECT_EQ(d->y, 5.0f);
    // Heading 256 gives pi, so one unit is pi/256 and 512 units make a full turn.
    EXPECT_FLOAT_EQ(d->heading, std::numbers::pi_v<float>);

    struct Case {
        const char* what;
        std::vector<net::ZonePointInfo> pts;
        std::optional<std::uint32_t> number;
        std::uint16_t zone;
    };
    const Case refused[] = {
        {"no number", pts, std::nullopt, 7},
        {"not listed", pts, 3u, 7},
        {"zone id 0", {point(1, 10, 0, 0)}, 1u, 0},
        {"other zone", pts, 1u, 8},
        {"other instance", {point(1, 10, 0, 7, 1)}, 1u, 7},
        {"ambiguous", {point(1, 10, 0), point(1, 20, 0)}, 1u, 7},
        {"heading 512", {point(1, 10, 512)}, 1u, 7},
        {"heading -1", {point(1, 10, -1)}, 1u, 7},
        {"heading NaN", {point(1, 10, NAN)}, 1u, 7},
        {"x 999999", {point(1, 999999, 0)}, 1u, 7},
        {"x infinite", {point(1, -INFINITY, 0)}, 1u, 7},
    };
    for (const auto& c : refused) EXPECT_FALSE(resolve(c.number, c.pts, c.zone, 0)) << c.what;
}

TEST(LocalTransport, HistoryMessageBytes) {
    Bytes m = history({1, 2, 3}, {4, 5, 6}, Destination{9, 7, 8, 9.5f, 0}, 0x01020304);
    ASSERT_EQ(m.size(), kHistorySize);
    auto f32_at = [&](std::size_t at) {
        float f;
        std::memcpy(&f, m.data() + at, 4);
        return f;
    };
    const float want[3][3] = {{2, 1, 3}, {5, 4, 6}, {8, 7, 9.5f}};  // y, x, z
    for (std::size_t e = 0; e < 3; ++e) {
        // Entries are kEntrySize bytes apart; the kind bytes at 12, 29 and 46 below put that at
        // 17.
        const std::size_t base = e * kEntrySize;
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(f32_at(base + 4 * k), want[e][k]) << e << k;
        EXPECT_EQ(m[base + 12], kEntryKinds[e]);
        // The last argument follows the kind byte in every entry, low byte first.
        EXPECT_EQ((Bytes(m.begin() + base + 13, m.begin() + base + 17)), (Bytes{4, 3, 2, 1}));
    }
    // Pins kEntryKinds to 4, 2 and 3.
    EXPECT_EQ(m[12], 4);
    EXPECT_EQ(m[29], 2);
    EXPECT_EQ(m[46], 3);
}

}  // namespace
}  // namespace ov::local_transport
