// Actor brightness from the terrain, the eased brightness, the underwater fog, the radii sources,
// environment colours, vision and the direction toward the light.
#include "world/environment.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.hpp"
#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/fog.hpp"
#include "world/zone_mesh.hpp"

namespace ov {
namespace {

using zone::test::MeshBuilder;
using zone::test::Surface;

// A floor whose vertices all carry the outdoor-light weight `w`.
zone::ZoneMesh floor_mesh(float x0, float z0, float x1, float z1, float y, float w, Surface s = {}) {
    // The weight lives in the alpha channel of each vertex colour, so this overwrites whatever
    // alpha MeshBuilder gave the floor.
    zone::ZoneMesh m = MeshBuilder().floor(x0, z0, x1, z1, y, s).build();
    for (auto& v : m.vertices) v.color[3] = w;
    return m;
}

// The callers treat each MeshBuilder floor as six vertices: the range starting at 0 is the first
// floor and the range starting at 6 is the second.
void set_weight(zone::ZoneMesh& m, std::size_t first, std::size_t count, float w) {
    for (std::size_t i = first; i < first + count; ++i) m.vertices[i].color[3] = w;
}

// ---- Brightness under an actor --------------------------------------------------------------

constexpr float kLit = static_cast<float>(765.0 / 256.0 * 0.33333299);

TEST(ActorBrightness, ProbesFindTheSurfaceUnderAroundOrFarBelowTheActor) {
    EXPECT_FLOAT_EQ(*floor_mesh(-50, -50, 50, 50, 0, 1.0f).source_actor_brightness({0, 3, 0}, 3), kLit);
    EXPECT_FLOAT_EQ(*floor_mesh(-50, -50, 50, 50, 0, 0.0f).source_actor_brightness({0, 3, 0}, 3), 0.1f);

    // 100 below: probes 1 and 2 miss, the deep probe finds it (weights 0.5: bytes of 128).
    const float half = static_cast<float>(384.0 / 256.0 * 0.33333299);
    // The floor is 100 below the actor, and 384 / 256 × 0.33333299 ≈ 0.5, so a weight of 0.5 gives
    // about half brightness.
    EXPECT_FLOAT_EQ(*floor_mesh(-50, -50, 50, 50, -100, 0.5f).source_actor_brightness({0, 0, 0}, 1), half);

    // Over a hole, with the floor's edge 5 units away: the side probe at +10 x finds it.
    EXPECT_FLOAT_EQ(*floor_mesh(5, -50, 50, 50, 0, 0.5f).source_actor_brightness({0, 3, 0}, 3), half);

    // Nothing within reach: fully lit.
    EXPECT_FLOAT_EQ(*floor_mesh(-50, -50, 50, 50, -1000, 0.0f).source_actor_brightness({0, 3, 0}, 3), 1.0f);
    // An empty mesh with radius 0 still returns a value, so a radius of zero passes the input
    // check.
    EXPECT_FLOAT_EQ(*zone::ZoneMesh().source_actor_brightness({0, 0, 0}, 0), 1.0f);
}

TEST(ActorBrightness, WaterIsLookedThroughAndABadInputGivesNothing) {
    zone::ZoneMesh m = MeshBuilder()
                           .floor(-50, -50, 50, 50, 0, Surface{.water = true})
                           .floor(-50, -50, 50, 50, -50, Surface{})
                           .build();
    // Only the water surface is made dark. Reading kLit proves the probe went through the water to
    // the lit floor below instead of stopping at the water and reading 0.1.
    set_weight(m, 0, 6, 0.0f);
    EXPECT_FLOAT_EQ(*m.source_actor_brightness({0, 3, 0}, 3), kLit) << "the lit floor under the water";

    const zone::ZoneMesh lit = floor_mesh(-50, -50, 50, 50, 0, 1.0f);
    // A NaN position, a negative radius and an infinite radius each give nullopt.
    EXPECT_FALSE(lit.source_actor_brightness({0, NAN, 0}, 3));
    EXPECT_FALSE(lit.source_actor_brightness({0, 3, 0}, -0.5f));
    EXPECT_FALSE(lit.source_actor_brightness({0, 3, 0}, INFINITY));
    // -0.0 compares equal to 0, so it is accepted like a radius of zero.
    EXPECT_TRUE(lit.source_actor_brightness({0, 3, 0}, -0.0f));
    // The segment ends 5 units above the floor, which is beyond the 0.5 reach, so nothing is hit.
    EXPECT_FALSE(lit.source_triangle_brightness({0, 10, 0}, {0, 5, 0}));
    EXPECT_FLOAT_EQ(*lit.source_triangle_brightness({0, 10, 0}, {0, 0.4f, 0}), kLit) << "a sphere of 0.5 touches";
}

// ---- Eased brightness and the underwater fog ------------------------------------------------

TEST(FogBrightness, EasesTowardTheTargetAndMovesTheShownValueSlowly) {
    // A target is accepted only in [0.1, 1]: 0.05, 1.2 and NaN are refused, while both ends are
    // accepted.
    EXPECT_FALSE(fog::Brightness::make(0, 0.05f));
    EXPECT_FALSE(fog::Brightness::make(0, 1.2f));
    EXPECT_FALSE(fog::Brightness::make(0, NAN));
    EXPECT_TRUE(fog::Brightness::make(0, 0.1f));
    EXPECT_TRUE(fog::Brightness::make(0, 1.0f));

    auto b = *fog::Brightness::make(1000, 0.2f);
    // After 100 ms, current moves 100 × 0.004 = 0.4 of the gap, 0.2 + 0.4 × 0.4 = 0.36. The
    // returned shown value only steps from 0.2 to 0.21.
    EXPECT_FLOAT_EQ(*b.advance(1100, 0.6f), 0.21f);
    EXPECT_FLOAT_EQ(b.current, 0.36f);
    // A nullopt target keeps the previous target of 0.6. The shown value again moves by 0.01, even
    // though 300 ms passed this time instead of 100, so its step does not grow with elapsed time.
    EXPECT_FLOAT_EQ(*b.advance(1400, std::nullopt), 0.22f);
    EXPECT_FLOAT_EQ(b.current, 0.6f) << "after 250 ms or more the value is the target";

    const auto before = b;
    EXPECT_FALSE(b.advance(1500, 1.5f));
    EXPECT_EQ(b.time, before.time) << "an invalid target changes nothing";
    EXPECT_EQ(b.displayed, before.displayed);

    // The times are unsigned 32-bit: 0x10 − 0xFFFFFFF0 wraps to 32 ms, not a huge negative gap.
    auto w = *fog::Brightness::make(0xFFFFFFF0u, 0.5f);
    w.advance(0x10u, 1.0f);  // 32 ms across the wrap
    // 0.5 + 32 × 0.004 × (1.0 − 0.5) = 0.564.
    EXPECT_NEAR(w.current, 0.5f + 32 * 0.004f * 0.5f, 1e-6f);
}

// The zone fog colour is packed with its first channel in the low byte, as the 100 | 150 << 8 |
// 200 << 16 case shows. Every valid case yields the same fog range, 0 to 300.
TEST(FogWater, ColoursFromTheMixTheZoneFogAndTheWater) {
    struct Case {
        float m;
        std::uint32_t fog;
        std::array<std::uint8_t, 3> want;
    };
    const Case cases[] = {
        {1.0f, 0xFFFFFF, {240, 255, 255}},
        {0.1f, 0x000000, {1, 2, 1}},
        {0.5f, 100u | 150u << 8 | 200u << 16, {27, 98, 85}},
    };
    for (const Case& c : cases) {
        const auto w = fog::water(c.m, c.fog, fog::kWaterColor);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->rgb, c.want) << c.m;
        EXPECT_EQ(w->start, 0.0f);
        EXPECT_EQ(w->end, 300.0f);
    }
    // A mix above 1, a negative water channel and a NaN mix each give nullopt.
    EXPECT_FALSE(fog::water(1.5f, 0, fog::kWaterColor));
    EXPECT_FALSE(fog::water(0.5f, 0, {0.1f, -0.1f, 0.1f}));
    EXPECT_FALSE(fog::water(NAN, 0, fog::kWaterColor));
}

TEST(FogRadii, SourceSkeletonRadiiFile) {
    test::TempDir dir;
    // Each call overwrites the same file and parses it again, so every case starts from fresh
    // contents.
    auto write = [&](const std::string& text) {
        test::write_bytes(dir / "radii.json", text);
        return fog::source_radii((dir / "radii.json").string());
    };
    // Unknown top-level keys such as "other" are ignored. Only the "source_skeleton_radii" object
    // is read.
    auto ok = write(R"({"source_skeleton_radii": {"HUM_HS_DEF": 2.5}, "other": 1})");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->at("HUM_HS_DEF"), 2.5f);
    // A key of the wrong shape, a radius of 0 or 1001, an empty object and a missing section all
    // share one error message.
    for (const char* bad :
         {R"({"source_skeleton_radii": {"HUM": 2.5}})", R"({"source_skeleton_radii": {"HUM_HS_DEF": 0}})",
          R"({"source_skeleton_radii": {"HUM_HS_DEF": 1001}})", R"({"source_skeleton_radii": {"HS_DEF": 1}})",
          R"({"source_skeleton_radii": {}})", R"({"radii": {}})"})
        EXPECT_EQ(write(bad).error(), "invalid original actor bounds") << bad;
    EXPECT_NE(write("{").error().find("invalid JSON"), std::string::npos);
    // The file is one byte over 1 MiB and contains only spaces. The size limit is reported rather
    // than a JSON error, so the size is checked before parsing.
    test::write_bytes(dir / "radii.json", std::string(1024 * 1024 + 1, ' '));
    EXPECT_EQ(fog::source_radii((dir / "radii.json").string()).error(), "actor bounds receipt exceeds limit");
}

