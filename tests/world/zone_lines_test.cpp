// The zone-line test: circles of the zone points file without BSP data, BSP zone lines with it,
// the 3 s rest, requests for other zones and same-zone transports with their status texts.
#include "world/zone_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "support/log_capture.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone_lines {
namespace {

/// A terrain whose BSP splits at render `axis` = `at`: region 2 beyond it, region 1 before.
zone::ZoneMesh split_terrain(int axis, float at, zone::ZoneLine beyond, std::optional<zone::ZoneLine> before = {}) {
    zone::BspVisibility b;
    zone::BspNode::Split split;
    (axis == 0 ? split.nx : axis == 1 ? split.ny : split.nz) = 1.0f;
    split.d = -at;
    split.front = 1;
    split.back = 2;
    b.nodes = {{split}, {zone::BspNode::Leaf{2}}, {zone::BspNode::Leaf{1}}};
    b.sets = {{}, {1, 2}};
    b.set_of_region = {0, 1, 1};
    b.zone_lines.emplace(2, beyond);
    if (before) b.zone_lines.emplace(1, *before);
    zone::ZoneMesh m;
    m.bsp = std::move(b);
    return m;
}

zone::ZoneLine absolute(std::uint16_t zone) { return {zone::ZoneLine::Absolute{zone}}; }
zone::ZoneLine reference(std::uint32_t number) { return {zone::ZoneLine::Reference{number}}; }

/// Records what the test asked of the connection and answers as told.
struct FakeConnection {
    bool connected = true;
    bool accept = true;
    std::vector<std::pair<std::uint16_t, std::array<float, 3>>> requests;
    std::vector<Bytes> histories;

    Outcome run(float& cooldown, float dt, const Input& in) {
        auto request = [&](std::uint16_t target, const std::array<float, 3>& p) {
            requests.emplace_back(target, p);
            return accept;
        };
        auto send = [&](ByteSpan h) {
            histories.emplace_back(h.begin(), h.end());
            return accept;
        };
        return zone_lines::run(cooldown, dt, in, Links{connected, request, send});
    }
};

float f32_at(const Bytes& b, std::size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

const std::vector<net::ZonePointInfo> kPoints{
    {1, 5, 6, 7, 0, 8, 0},
    {3, 50.0f, 60.0f, 7.5f, 256.0f, 7, 0},
};

TEST(ZoneLines, WithoutBspTheZonePointsCirclesLead) {
    const zone::ZoneMesh flat;
    const zone_points::Table table{{"town", {{0, 0, 40, 12}}}};
    Input in;
    in.terrain = &flat;
    in.zone_name = "town";
    in.zone_points = &table;
    in.position = {30, 20, 99};  // inside the circle; the height plays no part
    FakeConnection c;
    float cooldown = 0;
    test::LogCapture log("ov_client");
    const Outcome out = c.run(cooldown, 0.016f, in);
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_EQ(c.requests[0].first, 12);
    EXPECT_EQ(c.requests[0].second, in.position);
    EXPECT_EQ(out.status, "at original zone line \u2014 requesting zone 12\u2026");
    EXPECT_FALSE(out.arrival);
    EXPECT_EQ(cooldown, kCooldown);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "info: zone departure: source='town' target=12 position=(30.000,20.000,99.000)"});

    // Resting: nothing for 3 s of frames, then the test runs again.
    c.run(cooldown, 2.5f, in);
    EXPECT_EQ(c.requests.size(), 1u);
    EXPECT_FLOAT_EQ(cooldown, 0.5f);
    c.run(cooldown, 0.5f, in);
    EXPECT_EQ(c.requests.size(), 2u);

    // Outside the circle, for another zone or without an entry: nothing.
    cooldown = 0;
    in.position = {41, 0, 0};
    EXPECT_FALSE(c.run(cooldown, 0.1f, in).status);
    in.position = {0, 0, 0};
    in.zone_name = "Town";
    EXPECT_FALSE(c.run(cooldown, 0.1f, in).status);
    EXPECT_EQ(c.requests.size(), 2u);
    EXPECT_EQ(cooldown, 0.0f);
}

TEST(ZoneLines, ARefusedRequestChangesNothingAndIsTriedNextFrame) {
    const zone::ZoneMesh terrain = split_terrain(0, 100, absolute(9));
    Input in;
    in.terrain = &terrain;
    in.position = {0, 150, 0};  // game y is render x
    FakeConnection c;
    c.accept = false;
    float cooldown = 0;
    EXPECT_FALSE(c.run(cooldown, 0.1f, in).status);
    EXPECT_FALSE(c.run(cooldown, 0.1f, in).status);
    EXPECT_EQ(c.requests.size(), 2u);
    EXPECT_EQ(cooldown, 0.0f);
    c.connected = false;
    EXPECT_FALSE(c.run(cooldown, 0.1f, in).status);
    EXPECT_EQ(c.requests.size(), 2u);
}

TEST(ZoneLines, WithBspTheTerrainsLinesLeadAndTheFileIsNotRead) {
    const zone::ZoneMesh terrain = split_terrain(0, 100, reference(3));
    const zone_points::Table table{{"town", {{0, 0, 1000, 12}}}};
    Input in;
    in.terrain = &terrain;
    in.zone_name = "town";
    in.zone_points = &table;
    in.position = {0, 50, 0};
    FakeConnection c;
    float cooldown = 0;
    c.run(cooldown, 0.1f, in);
    EXPECT_TRUE(c.requests.empty());
    // A line naming a zone point resolves only once the server has sent its points.
    in.position = {0, 150, 0};
    c.run(cooldown, 0.1f, in);
    EXPECT_TRUE(c.requests.empty());
    in.server_zone_points = kPoints;
    // Without a profile every line leads to another zone.
    c.run(cooldown, 0.1f, in);
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_EQ(c.requests[0].first, 7);
    // Non-finite positions are in no region.
    cooldown = 0;
    in.position = {0, std::nanf(""), 0};
    c.run(cooldown, 0.1f, in);
    EXPECT_EQ(c.requests.size(), 1u);
}

