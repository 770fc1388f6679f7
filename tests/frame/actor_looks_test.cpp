/*
 * Tests which character looks a frame must still load and how a look key finds a loaded look. The
 * fallback "hum" is always asked for first, and a tinted key falls back to its untinted form and
 * then to human. Past kMaxLooks only the fallback loads. A failed look waits kRetrySeconds before
 * its next try, or until the next zone if its renderers failed. The last test loads a tinted orc
 * from the demo content and checks its clips, scale and death pose.
 */
#include "frame/actor_looks.hpp"

#include <gtest/gtest.h>

#include <set>

#include "actor_fixture.hpp"
#include "demo_assets.hpp"
#include "game/appearance_key.hpp"
#include "game/entity.hpp"
#include "world/gltf.hpp"

namespace ov::actor_looks {
namespace {

TEST(LooksNeeded, FortyActorsOfThreeLooksNeedThreeKeysPlusTheFallback) {
    entity::World world;
    for (std::uint16_t id = 1; id <= 40; ++id) {
        // Ids cycle through human (race 1), female elf (race 4) and orc (race 54). Player id 3 is
        // human, yet humans 6, 9 and so on still need "hum".
        const auto race = id % 3 == 0 ? 1u : id % 3 == 1 ? 4u : 54u;
        world.actors[id] = test::actor(id, race, race == 4 ? 1 : 0);
    }
    std::set<std::string> loaded;
    auto has = [&](std::string_view k) { return loaded.contains(std::string(k)); };
    // The player (id 3, a human) counts not; the other humans do.
    const auto keys = looks_needed(world, 3, has);
    // No key is asked for twice, however many actors share it.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "hum");
    EXPECT_EQ(std::set<std::string>(keys.begin() + 1, keys.end()), (std::set<std::string>{"elf", "orc"}));

    // Once loaded, nothing more is needed; without humans "hum" is still asked for first.
    loaded = {"hum", "elf", "orc"};
    EXPECT_TRUE(looks_needed(world, 3, has).empty());
    entity::World orcs;
    orcs.actors[5] = test::actor(5, 54);
    loaded = {"orc"};
    // With only "orc" loaded, "hum" is still requested as the fallback even though no human is
    // present.
    EXPECT_EQ(looks_needed(orcs, 0, has), (std::vector<std::string>{"hum"}));
}

TEST(LooksNeeded, RacesWithoutAModelNeedNothing) {
    entity::World world;
    world.actors[2] = test::actor(2, 999999);
    // Race 999999 maps to no model, so once the fallback is loaded nothing more is needed.
    EXPECT_EQ(looks_needed(world, 0, [](std::string_view k) { return k == "hum"; }), std::vector<std::string>{});
}

TEST(LookResolution, OwnKeyThenTheUntintedKeyThenHuman) {
    // The tint makes the key differ from "orc", and untinted must recover the plain race key from
    // it.
    const std::string tinted = appearance::tint_cache_key("orc", {0xFF102030, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_NE(tinted, "orc");
    EXPECT_EQ(untinted(tinted), "orc");
    const struct {
        std::set<std::string> loaded;
        std::optional<std::string> want;
    } cases[] = {
        {{tinted, "orc", "hum"}, tinted},
        {{"orc", "hum"}, "orc"},
        {{"hum"}, "hum"},
        {{}, std::nullopt},
    };
    // Each case drops the best candidate in turn: the tinted key itself, then "orc", then "hum";
    // with nothing loaded there is no look.
    for (const auto& c : cases)
        EXPECT_EQ(resolve(tinted, [&](std::string_view k) { return c.loaded.contains(std::string(k)); }), c.want)
            << c.loaded.size();
}

TEST(LookCap, PastTheCapOnlyTheFallbackLoads) {
    // Any other look may load only while fewer than kMaxLooks are loaded, while "hum" loads even
    // above the cap.
    EXPECT_TRUE(may_load("orc", kMaxLooks - 1));
    EXPECT_FALSE(may_load("orc", kMaxLooks));
    EXPECT_TRUE(may_load("hum", kMaxLooks + 5));
}

TEST(FailedLooks, AFailedLookWaitsBeforeItIsTriedAgain) {
    FailedLooks failed;
    EXPECT_TRUE(failed.may_try("orc", 10.0f));
    failed.failed("orc", 10.0f);
    EXPECT_FALSE(failed.may_try("orc", 10.0f));
    EXPECT_FALSE(failed.may_try("orc", 10.0f + kRetrySeconds - 0.01f));
    EXPECT_TRUE(failed.may_try("orc", 10.0f + kRetrySeconds));
    EXPECT_TRUE(failed.may_try("elf", 10.0f));
    // The second failure restarts the wait from 20 s, so 21 s is still too early.
    failed.failed("orc", 20.0f);  // a second failure starts the wait again
    EXPECT_FALSE(failed.may_try("orc", 21.0f));
    failed.clear();
    EXPECT_TRUE(failed.may_try("orc", 21.0f));
    // A look whose renderers failed waits for the next zone.
    failed.failed("elf", 21.0f);
    // A failure for the zone outlasts any number of retry delays and ends only with clear().
    failed.failed_for_zone("elf");
    EXPECT_FALSE(failed.may_try("elf", 21.0f + 1000.0f * kRetrySeconds));
    failed.clear();
    EXPECT_TRUE(failed.may_try("elf", 22.0f));
}

TEST(LoadLook, DemoCharactersLoadDressedWithTheirClipsAndMetrics) {
    const auto& assets = test::demo_assets();
    ASSERT_FALSE(assets.empty());
    const gltf::AssetFolders folders{assets};
    // Character models come from the demo chars folder and are read under the demo asset folders.
    const ModelDirs dirs{assets / "chars", std::nullopt, folders};
    const std::string key = appearance::tint_cache_key("orc", {0, 0xFF800000, 0, 0, 0, 0, 0, 0, 0});
    std::filesystem::path path;
    auto look = load_look(key, dirs, &path);
    ASSERT_TRUE(look) << look.error();
    EXPECT_EQ(path.filename(), "orc.gltf");
    EXPECT_EQ(look->idle_clip, "p01");
    EXPECT_EQ(look->move_clip, "l01");
    EXPECT_EQ(look->attack_clip, "c01");
    EXPECT_EQ(look->death_clip, "d05");
    // The look's scale brings the model's rest height to 6 units, the size the fixture gives each
    // actor.
    EXPECT_NEAR(look->scale * (look->model.bounds_max[1] - look->model.bounds_min[1]), 6.0f, 1e-4f);
    EXPECT_GT(look->death_duration, 0.0f);
    // The orc lies in the last frame of his death: the top of his box is less than a quarter of
    // his standing height above his feet.
    const auto& lo = look->model.bounds_min;
    const auto& hi = look->model.bounds_max;
    EXPECT_LT(look->dead_min[1], hi[1]);
    EXPECT_LT(look->dead_max[1] - lo[1], 0.25f * (hi[1] - lo[1]));

    // The file the loader tries for this key leaves out the part from the tilde on, and the path
    // is still reported when the load fails.
    auto missing = load_look("nosuch~2", dirs, &path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(path.filename(), "nosuch.gltf");
}

}  // namespace
}  // namespace ov::actor_looks
