// The zone's light file, the reference lighting override and its trace, and the score that ranks
// lights for a point.
#include "world/light_sources.hpp"

#include <gtest/gtest.h>

#include "support/gltf_builder.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::lighting {
namespace {

TEST(LightInstances, LinesAreCountedWithBlankAndCommentLines) {
    // Each line holds x,y,z,radius,r,g,b. Comment lines and blank lines are skipped but still
    // counted for line numbers. CRLF endings, padding spaces and exponents such as -1e1 are all
    // accepted.
    auto ok = parse_instances("# lights\r\n\n 1, 2, 3, 10, 1, 0.5, 0 \r\n4,5,6,0,1,1,1\n-1e1,0,0,2.5,0,0,1");
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(ok->size(), 2u) << "the radius-0 line makes no light";
    // The fourth PointLight field is always 0 for parsed lights.
    EXPECT_EQ((*ok)[0], (PointLight{{1, 2, 3}, 10, {1, 0.5f, 0}, 0}));
    EXPECT_EQ((*ok)[1].position[0], -10.0f);
    EXPECT_TRUE(parse_instances("")->empty());
    EXPECT_TRUE(parse_instances("\n\n")->empty());

    struct Case {
        const char* text;
        const char* error;
    };
    // A colour channel of 1.5, six fields, a negative radius and inf share the range error. A
    // trailing comma, which makes an empty eighth field, a non-number and a trailing comment each
    // give "invalid number".
    const Case cases[] = {
        {"# c\n\n1,2,3,4,1.5,0,0\n", "light_instances line 3: invalid position/radius/color"},
        {"1,2,3,4,1,0\n", "light_instances line 1: invalid position/radius/color"},
        {"1,2,3,-4,1,0,0", "light_instances line 1: invalid position/radius/color"},
        {"1,2,inf,4,1,0,0", "light_instances line 1: invalid position/radius/color"},
        {"\n1,2,3,4,1,0,0,\n", "light_instances line 2: invalid number"},
        {"1,2,3,4,1,0,x", "light_instances line 1: invalid number"},
        {"1,2,3,4,1,0,0 # light", "light_instances line 1: invalid number"},
        {"1,2,3,4,1,0,0\n\xff", "stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_instances(c.text).error(), c.error) << c.text;
}

TEST(LightInstances, LoadedFromBesideTheZoneFile) {
    test::TempDir dir;
    const std::string zone = (dir / "zone.gltf").string();
    // The light file is looked for as light_instances.txt in the zone file's own directory.
    auto none = load_instances(zone);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << "no file: no lights, no error";
    const std::string path = (dir / "light_instances.txt").string();
    test::write_bytes(path, "0,0,0,5,1,1,1\n");
    EXPECT_EQ(load_instances(zone)->size(), 1u);
    test::write_bytes(path, "0,0,0,5,1,1\n");
    // Errors from the file are prefixed with its path and a colon.
    EXPECT_EQ(load_instances(zone).error(), path + ": light_instances line 1: invalid position/radius/color");
    test::write_bytes(path, "\xfe\xff");
    EXPECT_EQ(load_instances(zone).error(), path + ": stream did not contain valid UTF-8");
}

TEST(ReferenceLighting, NineNumbersWithTheirRules) {
    test::LogCapture log("ov_client::lighting");
    // The nine numbers are ambient RGB, directional RGB and the toward-sun direction. Spaces
    // around them are trimmed.
    const auto ok = reference_environment(" 0.2, 0.2,0.2 ,1,1,1, 0,1,0");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->ambient, (std::array<float, 3>{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(ok->toward_sun, (std::array<float, 3>{0, 1, 0}));
    EXPECT_FALSE(reference_environment(std::nullopt));
    EXPECT_FALSE(reference_environment("0.2,0.2,0.2,1,1,1,0,1,x")) << "not a number: silently nothing";
    EXPECT_FALSE(reference_environment("0.2,0.2,0.2,1,1,1,0,1")) << "eight numbers";
    // A direction of length 0.01 is refused, while the length 1 above passes.
    EXPECT_FALSE(reference_environment("0.2,0.2,0.2,1,1,1,0,0,0.01")) << "direction too short";
    EXPECT_FALSE(reference_environment("0.2,-0.2,0.2,1,1,1,0,1,0")) << "negative colour";
    const auto lines = log.lines();
    // Four lines are logged: the info from the one success and three warnings. A nullopt input and
    // a non-number both log nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "info: reference-only captured lighting override active; not production environment selection");
    EXPECT_EQ(lines[1],
              "warning: invalid REFERENCE_LIGHTING; expected ambient RGB, directional RGB, toward-sun render XYZ");
}

TEST(ReferenceLighting, TraceLogsOnlyChanges) {
    test::LogCapture log("ov_client::lighting");
    ReferenceTrace trace;
    const PointLight lantern{{1, 2, 3}, 25, {0.996f, 0.9412f, 0.6274f}, 0};
    trace.trace(false, 1, lantern);
    EXPECT_TRUE(log.lines().empty()) << "nothing without the override";
    // With the override on, the first light is logged, and the repeated identical call adds
    // nothing.
    trace.trace(true, 1, lantern);
    trace.trace(true, 1, lantern);
    PointLight moved = lantern;
    // -0.0 + 1.0 equals the original 1.0, so this light compares equal and logs nothing.
    moved.position[0] = -0.0f + 1.0f;
    trace.trace(true, 1, moved);
    trace.trace(true, 1, std::nullopt);
    trace.trace(true, 2, std::nullopt);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The log prints the radius as the fourth position_radius value and the light's fourth field
    // as the fourth colour value.
    EXPECT_EQ(lines[0],
              "info: reference local light: type=1 definition=Some(PointLight { position_radius: [1.0, 2.0, 3.0, "
              "25.0], color: [0.996, 0.9412, 0.6274, 0.0] })");
    EXPECT_EQ(lines[1], "info: reference local light: type=1 definition=None");
    EXPECT_EQ(lines[2], "info: reference local light: type=2 definition=None");
}

net::InvItem item(std::uint32_t slot, std::uint8_t light, std::uint8_t item_class = 0) {
    net::InvItem i;
    i.slot = slot;
    i.light = light;
    i.item_class = item_class;
    return i;
}

TEST(InventoryLight, WornAndPackLightsByLevel) {
    struct Case {
        std::vector<net::InvItem> items;
        std::uint8_t want;
    };
    // Each case expects the raw light byte of the winning item, not its level. The notes give the
    // levels that decided it.
    const std::vector<Case> cases = {
        {{}, 0},
        {{item(22, 13), item(3, 8)}, 8},               // worn level 10 beats the pack's 5
        {{item(2, 3), item(22, 12)}, 12},              // the pack's level 4 beats worn level 3
        {{item(2, 3), item(22, 9)}, 3},                // equal levels: the worn light
        {{item(5, 12), item(1, 14), item(0, 1)}, 14},  // equal worn levels: the lowest slot stays
        {{item(23, 10, 1), item(22, 14), item(24, 15), item(21, 8), item(30, 8), item(20, 200)}, 0},
        {{item(22, 9), item(29, 10), item(25, 11)}, 10},  // the highest pack slot wins
    };
    for (const Case& c : cases) EXPECT_EQ(inventory_light(c.items), c.want);
}

TEST(SelectThree, ALightAtThePointScoresAgainstTheDistanceFloor) {
    const PointLight here{{5, 5, 5}, 3, {0.5f, 0.25f, -1}, 0};
    // 9 matches the radius 3 squared, times 0.5 from the colour, over the 0.0001 floor that stands
    // in for a zero distance.
    EXPECT_FLOAT_EQ(light_score(here, {5, 5, 5}), 9.0f * 0.5f / 0.0001f);
    const PointLight far{{500, 0, 0}, 1, {1, 1, 1}, 0};
    const PointLight black{{5, 5, 5}, 3, {0, 0, 0}, 0};
    const std::vector<PointLight> lights{far, black, here};
    // The black light sits at the same point but is never chosen, so a zero colour keeps a light
    // out. The empty third slot holds a default PointLight.
    const auto chosen = select_three(lights, {5, 5, 5});
    EXPECT_EQ(chosen.lights[0], here);
    EXPECT_EQ(chosen.lights[1], far) << "a far light still fills a slot when few are near";
    EXPECT_EQ(chosen.lights[2], PointLight{});
}

}  // namespace
}  // namespace ov::lighting