TEST(ZoneLines, SameZoneTransportMovesThePlayerWhenTheHistoryIsSent) {
    const zone::ZoneMesh terrain = split_terrain(0, 100, reference(3));
    Input in;
    in.terrain = &terrain;
    in.zone_name = "town";
    in.server_zone_points = kPoints;
    in.position = {0, 150, 0};
    in.profile = Profile{7, 0, 3};
    in.session_ms = 4321;
    FakeConnection c;
    float cooldown = 0;
    test::LogCapture log("ov_client");
    const Outcome out = c.run(cooldown, 0.1f, in);
    EXPECT_TRUE(c.requests.empty());
    ASSERT_EQ(c.histories.size(), 1u);
    const Bytes& h = c.histories[0];
    ASSERT_EQ(h.size(), local_transport::kHistorySize);
    // Without a departure pair the position is reported twice; y first, then x, then z.
    EXPECT_EQ(f32_at(h, 0), 150.0f);
    EXPECT_EQ(f32_at(h, 17), 150.0f);
    EXPECT_EQ(f32_at(h, 34), 50.0f);
    EXPECT_EQ(f32_at(h, 38), 60.0f);
    EXPECT_EQ(out.status, std::string(kTeleported));
    ASSERT_TRUE(out.arrival);
    EXPECT_EQ(out.arrival->number, 3u);
    EXPECT_FLOAT_EQ(out.arrival->heading, std::numbers::pi_v<float>);
    EXPECT_EQ(cooldown, kCooldown);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("info: local teleport: zone='town' point=3", 0), 0u) << log.lines()[0];

    cooldown = 0;
    c.accept = false;
    const Outcome unsent = c.run(cooldown, 0.1f, in);
    EXPECT_EQ(unsent.status, std::string(kTeleportUnsent));
    EXPECT_FALSE(unsent.arrival);
    EXPECT_EQ(cooldown, kCooldown);
    cooldown = 0;
    c.connected = false;
    EXPECT_EQ(c.run(cooldown, 0.1f, in).status, std::string(kTeleportUnsent));
}

TEST(ZoneLines, SameZoneWithoutArrivalOrWhileDeadOrObserving) {
    // A line giving this zone directly has no zone point to arrive at.
    const zone::ZoneMesh terrain = split_terrain(0, 100, absolute(7));
    Input in;
    in.terrain = &terrain;
    in.server_zone_points = kPoints;
    in.position = {0, 150, 0};
    in.profile = Profile{7, 0, 3};
    FakeConnection c;
    float cooldown = 0;
    EXPECT_EQ(c.run(cooldown, 0.1f, in).status, std::string(kNoArrival));
    EXPECT_EQ(cooldown, kCooldown);
    // Once per rest.
    EXPECT_FALSE(c.run(cooldown, 1.0f, in).status);

    const zone::ZoneMesh good = split_terrain(0, 100, reference(3));
    in.terrain = &good;
    for (int which = 0; which < 2; ++which) {
        in.dead = which == 0;
        in.observing = which == 1;
        cooldown = 0;
        const Outcome out = c.run(cooldown, 0.1f, in);
        EXPECT_FALSE(out.status);
        EXPECT_FALSE(out.arrival);
        EXPECT_EQ(cooldown, kCooldown);
    }
    EXPECT_TRUE(c.histories.empty());
    EXPECT_TRUE(c.requests.empty());
    // Another instance of the same zone is no arrival either.
    in.dead = in.observing = false;
    in.profile->instance = 1;
    cooldown = 0;
    EXPECT_EQ(c.run(cooldown, 0.1f, in).status, std::string(kNoArrival));
}

TEST(ZoneLines, AStandingHumanIsAlsoTestedAtItsFeet) {
    // Above game height 10 a line to zone 9; below it the line of zone point 3 back into zone 7.
    const zone::ZoneMesh terrain = split_terrain(1, 10, absolute(9), reference(3));
    Input in;
    in.terrain = &terrain;
    in.server_zone_points = kPoints;
    in.position = {1, 2, 11};
    in.origin_offset = 3.75f;
    in.profile = Profile{7, 0, 1};
    in.own_pose = 100;
    FakeConnection c;
    float cooldown = 0;
    const Outcome out = c.run(cooldown, 0.1f, in);
    EXPECT_TRUE(c.requests.empty());
    ASSERT_EQ(c.histories.size(), 1u);
    // The departure pair: the feet (z + 1.9 + 0.25 - 3.75) and the head (z + 1.9).
    EXPECT_NEAR(f32_at(c.histories[0], 8), 9.4f, 1e-5f);
    EXPECT_NEAR(f32_at(c.histories[0], 25), 12.9f, 1e-5f);
    EXPECT_TRUE(out.arrival);

    // Sitting, or without the own actor, only the position counts.
    in.own_pose = 110;
    cooldown = 0;
    c.run(cooldown, 0.1f, in);
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_EQ(c.requests[0].first, 9);
}

}  // namespace
}  // namespace ov::zone_lines