// ---- Bounds catalogue -----------------------------------------------------------------------

TEST(BoundsCatalog, PathsAndRadiiAreCheckedAndLookedUpUnderTheAssets) {
    test::TempDir dir;
    // The version is spliced into the JSON unquoted, so "1" and "2" arrive as numbers.
    auto load = [&](const std::string& radii, const char* version = "1") {
        test::write_bytes(dir / "b.json", std::string(R"({"version": )") + version + R"(, "radii": )" + radii + "}");
        return environment::BoundsCatalog::load(dir / "b.json");
    };
    auto c = load(R"({"chars/models/hum/hum.gltf": 3.25})");
    ASSERT_TRUE(c) << c.error();
    // An empty radii map is accepted here, unlike source_radii, which refuses an empty map.
    EXPECT_TRUE(load("{}"));
    EXPECT_EQ(load("{}", "2").error(), "invalid source bounds catalog");
    // Each key must be a relative path with forward slashes and no empty, "." or ".." segments,
    // with no drive prefix, and ending in .gltf. A radius must be above 0, and 1000.5 is refused.
    for (const char* bad : {R"({"/chars/hum.gltf": 1})", R"({"chars//hum.gltf": 1})", R"({"chars/../hum.gltf": 1})",
                            R"({"chars/./hum.gltf": 1})", R"({"c:/hum.gltf": 1})", R"({"chars\\hum.gltf": 1})",
                            R"({"chars/hum.glb": 1})", R"({"chars/hum.gltf": 0})", R"({"chars/hum.gltf": 1000.5})"})
        EXPECT_EQ(load(bad).error(), "invalid source bounds catalog") << bad;

    const std::filesystem::path assets = "/data/assets";
    EXPECT_EQ(c->radius(assets, "/data/assets/chars/models/hum/hum.gltf"), 3.25f);
    // Backslashes in the asset path passed to radius() are matched as separators, even though a
    // catalogue key containing one is refused.
    EXPECT_EQ(c->radius(assets, "/data/assets/chars\\models\\hum\\hum.gltf"), 3.25f);
    // The lookup works on the path relative to the assets root, so a file outside that root finds
    // nothing.
    EXPECT_FALSE(c->radius(assets, "/data/other/chars/models/hum/hum.gltf"));
    EXPECT_FALSE(c->radius(assets, "/data/assets/chars/models/elf/elf.gltf"));
}

