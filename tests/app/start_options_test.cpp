// Start-up options and test modes: how each variable is read, the crowd's layout and the pose.
#include "app/start_options.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/environment.hpp"

namespace {

using namespace ov;
using app::StartOptions;

// Builds an Environment from only the listed variables and reads the options through it, so each
// case sees nothing else.
StartOptions read(env::Environment::Vars vars) { return app::read_start_options(env::Environment(std::move(vars))); }

TEST(StartOptions, NumbersAndWords) {
    // With no variables set, every field keeps the value-initialised default of StartOptions.
    EXPECT_EQ(read({}), StartOptions{});
    struct Case {
        const char* name;
        const char* value;
        std::optional<std::uint8_t> tab;
        std::optional<std::uint32_t> crowd;
        std::optional<std::uint8_t> window;
    };
    // The same text goes to all three variables, so each row shows how the readers differ. The tab
    // is capped at 4 (9 and 256 read as 4) and falls to 0 when unreadable. The crowd keeps the
    // full 32-bit value and falls back to 8 when unreadable. The window takes only 0..255 and is
    // otherwise unset. A leading space, a minus sign or a value past 32 bits (4294967296) is
    // unreadable for all three.
    const Case cases[] = {
        {"plain", "3", 3, 3, 3},
        {"a plus sign", "+2", 2, 2, 2},
        {"past the last tab", "9", 4, 9, 9},
        {"empty", "", 0, 8, std::nullopt},
        {"a word", "x", 0, 8, std::nullopt},
        {"a lone sign", "+", 0, 8, std::nullopt},
        {"negative", "-1", 0, 8, std::nullopt},
        {"spaces", " 3", 0, 8, std::nullopt},
        {"zero", "0", 0, 0, 0},
        {"the largest window", "255", 4, 255, 255},
        {"past a byte", "256", 4, 256, std::nullopt},
        {"overflow", "4294967296", 0, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        const StartOptions o = read({{"OPEN_OPTIONS", c.value}, {"FAKE_CROWD", c.value}, {"FAKE_WINDOW", c.value}});
        EXPECT_EQ(o.options_tab, c.tab) << c.name;
        EXPECT_EQ(o.crowd, c.crowd) << c.name;
        EXPECT_EQ(o.window, c.window) << c.name;
    }

    // Only the exact lower-case words select a turn; other case, padding or other words leave it
    // unset.
    EXPECT_EQ(read({{"FAKE_TURN", "left"}}).turn, app::Turn::Left);
    EXPECT_EQ(read({{"FAKE_TURN", "right"}}).turn, app::Turn::Right);
    for (const char* other : {"Left", "RIGHT", " left", "", "up"})
        EXPECT_FALSE(read({{"FAKE_TURN", other}}).turn) << other;

    // These are presence flags, so FAKE_MOVE set to "0" still turns fake_move on; the zone and
    // pose are kept as raw text.
    const StartOptions flags = read({{"FIRST_PERSON", ""},
                                     {"FAKE_MOVE", "0"},
                                     {"FAKE_SERVERSEL", ""},
                                     {"FAKE_ZONE", "greywood"},
                                     {"FAKE_POSE", "1,2,3,4"}});
    EXPECT_TRUE(flags.first_person && flags.fake_move && flags.serversel) << "any value, even empty, sets them";
    EXPECT_EQ(flags.zone, "greywood");
    EXPECT_EQ(flags.pose, "1,2,3,4");

    // A value that is not text counts as unset.
    const StartOptions invalid = read({{"OPEN_OPTIONS", "\xff"}, {"FIRST_PERSON", "\xc3"}, {"FAKE_CROWD", "\x80"}});
    EXPECT_FALSE(invalid.options_tab);
    EXPECT_FALSE(invalid.first_person);
    EXPECT_FALSE(invalid.crowd);
}

// Spawn ids start at 1 and even indices are NPCs; index 5 gets the same race and gender as index
// 0.
TEST(StartOptions, CrowdLayout) {
    const char* names[] = {"Gnoll0", "Human1", "Dwarf2", "DarkElf3", "Skeleton4", "Gnoll5"};
    const std::uint32_t races[] = {39, 1, 8, 6, 60, 39};
    const std::uint8_t genders[] = {2, 0, 0, 1, 0, 2};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const app::CrowdActor a = app::crowd_actor(i, 6);
        EXPECT_EQ(a.spawn_id, i + 1);
        EXPECT_EQ(a.name, names[i]);
        EXPECT_EQ(a.npc, i % 2 == 0);
        EXPECT_EQ(a.race, races[i]);
        EXPECT_EQ(a.gender, genders[i]);
    }
    // Actor 0 gets the fixed offset (12, 30) instead of a point on a ring.
    EXPECT_EQ(app::crowd_actor(0, 8).offset, (std::array<float, 2>{12.0f, 30.0f}));
    // Actor 2 of 8: radius 80 + 120, a quarter turn.
    const auto a2 = app::crowd_actor(2, 8).offset;
    // Index 2 of 8 is two eighths of a turn. At 90 degrees x is cos(pi/2) × 200, which is zero
    // only within float rounding, hence the tolerance.
    EXPECT_NEAR(a2[0], 0.0f, 1e-4);
    EXPECT_NEAR(a2[1], 200.0f, 1e-4);
    // Actor 4 of 8: radius 80, half a turn.
    const auto a4 = app::crowd_actor(4, 8).offset;
    EXPECT_NEAR(a4[0], -80.0f, 1e-4);
    EXPECT_NEAR(a4[1], 0.0f, 1e-4);
}

TEST(StartOptions, PoseText) {
    // Whitespace around each field, including a tab, is skipped, and the exponent form 3e1 reads
    // as 30.
    const auto p = app::parse_pose(" 10.5 , -20,3e1,\t-90 ");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 10.5f);
    EXPECT_FLOAT_EQ(p->y, -20.0f);
    EXPECT_FLOAT_EQ(p->z, 30.0f);
    EXPECT_FLOAT_EQ(p->heading_degrees, -90.0f);
    EXPECT_TRUE(app::parse_pose("+1,2,3,4"));
    // A pose needs exactly four finite comma-separated numbers. Missing or extra fields, a
    // trailing comma, other separators, NaN, infinity, a value past float range (1e50), a doubled
    // sign or a space inside a field are all rejected.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,2,,4", "", "1,2,3,x", "1,2,3,4,", "1;2;3;4", "nan,0,0,0",
                            "0,0,0,inf", "1e50,0,0,0", "+-1,0,0,0", "1 2,3,4,5"})
        EXPECT_FALSE(app::parse_pose(bad)) << bad;

    // Headings wrap into [0, 2π): -90 degrees becomes 270, which is 3π/2, and 450 becomes 90,
    // which is π/2.
    EXPECT_NEAR(app::pose_heading_radians(-90.0f), 3.0f * std::numbers::pi_v<float> / 2.0f, 1e-5);
    EXPECT_NEAR(app::pose_heading_radians(450.0f), std::numbers::pi_v<float> / 2.0f, 1e-5);
    // Units run 512 to a turn: -90 wraps to 270 and 270/360 × 512 = 384, 720 wraps to 0, and
    // 45/360 × 512 = 64.
    EXPECT_FLOAT_EQ(app::pose_heading_units(-90.0f), 384.0f);
    EXPECT_FLOAT_EQ(app::pose_heading_units(720.0f), 0.0f);
    EXPECT_FLOAT_EQ(app::pose_heading_units(45.0f), 64.0f);
}

}  // namespace
