// The environment stage without a window: quarter of the day, the frame's fog rules, the frame
// rate, the underwater fog's and the source lighting's reasons (each logged once per change),
// and the breath meter's countdown.
#include "frame/environment_stage.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/log.hpp"
#include "frame/breath_stage.hpp"
#include "game/entity_names.hpp"
#include "support/log_capture.hpp"
#include "world/collision_fixture.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {
namespace {

// Quarters are 360 minutes wide: 359.9 is still quarter 0, and 360 starts quarter 1. Values past
// the day's end stay at 3 (5000 gives 3). An unknown clock counts as quarter 2.
TEST(EnvironmentRules, QuarterOfTheDay) {
    EXPECT_EQ(quarter_of_day(std::nullopt), 2u);
    EXPECT_EQ(quarter_of_day(0.0f), 0u);
    EXPECT_EQ(quarter_of_day(359.9f), 0u);
    EXPECT_EQ(quarter_of_day(360.0f), 1u);
    EXPECT_EQ(quarter_of_day(1439.0f), 3u);
    EXPECT_EQ(quarter_of_day(5000.0f), 3u);
}

// With no zone or water fog, the fog comes from the quarter's table, running 1000 to the far plane
// of 3000.
TEST(EnvironmentRules, FogColourAndRange) {
    const Fog initial = frame_fog(std::nullopt, std::nullopt, ZoneFog{}, 3000.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(initial.color[2], 214.0f / 255.0f) << "the table before any zone environment";
    EXPECT_EQ(initial.start, 1000.0f);
    EXPECT_EQ(initial.end, 3000.0f);

    const ZoneFog zone{{51, 102, 204}, 0.0f, 0.0f};
    // A zone colour of 51/255 gives 0.2. A zone range of 0 to 0 comes out as 1 to 2.
    Fog f = frame_fog(std::nullopt, std::nullopt, zone, 1000.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(f.color[0], 0.2f);
    EXPECT_EQ(f.start, 1.0f);
    EXPECT_EQ(f.end, 2.0f);
    EXPECT_TRUE(f.enabled);
    // The sky colour replaces the zone's and is scaled by the brightness: 255/255 * 0.5 = 0.5. The
    // zone's end of 5000 is cut to the far plane of 800. The last argument sets `enabled`.
    f = frame_fog(std::nullopt, std::array<std::uint8_t, 3>{255, 0, 0}, {{0, 0, 0}, 100.0f, 5000.0f}, 800.0f, 0.5f,
                  false);
    EXPECT_FLOAT_EQ(f.color[0], 0.5f) << "the sky's colour, times the brightness";
    EXPECT_EQ(f.end, 800.0f) << "never beyond the far plane";
    EXPECT_FALSE(f.enabled);
    // Water fog wins over both the sky colour and the zone fog, with its own colour and its own 0
    // to 300 range.
    f = frame_fog(fog::WaterFog{{0, 255, 0}, 0.0f, 300.0f}, std::array<std::uint8_t, 3>{255, 0, 0}, zone, 1000.0f, 1.0f,
                  true);
    EXPECT_EQ(f.color, (Rgb{0, 1, 0}));
    EXPECT_EQ(f.start, 0.0f);
    EXPECT_EQ(f.end, 300.0f);
}

TEST(EnvironmentRules, FrameRateAndOnceASecond) {
    // With no earlier rate, the first value is 1/dt: 1/0.02 = 50. After that, each frame keeps 92%
    // of the old rate and adds 8% of the new: 50 * 0.92 + 100 * 0.08 = 54. A zero step gives
    // 10000.
    EXPECT_FLOAT_EQ(smoothed_fps(0.0f, 0.02f), 50.0f);
    EXPECT_FLOAT_EQ(smoothed_fps(50.0f, 0.01f), 50.0f * 0.92f + 100.0f * 0.08f);
    EXPECT_FLOAT_EQ(smoothed_fps(0.0f, 0.0f), 10000.0f);
    // The cases pin the once-a-second rule. At 100 fps, a frame at 2005 ms is flagged and one at
    // 2015 ms is not. At 0 fps, a frame counts as at most one second long and never starts before
    // 0, so 1005 is flagged and 5 is not. Time 0 is never flagged.
    EXPECT_TRUE(second_changed(2005, 100.0f));
    EXPECT_FALSE(second_changed(2015, 100.0f));
    EXPECT_FALSE(second_changed(5, 0.0f)) << "the frame before is never below 0";
    EXPECT_TRUE(second_changed(1005, 0.0f)) << "at most one frame a second";
    EXPECT_FALSE(second_changed(0, 60.0f));
}

// An eligible player in "dunmere2": a lit floor 50 below, water below y = 0.
struct World {
    zone::ZoneMesh mesh;
    character::State character;
    Environment env;
    EnvironmentInputs in;
    std::vector<WornItem> worn;
    std::vector<ActorSample> actors;

    World() {
        // The floor at -50 under a 200 by 200 square is the lit ground the brightness query finds.
        // `two_regions` adds the water region.
        mesh = zone::test::MeshBuilder().floor(-100, -100, 100, 100, -50).build();
        mesh.bsp = zone::test::two_regions({0, 1, 0, 0}, false, {1});
        profile::Profile p;
        p.race = 1;
        p.innate.fill(environment::kNoInnate);
        character.profile = p;
        env.source_radii = std::map<std::string, float>{{"HUM_HS_DEF", 3.0f}};
        in.zone = "dunmere2";
        in.zone_mesh = &mesh;
        in.player.placed = true;
        in.player.character = &character;
        // The player's own actor, with height 6.0. The cases below change this height or the race
        // to leave the accepted scope.
        in.player.own = OwnActor{7, 1, 0, 6.0f};
        in.player.inventory_complete = true;
        in.player.position = {0, 3, 0};
        in.chars_dir = "/assets/chars";
    }
    // `worn` and `actors` are copied into the inputs, so any change to them must be followed by
    // `refresh` before the call under test.
    void refresh() {
        in.player.worn = worn;
        in.actors = actors;
    }
};

const environment::Rgb8 kAmbient{100, 150, 200};
// The wet eye at y = -5 is under the water and the dry eye at y = 5 is above it.
const Vec3 kWetEye{0, -5, 0}, kDryEye{0, 5, 0};

// Each case breaks one input of an otherwise eligible World. Each must give no fog, its exact
// reason text, and no brightness state.
TEST(WaterFog, TheFirstMissingInputIsTheReason) {
    struct Case {
        std::function<void(World&)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {[](World& w) { w.in.zone = "dunmere"; }, "zone outside current acceptance scope"},
        {[](World& w) { w.in.player.dead = true; }, "spectator/dead actor outside current acceptance scope"},
        {[](World& w) { w.character.profile.reset(); }, "waiting for profile"},
        {[](World& w) { w.in.player.own.reset(); }, "waiting for player actor"},
        {[](World& w) { w.in.player.own->height = 6.5f; },
         "only original unscaled Human male bounds/normal vision verified"},
        {[](World& w) { w.in.player.inventory_complete = false; }, "waiting for complete inventory"},
        {[](World& w) {
             w.character.buffs.push_back({0, 5, 1});
         },
         "buff vision/illusion acceptance pending"},
        {[](World& w) { w.character.profile->innate[13] = 1; }, "underwater infrared/ultraviolet acceptance pending"},
        {[](World& w) {
             w.worn = {{0, true, {}}, {3, false, {}}};
         },
         "incomplete worn item effects"},
        {[](World& w) {
             breath::ItemStats s;
             s.worn_effect_type = 2;
             s.worn_effect = 5;
             w.worn = {{1, false, s}, {4, false, {}}};
         },
         "worn effect vision acceptance pending"},
        {[](World& w) { w.env.source_radii.reset(); }, "original Human actor radius unavailable"},
        {[](World& w) { w.in.zone_mesh = nullptr; }, "source brightness query unavailable"},
        {[](World& w) { w.mesh.bsp.reset(); }, "authored camera medium unavailable"},
    };
    for (const Case& c : cases) {
        World w;
        c.change(w);
        w.refresh();
        // The capture starts after setup, so only the call's own log lines are kept.
        test::LogCapture log("ov_client");
        EXPECT_FALSE(source_water_fog(w.env, w.in, kWetEye, 1000, kAmbient));
        EXPECT_EQ(w.env.water.suspension.reason, c.reason);
        EXPECT_FALSE(w.env.water.brightness) << c.reason;
    }
    // With every input eligible, a missing sky ambient is the last reason left.
    World w;
    w.refresh();
    EXPECT_FALSE(source_water_fog(w.env, w.in, kWetEye, 1000, std::nullopt));
    EXPECT_EQ(w.env.water.suspension.reason, "source sky ambient unavailable");
}

TEST(WaterFog, UnderWaterTheFogFollowsTheEasedBrightness) {
    World w;
    w.refresh();
    test::LogCapture log("ov_client");
    // A dry eye gives no fog and, starting from the eligible state, no log line.
    EXPECT_FALSE(source_water_fog(w.env, w.in, kDryEye, 1000, kAmbient)) << "dry eye: no underwater fog";
    EXPECT_TRUE(log.lines().empty());
    const auto wet = source_water_fog(w.env, w.in, kWetEye, 1016, kAmbient);
    ASSERT_TRUE(wet);
    // Brightness 0.996 (lit floor) with the ambient (100, 150, 200) as the zone colour.
    EXPECT_EQ(*wet, fog::water(w.env.water.brightness->displayed, 100u | 150u << 8 | 200u << 16, fog::kWaterColor));
    EXPECT_EQ(wet->end, 300.0f);

    // Standing still: no further query however long it takes.
    const auto sampled = w.env.water.last_sample;
    source_water_fog(w.env, w.in, kWetEye, 9000, kAmbient);
    EXPECT_EQ(w.env.water.last_sample, sampled);
    // Moving: a query only once more than 1000 ms passed since the last one.
    w.in.player.position = {1, 3, 0};
    // 9100 is more than 1000 ms after the last sample, so the move is sampled.
    source_water_fog(w.env, w.in, kWetEye, 9100, kAmbient);
    EXPECT_EQ(w.env.water.last_sample->second, 9100u);
    w.in.player.position = {2, 3, 0};
    // At 10100 exactly 1000 ms have passed, which is not enough. At 10101 it is: the gap must
    // exceed 1000.
    source_water_fog(w.env, w.in, kWetEye, 10100, kAmbient);
    EXPECT_EQ(w.env.water.last_sample->second, 9100u);
    source_water_fog(w.env, w.in, kWetEye, 10101, kAmbient);
    EXPECT_EQ(w.env.water.last_sample->second, 10101u);
}

// Three calls with the same suspension log one warning. The first eligible call logs one info line
// and the second logs nothing. A new reason logs again: three lines in all.
TEST(WaterFog, ReasonsAreLoggedOncePerChange) {
    World w;
    w.in.player.dead = true;
    w.refresh();
    test::LogCapture log("ov_client");
    for (int i = 0; i < 3; ++i) source_water_fog(w.env, w.in, kWetEye, 1000 + i, kAmbient);
    w.in.player.dead = false;
    source_water_fog(w.env, w.in, kWetEye, 2000, kAmbient);
    source_water_fog(w.env, w.in, kWetEye, 2100, kAmbient);
    w.in.zone = "elsewhere";
    source_water_fog(w.env, w.in, kWetEye, 2200, kAmbient);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "warning: source water fog suspended: spectator/dead actor outside current acceptance scope");
    EXPECT_EQ(lines[1], "info: source water fog: eligible inputs ready");
    EXPECT_EQ(lines[2], "warning: source water fog suspended: zone outside current acceptance scope");
}

// The lighting refresh with a bounds catalogue that knows the human model.
struct LitWorld : World {
    // Sky type 3 has a fixed ambient, so no sky is loaded. The bounds entry for the human model is
    // keyed "chars/<model>.gltf", with "hum" when `race_model` has no answer. Actor 11 has race
    // 9999, which has no model.
    LitWorld() {
        in.sky_type = 3;  // a fixed grey ambient: no sky needed
        environment::BoundsCatalog bounds;
        const auto code = entity::race_model(1, 0);
        bounds.radii["chars/" + code.value_or("hum") + ".gltf"] = 3.0f;
        env.bounds = bounds;
        actors = {{7, 1, 0, {0, 3, 0}}, {9, 1, 0, {10, 3, 10}}, {11, 9999, 0, {0, 0, 0}}};
    }
};

// Actors 7 and 9 get colours and actor 11 is skipped. Grey 0.1 shows up as 25/255 in the ambient.
TEST(SourceLighting, EveryActorIsLitByTheGroundUnderIt) {
    LitWorld w;
    w.refresh();
    test::LogCapture log("ov_client");
    const SunColours c = refresh_source_lighting(w.env, w.in, true, 1000);
    ASSERT_EQ(w.env.lighting.suspension.reason, std::nullopt);
    EXPECT_EQ(c.kind, SunColours::Kind::World);
    EXPECT_TRUE(w.env.lighting.ready);
    EXPECT_EQ(w.env.lighting.actor_colors.size(), 2u) << "the race without a model is skipped";
    EXPECT_TRUE(w.env.lighting.actor_colors.contains(9));
    EXPECT_FLOAT_EQ(c.world.ambient[0], 25.0f / 255.0f) << "grey 0.1 for sky type 3";

    // An actor that left loses its state at the next call.
    w.actors.pop_back();
    w.actors.pop_back();
    w.refresh();
    refresh_source_lighting(w.env, w.in, true, 1100);
    EXPECT_FALSE(w.env.lighting.actor_states.contains(9));
    EXPECT_TRUE(log.lines().empty());
}

// Every reason falls back to the default colours, clears the actor colours and clears `ready`.
TEST(SourceLighting, ReasonsFallBackToTheDefaultColours) {
    struct Case {
        std::function<void(LitWorld&)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {[](LitWorld& w) { w.in.player.placed = false; }, "waiting for zone placement"},
        {[](LitWorld& w) { w.in.player.dead = true; }, "observer/death lighting acceptance pending"},
        {[](LitWorld& w) { w.character.profile.reset(); }, "waiting for player profile"},
        {[](LitWorld& w) { w.in.player.own.reset(); }, "waiting for observer actor"},
        {[](LitWorld& w) { w.in.player.own->race = 2; }, "illusion vision acceptance pending"},
        {[](LitWorld& w) {
             w.character.buffs.push_back({0, 5, 1});
         },
         "source vision spell table unavailable"},
        {[](LitWorld& w) { w.in.player.inventory_complete = false; }, "waiting for complete inventory"},
        {[](LitWorld& w) {
             w.worn = {{21, false, {}}};
         },
         "incomplete worn effects"},
        {[](LitWorld& w) { w.in.chars_dir = "chars"; }, "invalid character assets root"},
        {[](LitWorld& w) { w.env.bounds.reset(); }, "observer source bounds unavailable"},
        {[](LitWorld& w) { w.in.sky_type = 1; }, "source sky lighting unavailable"},
    };
    for (const Case& c : cases) {
        LitWorld w;
        c.change(w);
        w.refresh();
        test::LogCapture log("ov_client");
        const SunColours colours = refresh_source_lighting(w.env, w.in, true, 1000);
        EXPECT_EQ(w.env.lighting.suspension.reason, c.reason);
        EXPECT_EQ(colours.kind, SunColours::Kind::Default) << c.reason;
        EXPECT_TRUE(w.env.lighting.actor_colors.empty());
        EXPECT_FALSE(w.env.lighting.ready);
    }

    // A buff the spell table does not know: the vision's own text.
    LitWorld w;
    w.character.buffs.push_back({0, 5, 1});
    breath::SpellEffects effects;
    effects.by_spell[6] = {};
    w.in.spell_effects = &effects;
    w.refresh();
    refresh_source_lighting(w.env, w.in, true, 1000);
    EXPECT_EQ(w.env.lighting.suspension.reason, "active vision spell missing from source table");
    // Not in world at all.
    refresh_source_lighting(w.env, w.in, false, 1000);
    EXPECT_EQ(w.env.lighting.suspension.reason, "waiting for zone placement");
}

// A reference environment leaves the lighting untouched: nothing becomes ready, no colours are set
// and no reason is recorded.
TEST(SourceLighting, TheReferenceOverrideLeavesEverythingAlone) {
    LitWorld w;
    w.env.reference = lighting::ReferenceEnvironment{};
    w.refresh();
    const SunColours c = refresh_source_lighting(w.env, w.in, true, 1000);
    EXPECT_EQ(c.kind, SunColours::Kind::Untouched);
    EXPECT_FALSE(w.env.lighting.ready);
    EXPECT_TRUE(w.env.lighting.actor_colors.empty());
    EXPECT_FALSE(w.env.lighting.suspension.reason);
}

// Outside the world only the zone fog and the frame rate are updated. With no clock, quarter 2's
// red fog is chosen, 1/0.02 gives 50 fps, and lighting waits for placement.
TEST(EnvironmentStage, OutsideTheWorldOnlyTheZoneFogOfTheQuarterAndTheFrameRate) {
    Environment env;
    EnvironmentInputs in;
    in.zone_fog[2] = {{255, 0, 0}, 10.0f, 100.0f};
    auto f = begin_frame({0.02f, 0.02f}, 3.0, 64, 64, false);
    prepare_environment(f, env, in);
    EXPECT_EQ(f.fog.color, (Rgb{1, 0, 0})) << "world clock unknown: quarter 2";
    EXPECT_FLOAT_EQ(env.fps, 50.0f);
    EXPECT_EQ(env.lighting.suspension.reason, "waiting for zone placement");
}

// The first-person swimming line comes once a second at debug level, with the body and head
// points tested against the zone's water.
TEST(EnvironmentStage, WaterMotionLineOnceASecondInFirstPerson) {
    // The geometry logger is raised to debug so the line can be captured, then put back to its old
    // level so later tests see the default.
    auto& geometry = log::get("ov_client::geometry");
    const auto old_level = geometry.level();
    geometry.set_level(spdlog::level::debug);
    test::LogCapture log("ov_client::geometry");
    Environment env;
    const zone::ZoneMesh pool = zone::test::MeshBuilder().floor(-50, -50, 50, 50, 0.0f).build();
    EnvironmentInputs in;
    WaterMotion w;
    w.active = true;
    w.body = {0, 1, 0};
    w.head = {0, 7, 0};
    w.pitch = 0.25f;
    w.velocity = {1.5f, 0, -2};
    w.skill = 42;
    w.speeds = {0.7f, 0.3f};
    in.water_motion = w;
    in.zone_mesh = &pool;
    // Frames at 2.5, 3.01 and 3.5 s with motion set, then one at 4.01 s without it, yield exactly
    // one water-motion line. In that line, both the body and the head points read false against
    // the pool.
    for (const double at : {2.5, 3.01, 3.5}) {
        auto f = begin_frame({0.02f, 0.02f}, at, 64, 64, true);
        prepare_environment(f, env, in);
    }
    in.water_motion.reset();
    auto f = begin_frame({0.02f, 0.02f}, 4.01, 64, 64, true);
    prepare_environment(f, env, in);
    geometry.set_level(old_level);

    std::vector<std::string> lines;
    for (const auto& l : log.lines())
        if (l.find("water motion") != std::string::npos) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "debug: water motion: enabled=true active=true body=false head=false pitch=0.250000 "
                         "raw_velocity=[1.5, 0, -2] skill=42 speeds=(0.7, 0.3)"});
}