TEST(BoundsCatalog, TheNewestCatalogueFileIsTheOneRead) {
    test::TempDir dir;
    // An empty directory has no catalogue file, so this is an error rather than an empty
    // catalogue.
    EXPECT_EQ(environment::BoundsCatalog::load_assets(dir.path()).error(), "source actor bounds catalog unavailable");
    test::write_bytes(dir / "actor-bounds.json", R"({"version": 1, "radii": {"a.gltf": 1}})");
    EXPECT_EQ(environment::BoundsCatalog::load_assets(dir.path())->radii.count("a.gltf"), 1u);
    // Once both files exist, the -v2 file wins over the plain actor-bounds.json.
    test::write_bytes(dir / "actor-bounds-v2.json", R"({"version": 1, "radii": {"b.gltf": 1}})");
    EXPECT_EQ(environment::BoundsCatalog::load_assets(dir.path())->radii.count("b.gltf"), 1u);
    // The -v3 file carries version 3, which is invalid. Loading fails instead of falling back to
    // -v2.
    test::write_bytes(dir / "actor-bounds-v3.json", R"({"version": 3, "radii": {}})");
    EXPECT_EQ(environment::BoundsCatalog::load_assets(dir.path()).error(), "invalid source bounds catalog")
        << "a broken newest file is not skipped";
}

