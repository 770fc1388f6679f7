// The zone's description from the server: environment clamps, the sky's zone, the world clock,
// the weather sentences and the server's zone points.
#include "game/zone_flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::zone_flow {
namespace {

using E = connect::Event;

// Builds an environment event with a chosen far clip, sky and optional short name, time type 3 and
// four fog entries.
E::ZoneEnvironment environment(float clip_far, std::uint8_t sky = 0, std::optional<std::string> name = {}) {
    E::ZoneEnvironment e;
    e.clip_far = clip_far;
    e.sky = sky;
    e.short_name = std::move(name);
    e.time_type = 3;
    e.fog_colors = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    e.fog_near = {10, 20, 30, 40};
    e.fog_far = {100, 200, 300, 400};
    return e;
}

// A far clip of 10 or less, a negative one, infinity or NaN falls back to 4800. Values such as
// 10.5 and 2500 are kept as given.
TEST(ZoneEnvironment, FarClipOutsideItsRangeIsTheDefault) {
    const struct {
        float clip;
        float want;
    } cases[] = {
        {10.0f, 4800.0f},
        {-3.0f, 4800.0f},
        {std::numeric_limits<float>::infinity(), 4800.0f},
        {std::numeric_limits<float>::quiet_NaN(), 4800.0f},
        {10.5f, 10.5f},
        {2500.0f, 2500.0f},
    };
    for (const auto& c : cases) {
        State z;
        apply(z, environment(c.clip));
        EXPECT_EQ(z.far_clip, c.want) << c.clip;
    }
}

TEST(ZoneEnvironment, FogTableAndTimeTypeAreTaken) {
    State z;
    apply(z, environment(1000.0f));
    EXPECT_EQ(z.time_type, 3);
    // Fog entry i takes colour i, near i and far i from the event's tables, with the near and far
    // distances as floats.
    EXPECT_EQ(z.fog[2], (Fog{{7, 8, 9}, 30.0f, 300.0f}));
    EXPECT_EQ(State{}.fog[0], (Fog{{92, 143, 214}, 1000.0f, 4800.0f})) << "the table before any zone";
}

TEST(ZoneEnvironment, TheSkyIsDrawnForANamedZoneWithASky) {
    State z;
    z.short_name = "meadow";
    // The sky zone uses the event's short name when it has one and the current name otherwise. It
    // is drawn only when the sky number is nonzero and a name exists.
    EXPECT_EQ(apply(z, environment(1000.0f, 3)), (SkyZone{"meadow", true})) << "no name: the current zone";
    EXPECT_EQ(apply(z, environment(1000.0f, 0)), (SkyZone{"meadow", false})) << "sky number 0";
    EXPECT_EQ(apply(z, environment(1000.0f, 3, "valley")), (SkyZone{"valley", true}));
    z.short_name.clear();
    EXPECT_EQ(apply(z, environment(1000.0f, 3)), (SkyZone{"", false})) << "no zone name at all";
}

// The clock holds minutes into the day, hour * 60 + minute, capped at 1439: 12:30 gives 750, while
// 25:00 and 255:255 give 1439.
TEST(WorldClock, HourAndMinuteWithinTheDay) {
    const struct {
        std::uint8_t hour, minute;
        float want;
    } cases[] = {{0, 0, 0.0f}, {23, 59, 1439.0f}, {25, 0, 1439.0f}, {12, 30, 750.0f}, {255, 255, 1439.0f}};
    for (const auto& c : cases) {
        std::optional<float> clock;
        zone_flow::apply(clock, E::TimeOfDay{c.hour, c.minute});
        ASSERT_TRUE(clock);
        EXPECT_EQ(*clock, c.want) << int(c.hour) << ":" << int(c.minute);
    }
}

// The weather kind is stored and announced in one chat line; kinds 0 and 1 give the same clearing
// sentence.
TEST(Weather, KindAndSentence) {
    const struct {
        std::uint32_t kind;
        const char* sentence;
    } cases[] = {{2, "Snow begins to fall."},
                 {49, "It begins to rain."},
                 {1, "The weather clears."},
                 {0, "The weather clears."}};
    for (const auto& c : cases) {
        State z;
        chat_log::Log chat;
        apply(z, chat, E::Weather{{c.kind, 7}});
        EXPECT_EQ(z.weather, c.kind);
        ASSERT_EQ(chat.lines.size(), 1u);
        EXPECT_EQ(chat.lines.back(), c.sentence);
    }
}

TEST(NewZone, NamesAndTimeType) {
    State z;
    z.time_type = 4;
    // Entering a zone sets both names, using the short name when the long one is empty, and resets
    // the time type to 0.
    on_new_zone(z, "meadow", "");
    EXPECT_EQ(z.short_name, "meadow");
    EXPECT_EQ(z.display_name, "meadow") << "an empty long name shows the short one";
    EXPECT_EQ(z.time_type, 0);
    on_new_zone(z, "valley", "The Green Valley");
    EXPECT_EQ(z.display_name, "The Green Valley");
}

TEST(ZonePoints, TheServersPointsReplaceTheOldOnes) {
    State z;
    z.server_zone_points = {net::ZonePointInfo{1}};
    net::ZonePointInfo p;
    p.number = 4;
    p.zone_id = 12;
    // The server's list replaces the old one, so one old point and two new ones leave two.
    apply(z, E::ZonePoints{{p, p}});
    ASSERT_EQ(z.server_zone_points.size(), 2u);
    EXPECT_EQ(z.server_zone_points[0].zone_id, 12);
}

}  // namespace
}  // namespace ov::zone_flow