// ---- Breath ---------------------------------------------------------------------------------

struct Breathing : World {
    // The air meter the breath step counts down, starting so that the first tick shows 9 of 10.
    std::optional<character::Air> air = character::Air{0, 10};
    breath::SpellEffects effects;
    BreathState state;
    BreathInputs b;
    BreathEffect effect{false, 10};

    Breathing() {
        effects.by_spell[1] = {};
        in.spell_effects = &effects;
        // The head, 7.44 higher, is at -12.56, below the water's y = 0.
        in.player.position = {0, -20, 0};  // the head 7.44 higher, still under water
        b.connected_in_world = true;
        b.hp = 50;
        b.hp_max = 80;
        b.air = &air;
        refresh();
    }
    // The rules lambda returns `effect` as it is at each call, so changing `effect` between steps
    // takes effect.
    std::optional<std::uint32_t> step(std::uint64_t now) {
        const auto rules = [this]() -> Result<BreathEffect> { return effect; };
        return breath_step(state, in, b, rules, now);
    }
};

// Ticks 1001 ms apart. Air falls by one per tick until it reaches 0 on tick 10, then ticks 11 and
// 12 each drown for 10 (hp_max 80 / 8). The shown meter matches the air after every tick.
TEST(Breath, AirRunsOutThenEverySecondDrowns) {
    Breathing w;
    auto& app = log::get("ov_client");
    const auto old_level = app.level();
    app.set_level(spdlog::level::info);
    test::LogCapture log("ov_client");
    std::vector<std::uint32_t> airs;
    std::vector<std::uint32_t> damage;
    for (int tick = 1; tick <= 12; ++tick) {
        if (auto d = w.step(1001u * tick)) damage.push_back(*d);
        airs.push_back(w.air->value);
        ASSERT_TRUE(w.state.meter);
        EXPECT_EQ(w.state.meter->air, w.air->value);
    }
    EXPECT_EQ(airs, (std::vector<std::uint32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(damage, (std::vector<std::uint32_t>{10, 10}));
    // 12512 is only 500 ms after the last tick at 12012, so nothing is sent.
    EXPECT_FALSE(w.step(12012 + 500)) << "at most one a second";
    // Each change is a debug line: the default log stays free of them.
    EXPECT_TRUE(log.lines().empty()) << log.text();
    app.set_level(spdlog::level::debug);
    w.step(13013);
    app.set_level(old_level);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"debug: breath: air=0/10 head_breathable=false hp=50/80 damage=Some(10)"});

    // Surfacing fills the air at the next tick and hides the meter.
    w.in.player.position = {0, 5, 0};
    w.step(14014);
    EXPECT_EQ(w.air->value, 10u);
    EXPECT_FALSE(w.state.meter);
}