// ---- Vision and colours ---------------------------------------------------------------------

TEST(Vision, FloorsAndTheProfileAlone) {
    EXPECT_EQ(environment::floor(environment::Vision::Normal), (environment::Rgb{0.08f, 0.08f, 0.08f}));
    EXPECT_EQ(environment::floor(environment::Vision::Infra)[0], 65.0f / 255.0f);
    EXPECT_FLOAT_EQ(environment::floor(environment::Vision::Ultra)[2], 120.0f / 255.0f);
    // innate_vision maps its two arguments as follows: 255,255 gives Normal, 1,1 gives Ultra, and
    // 1,255 gives Infra.
    EXPECT_EQ(environment::innate_vision(255, 255), environment::Vision::Normal);
    EXPECT_EQ(environment::innate_vision(1, 1), environment::Vision::Ultra);
    EXPECT_EQ(environment::innate_vision(1, 255), environment::Vision::Infra);
}

TEST(Vision, BuffsAddTheirInfravisionAndUltravisionEffects) {
    // The table maps spell 100 to an effect in slot index 2 and spell 200 to a different effect in
    // slot index 0. The buffs below refer to these spells by id.
    breath::SpellEffects table;
    breath::EffectSlots infra{};
    infra[2] = {65, 1, 0, 100};
    table.by_spell[100] = infra;
    breath::EffectSlots odd{};
    odd[0] = {66, 1, 0, 101};
    table.by_spell[200] = odd;

    // Both maps are keyed by the buff slot: mods holds each slot's BuffLevel and types holds its
    // effect type.
    std::map<std::uint32_t, character::BuffLevel> mods{{0, {50, 30}}, {1, {50, 30}}, {2, {50, 50}}, {3, {1, 1}}};
    std::map<std::uint32_t, std::uint8_t> types{{0, 4}, {1, 4}, {2, 1}, {3, 0}};
    const std::vector<character::Buff> minus_five{{0, 100, 10}, {1, 100, 10}, {2, 100, 10}, {4, 0, 5}};
    // -3 - 3 + 1 = -5: not 0, so infravision.
    EXPECT_EQ(*environment::buff_vision(255, 255, minus_five, mods, types, table), environment::Vision::Infra);
    // With no buffs, the result is the same as innate_vision for the same two arguments.
    EXPECT_EQ(*environment::buff_vision(255, 255, {}, mods, types, table), environment::Vision::Normal);
    EXPECT_EQ(*environment::buff_vision(255, 7, {}, mods, types, table), environment::Vision::Ultra);

    struct Case {
        std::vector<character::Buff> buffs;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{{0, 300, 1}}, "active vision spell missing from source table"},
        {{{3, 200, 1}, {2, 200, 1}}, "unsupported source vision formula"},  // slot 3's type 0 skips it
        {{{9, 100, 1}}, "missing vision buff effect type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(environment::buff_vision(255, 255, c.buffs, mods, types, table).error(), c.error);
    // Slot 9 first fails on its missing type. Once a type is added, it fails on its missing
    // modifier, so the type is checked before the modifier.
    types[9] = 1;
    const std::vector<character::Buff> slot9{{9, 100, 1}}, slot0{{0, 100, 1}};
    EXPECT_EQ(environment::buff_vision(255, 255, slot9, mods, types, table).error(), "missing vision buff modifier");
    EXPECT_EQ(environment::buff_vision(255, 255, slot0, mods, types, {}).error(),
              "active vision spell missing from source table");
}

TEST(Encoding, ZoneAndBaseEncodingsAndTheirColours) {
    const environment::Rgb normal = environment::floor(environment::Vision::Normal);
    // Sky type 3 needs no sky colours: grey 0.1 ambient, black directional.
    const auto grey = environment::encode_zone(3, std::nullopt, std::nullopt, normal, 1.0f);
    ASSERT_TRUE(grey);
    // 0.1 × 255 = 25.5 becomes 25.
    EXPECT_EQ(grey->ambient, (environment::Rgb8{25, 25, 25}));
    EXPECT_EQ(grey->directional, (environment::Rgb8{0, 0, 0}));
    EXPECT_EQ(environment::encode_zone(4, std::nullopt, std::nullopt, normal, 1.0f)->ambient[0], 127);
    // Sky type 1 with only the first colour is refused, while types 3 and 4 need neither colour.
    EXPECT_FALSE(environment::encode_zone(1, environment::Rgb8{1, 2, 3}, std::nullopt, normal, 1.0f));

    const auto sky =
        environment::encode_zone(2, environment::Rgb8{255, 10, 0}, environment::Rgb8{9, 8, 7}, normal, 0.25f);
    ASSERT_TRUE(sky);
    // The floor 0.08 × 255 = 20.4 becomes 20, raising channels 10 and 0 while 255 stays.
    EXPECT_EQ(sky->ambient, (environment::Rgb8{255, 20, 20})) << "raised to the floor of 0.08 (byte 20)";
    EXPECT_EQ(sky->special, (environment::Rgb8{15, 15, 15})) << "0.08 x 0.75";
    // The second colour passes through as the directional colour unchanged.
    EXPECT_EQ(sky->directional, (environment::Rgb8{9, 8, 7}));

    // Both NaN and 0.05 become the floor byte of 20, and a mix of -0.0 is accepted.
    EXPECT_EQ(environment::encode_base({NAN, 0.05f, 1}, {}, normal, {}, -0.0f)->ambient,
              (environment::Rgb8{20, 20, 255}));
    // A mix above 1 and a floor channel of 2.0 are each refused.
    EXPECT_FALSE(environment::encode_base({0, 0, 0}, {}, normal, {}, 1.5f));
    EXPECT_FALSE(environment::encode_base({0, 0, 0}, {}, {0.1f, 2.0f, 0.1f}, {}, 0.5f));

    // Traced by the numbers, world() uses the first colour as ambient, the sum of the second and
    // third as special (clamped to 1), and the fourth as directional, so 51 / 255 = 0.2.
    const environment::EncodedEnvironment e{{200, 100, 0}, {10, 250, 0}, {5, 10, 0}, {255, 51, 0}};
    const auto w = environment::world(e);
    EXPECT_FLOAT_EQ(w.ambient[0], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(w.special[0], 15.0f / 255.0f);
    EXPECT_FLOAT_EQ(w.special[1], 1.0f) << "limited to 1";
    EXPECT_FLOAT_EQ(w.directional[1], 0.2f);
    const auto a = environment::actor(e, 0.5f);
    ASSERT_TRUE(a);
    // actor() computes the first colour × brightness + second + third: 200 × 0.5 + 10 + 5 = 115.
    // The directional is the fourth colour × brightness: 255 × 0.5 / 255 = 0.5.
    EXPECT_FLOAT_EQ(a->ambient[0], (100.0f + 10 + 5) / 255.0f);
    EXPECT_FLOAT_EQ(a->ambient[1], 1.0f);
    EXPECT_FLOAT_EQ(a->directional[0], 0.5f);
    EXPECT_EQ(a->special, (environment::Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(environment::actor(e, 0.0f)->ambient[0], 15.0f / 255.0f) << "only special and extra";
    EXPECT_FALSE(environment::actor(e, 1.5f));
    EXPECT_FALSE(environment::actor(e, NAN));
}

TEST(TowardLight, SunByDayMoonByNight) {
    auto near = [](const std::optional<environment::Vec3>& v, environment::Vec3 want) {
        return v && std::fabs((*v)[0] - want[0]) < 1e-5f && std::fabs((*v)[1] - want[1]) < 1e-5f &&
               std::fabs((*v)[2] - want[2]) < 1e-5f;
    };
    // Both 0.5 and 0.0 point straight up, since the sun at 0.5 and the moon at 0.0 are overhead.
    EXPECT_TRUE(near(environment::toward_light(0.5f), {0, 1, 0}));
    EXPECT_TRUE(near(environment::toward_light(0.0f), {0, 1, 0})) << "the moon at midnight";
    EXPECT_TRUE(near(environment::toward_light(0.25f), {0, 0, -1}));
    EXPECT_FALSE(environment::toward_light(1.5f));
    EXPECT_FALSE(environment::toward_light(NAN));
    // The bearing runs on a 512-step circle: y = cos(2π b / 512) and z = sin(2π b / 512). So 128
    // gives (0,0,1) and 384 gives (0,0,-1).
    EXPECT_TRUE(near(environment::toward_light_bearing(128), {0, 0, 1}));
    EXPECT_TRUE(near(environment::toward_light_bearing(384), {0, 0, -1}));
    const auto mid = environment::toward_light_bearing(64.5f);
    ASSERT_TRUE(mid);
    EXPECT_NEAR((*mid)[1], std::cos(2 * M_PI * 64.5 / 512), 1e-4);
    EXPECT_NEAR((*mid)[2], std::sin(2 * M_PI * 64.5 / 512), 1e-4);
    // 512.5 lies past a full circle and is refused.
    EXPECT_FALSE(environment::toward_light_bearing(512.5f));
}

TEST(ActorState, ResamplesOnlyAfterMovingAndMoreThanASecond) {
    // Lit under x < 50, dark beyond.
    zone::ZoneMesh m = MeshBuilder().floor(-50, -50, 50, 50, 0).floor(50, -50, 150, 50, 0).build();
    set_weight(m, 6, 6, 0.0f);
    std::optional<environment::ActorState> s;
    // The first call creates the state, and the returned pair's second member is the brightness at
    // the position.
    auto first = environment::ActorState::sample(s, {0, 3, 0}, 5000, m, 3);
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->second, kLit);
    // Exactly 1000 ms after the last sample does not resample, so the target stays lit even though
    // the actor now stands over the dark floor.
    environment::ActorState::sample(s, {100, 3, 0}, 6000, m, 3);
    EXPECT_FLOAT_EQ(s->brightness.target, kLit) << "1000 ms: the old sample stays";
    environment::ActorState::sample(s, {100, 3, 0}, 6001, m, 3);
    EXPECT_FLOAT_EQ(s->brightness.target, 0.1f) << "1001 ms after the last sample: a new one";
    EXPECT_EQ(s->sampled_at, 6001u);

    // A new radius starts over; a bad radius or position gives nothing.
    environment::ActorState::sample(s, {0, 3, 0}, 6002, m, 2);
    EXPECT_FLOAT_EQ(s->brightness.displayed, kLit);
    // A radius of 0 is refused here, although source_actor_brightness accepts it.
    EXPECT_FALSE(environment::ActorState::sample(s, {0, 3, 0}, 7000, m, 0));
    EXPECT_FALSE(environment::ActorState::sample(s, {NAN, 3, 0}, 7000, m, 2));
}

}  // namespace
}  // namespace ov