// With hp_max 7, the damage of 7 / 8 rounds down to 0, so no damage is reported even at 0 air.
TEST(Breath, WeakCharactersTakeNoDamageAndSuspensionsHoldTheClock) {
    Breathing w;
    w.b.hp_max = 7;
    w.air->value = 0;
    EXPECT_FALSE(w.step(2000)) << "7 / 8 is 0: nothing to send";

    test::LogCapture log("ov_client");
    // While suspended, `received_ms` stays at the first suspended step (5000), even after a later
    // step at 6000.
    w.in.player.inventory_complete = false;
    w.step(5000);
    w.step(6000);
    EXPECT_EQ(w.air->received_ms, 5000u) << "a suspension restarts the tick clock after a second";
    w.in.player.inventory_complete = true;
    // Ready again, one info line follows the earlier warning. Water breathing removes the meter.
    w.effect.water_breathing = true;
    w.step(6100);
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "warning: breath suspended: waiting for complete inventory");
    EXPECT_EQ(lines[1], "info: breath: authoritative inputs ready");
    EXPECT_FALSE(w.state.meter) << "a water breather shows no meter";

    // When the rules fail, their error text becomes the suspension reason.
    const auto refused = []() -> Result<BreathEffect> { return fail("unknown breath item"); };
    breath_step(w.state, w.in, w.b, refused, 9000);
    EXPECT_EQ(w.state.suspension.reason, "unknown breath item");
}

}  // namespace
}  // namespace ov::frame
