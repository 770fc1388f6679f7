// The actor stage and the player's avatar on the software driver with the demo content: which
// looks, renderers and held-item models a frame builds, what each renderer is given, what a
// failure leaves behind, and the player's model, held items and their grips.
#include "frame/actor_stage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "actor_fixture.hpp"
#include "demo_assets.hpp"
#include "frame/player_avatar.hpp"
#include "platform/gpu_context.hpp"
#include "render/shadow.hpp"
#include "support/gltf_builder.hpp"
#include "support/isolated.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/actor_motion.hpp"
#include "world/asset_path.hpp"
#include "world/gltf.hpp"

namespace ov::actor_stage {
namespace {

// Returns nothing on success and the label plus a newline on failure, so a test can add up every
// check into one report string.
std::string check(bool ok, const std::string& what) { return ok ? std::string() : what + "\n"; }

/// The stage's world and tables for one test.
struct Zone {
    entity::World world;
    entity::AnimationRecords actions;
    actor_motion::State motion;
    ActorColorMap colors;
    gltf::AssetFolders folders{test::demo_assets()};
    std::filesystem::path chars = test::demo_assets() / "chars";

    // The player is spawn id 1 and the view is the default. chars and folders are read only when
    // this is called, so a test may repoint them first.
    FrameInputs inputs(float now) {
        FrameInputs in{world,
                       1,
                       actions,
                       motion,
                       nullptr,
                       now,
                       View{},
                       colors,
                       std::nullopt,
                       actor_looks::ModelDirs{chars, std::nullopt, folders},
                       test::demo_assets() / "weapons"};
        return in;
    }
};

// Runs the body in test::run_isolated with an offscreen RGBA8 sRGB device, a shadow sun created
// with 64 and a Builder on the device's scene target. The text the body returns, or the error from
// creating the device or the sun, becomes the report the test fails with.
template <class Body>
void with_gpu(Body body) {
    // None of these tests can run without demo content, so this fails at once.
    ASSERT_FALSE(test::demo_assets().empty());
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, 1);
        if (!gpu) return gpu.error();
        auto sun = shadow::Sun::create(*gpu, 64);
        if (!sun) return sun.error();
        const Builder b{*gpu, *sun, render::scene_target(*gpu), false};
        return body(*gpu, *sun, b);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The start-up crowd: the four looks read on their own threads, then built here in their order;
// one missing or damaged is left out with its warning, the others load.
TEST(ActorStage, TheStartUpCrowdLoadsTheLooksThereAreAndWarnsOfEachOther) {
    // The none folder is empty. The some folder has a complete hum, and orc's model renamed to
    // ske.gltf next to orc.bin under its own name, so it still finds its buffer. It also has a
    // dwm.gltf cut down to one brace, and no daf.
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        test::TempDir none("ov-crowd-none"), some("ov-crowd-some");
        const auto demo = test::demo_assets() / "chars";
        std::filesystem::copy_file(demo / "hum.gltf", some / "hum.gltf");
        std::filesystem::copy_file(demo / "hum.bin", some / "hum.bin");
        std::filesystem::copy_file(demo / "orc.gltf", some / "ske.gltf");
        std::filesystem::copy_file(demo / "orc.bin", some / "orc.bin");
        test::write_bytes(some / "dwm.gltf", "{");
        // The warning expected for a race file that does not exist in folder d.
        auto missing = [](const test::TempDir& d, const char* code) {
            return "warning: crowd race '" + std::string(code) + "' (\"" + (d / code).string() +
                   ".gltf\"): open gltf: No such file or directory";
        };
        const struct {
            const test::TempDir& dir;
            std::vector<std::string> races;
            std::vector<std::string> lines;
        } cases[] = {
            // No character models installed: four warnings and no race.
            {none, {}, {missing(none, "hum"), missing(none, "dwm"), missing(none, "ske"), missing(none, "daf")}},
            {some,
             {"hum", "ske"},
             {"info: crowd race 'hum' loaded", "warning: crowd race 'dwm' (\"" + (some / "dwm.gltf").string() + "\"): ",
              "info: crowd race 'ske' loaded", missing(some, "daf")}},
        };
        std::string failures;
        for (const auto& c : cases) {
            test::LogCapture log("ov_client");
            // Each folder serves as both the model root and the only asset folder, with an
            // identity transform.
            const auto races = load_crowd_races(b, c.dir.path(), gltf::AssetFolders{c.dir.path()}, glm::mat4(1.0f));
            std::vector<std::string> codes;
            for (const auto& [code, race] : races) codes.push_back(code);
            failures += check(codes == c.races, "races of " + c.dir.path().string());
            std::vector<std::string> lines;
            // Only crowd lines are kept, and each is compared by prefix, so the parse error text
            // after the dwm warning is not pinned down.
            for (const std::string& l : log.lines())
                if (l.find("crowd race '") != std::string::npos) lines.push_back(l);
            bool same = lines.size() == c.lines.size();
            for (std::size_t i = 0; same && i < lines.size(); ++i) same = lines[i].starts_with(c.lines[i]);
            failures += check(same, "log of " + c.dir.path().string() + ":\n" + log.text());
        }
        return failures;
    });
}

// Race comes from id % 3: 0 is human, 1 female elf, 2 orc, so id 1, the player, is an elf. x is
// set to the id, so no two actors share a place.
TEST(ActorStage, FortyActorsOfThreeLooksLoadThreeLooksAndShareTheirRenderers) {
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        Zone z;
        for (std::uint16_t id = 1; id <= 40; ++id) {
            const auto race = id % 3 == 0 ? 1u : id % 3 == 1 ? 4u : 54u;
            z.world.actors[id] = test::actor(id, race, race == 4 ? 1 : 0, static_cast<float>(id), 0, 0);
        }
        // Actor 5 is an orc, so of the 13 orcs 12 stand idle and one lies down.
        z.world.actors[5].dead = true;  // an orc
        ActorStage stage;
        auto in = z.inputs(10.0f);
        stage.run(b, in);
        std::string failures;
        failures += check(stage.races.size() == 3, "three looks: " + std::to_string(stage.races.size()));
        // No one wears anything and no action is recorded, so every actor draws through its race's
        // own renderers.
        failures += check(stage.sets.empty() && stage.actions.empty(), "no sets or action renderers");
        const auto& orc = stage.races.at("orc").renderers;
        // Ids 2, 5, ..., 38: 13 orcs, one of them dead.
        failures += check(orc.idle.instance_count() == 12, "twelve idle orcs");
        failures += check(orc.down.instance_count() == 1, "one dead orc");
        failures += check(orc.moving.instance_count() == 0, "no moving orcs");
        // Humans: ids 3 ... 39 without the player (id 1 is an elf): 13.
        failures += check(stage.races.at("hum").renderers.idle.instance_count() == 13, "thirteen humans");
        int drawn = 0;
        stage.for_each_drawn([&](const render::SkinnedRenderer& r) { drawn += static_cast<int>(r.instance_count()); });
        // 13 orcs, 13 humans and 13 elves besides the player make 39.
        failures += check(drawn == 39, "every actor but the player drawn once: " + std::to_string(drawn));

        // The next frame builds nothing new; a renderer whose group is gone is cleared.
        z.world.actors.erase(5);
        // With actor 5 gone the orc down group is empty, and the orc renderers read through the
        // reference taken before now count no instance.
        stage.run(b, in);
        failures += check(stage.races.size() == 3, "still three looks");
        failures += check(orc.down.instance_count() == 0, "the down renderer cleared");

        // A zone load forgets the looks.
        stage.clear_zone();
        failures += check(stage.races.empty(), "zone load empties the looks");
        return failures;
    });
}

TEST(ActorStage, ALookThatFailsFallsBackToHumanAndWaitsBeforeItsNextTry) {
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        Zone z;
        // Race 9 has the key "trm", which the demo content lacks. The troll is drawn with "hum",
        // and "trm" is marked failed at 10 s.
        z.world.actors[2] = test::actor(2, 9);  // a troll: no model in the demo content
        ActorStage stage;
        auto in = z.inputs(10.0f);
        stage.run(b, in);
        std::string failures;
        failures += check(stage.races.size() == 1 && stage.races.contains("hum"), "only the fallback loaded");
        failures += check(stage.races.at("hum").renderers.idle.instance_count() == 1, "the troll drawn as human");
        failures += check(!stage.failed.may_try("trm", 10.0f + actor_looks::kRetrySeconds - 0.1f), "no retry yet");
        failures += check(stage.failed.may_try("trm", 10.0f + actor_looks::kRetrySeconds), "retry after the delay");
        stage.clear_zone();
        // clear_zone forgets the failure, so the next try may come at once rather than after the
        // delay.
        failures += check(stage.failed.may_try("trm", 10.5f), "a zone load tries again at once");
        return failures;
    });
}

// A model file the asset rules refuse (a buffer outside the asset folders, accessors past the
// read budget) is warned of once, naming the file and the reason, however often its look is
// tried again, zone loads included; a model that is simply missing stays at debug level. A
// held item's refused model is warned of too.
TEST(ActorStage, ARefusedModelIsWarnedOfOnceNamingTheFileAndTheReason) {
    // Each case edits a copy of the demo human model so that it is refused. The file itself
    // exists, so the warning is about the refusal and not a missing file.
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        using Json = nlohmann::json;
        const auto demo = test::demo_assets() / "chars";
        const Json hum = Json::parse(std::ifstream(demo / "hum.gltf"));
        const struct {
            const char* name;
            void (*edit)(Json&, const std::filesystem::path& root);
            std::string (*reason)(const std::filesystem::path& chars);
        } cases[] = {
            {"a buffer outside the asset folders",
             [](Json& doc, const std::filesystem::path& root) {
                 // The buffer is copied next to chars, so "../hum.bin" names a real file that lies
                 // outside the only asset folder.
                 std::filesystem::copy_file(test::demo_assets() / "chars" / "hum.bin", root / "hum.bin");
                 doc["buffers"][0]["uri"] = "../hum.bin";
             },
             [](const std::filesystem::path& chars) {
                 return "read " + gltf::debug_quoted((chars / "../hum.bin").string()) + ": outside the asset folder";
             }},
            {"accessors past the read budget",
             [](Json& doc, const std::filesystem::path& root) {
                 // The real buffer stays inside chars. Only the extra accessor, read twice by each
                 // of six primitives, pushes the model over the read budget.
                 std::filesystem::copy_file(test::demo_assets() / "chars" / "hum.bin", root / "chars" / "hum.bin");
                 // One accessor of 300,000 made-up positions, used by six primitives twice each.
                 doc["accessors"].push_back({{"componentType", 5126}, {"count", 300'000}, {"type", "VEC3"}});
                 const int many = static_cast<int>(doc["accessors"].size()) - 1;
                 for (int i = 0; i < 6; ++i)
                     doc["meshes"][0]["primitives"].push_back({{"attributes", {{"POSITION", many}, {"NORMAL", many}}}});
             },
             [](const std::filesystem::path&) { return gltf::over_budget_text(); }},
        };
        // Keeps only warning lines, so the troll's missing model, logged at debug level, does not
        // show.
        const auto warnings = [](const test::LogCapture& log) {
            std::vector<std::string> out;
            for (const std::string& l : log.lines())
                if (l.starts_with("warning: ")) out.push_back(l);
            return out;
        };
        std::string failures;
        for (const auto& c : cases) {
            test::TempDir root("ov-refused-model");
            std::filesystem::create_directories(root / "chars");
            Json doc = hum;
            c.edit(doc, root.path());
            test::write_bytes(root / "chars" / "hum.gltf", doc.dump());
            Zone z;
            // The expected text is built from z.chars, so chars and folders point at the canonical
            // temp folder before the stage first reads them.
            z.chars = std::filesystem::canonical(root / "chars");
            z.folders = gltf::AssetFolders{z.chars};
            z.world.actors[2] = test::actor(2, 1);
            z.world.actors[3] = test::actor(3, 9);  // a troll: no model at all

            test::LogCapture log("ov_client");
            ActorStage stage;
            // Four frames six seconds apart with a zone load at 22 s, so the look is tried more
            // than once, yet want below holds a single warning.
            for (const float now : {10.0f, 16.0f, 22.0f, 28.0f}) {
                if (now == 22.0f) stage.clear_zone();
                auto in = z.inputs(now);
                stage.run(b, in);
            }
            const std::vector<std::string> want{"warning: race 'hum': character model " +
                                                gltf::debug_quoted((z.chars / "hum.gltf").string()) +
                                                " refused: " + c.reason(z.chars)};
            failures += check(warnings(log) == want, std::string(c.name) + ": the warnings\n" + log.text());
            failures += check(stage.races.empty(), std::string(c.name) + ": nothing loaded");
        }

        // The demo sword's buffer lies outside folders that hold only the character models.
        Zone z;
        // Only chars is an asset folder, so the sword's it1.bin under weapons falls outside it.
        z.folders = gltf::AssetFolders{z.chars};
        auto human = test::actor(2, 1);
        human.equipment[7] = 1;
        z.world.actors[2] = human;
        test::LogCapture log("ov_client");
        ActorStage stage;
        for (const float now : {10.0f, 16.0f}) {
            auto in = z.inputs(now);
            stage.run(b, in);
        }
        const auto weapons = std::filesystem::canonical(test::demo_assets() / "weapons");
        const std::vector<std::string> want{
            "warning: held item 1: model " +
            gltf::debug_quoted(asset_path::equipment_model_path(test::demo_assets() / "weapons", 1).string()) +
            " refused: read " + gltf::debug_quoted((weapons / "it1.bin").string()) + ": outside the asset folder"};
        failures += check(warnings(log) == want, "the held item's warning\n" + log.text());
        // The refused item keeps an entry that holds no model.
        failures += check(stage.held.contains(1) && !stage.held.at(1), "the sword left out");
        return failures;
    });
}

// Both bearers carry the demo sword (item 1) and item 77, for which no model exists.
TEST(ActorStage, HeldItemModelsAreLoadedOnceAndSharedByTheirBearers) {
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        Zone z;
        for (std::uint16_t id : {2, 3}) {
            auto e = test::actor(id, 1);
            e.equipment[7] = 1;   // the demo sword
            e.equipment[8] = 77;  // no such model
            z.world.actors[id] = e;
        }
        ActorStage stage;
        auto in = z.inputs(10.0f);
        stage.run(b, in);
        std::string failures;
        // The missing model still gets an entry, an empty one, next to the sword's.
        failures += check(stage.held.size() == 2, "two entries, the missing one included");
        failures += check(stage.held.at(1).has_value() && !stage.held.at(77).has_value(), "sword present, 77 absent");
        if (stage.held.at(1)) {
            failures += check(stage.held.at(1)->renderer.instance_count() == 2, "one model serves both bearers");
            // The demo sword lies along y, so its mount needs no turn; compare the
            // mount_correction cases at the end.
            failures += check(stage.held.at(1)->mount == render::kIdentityMat4, "a sword along y hangs unturned");
        }
        // Zone loads keep the held items.
        stage.clear_zone();
        // clear_zone leaves held items in place, unlike looks.
        failures += check(stage.held.size() == 2, "held items live for the run");
        z.world.actors.clear();
        stage.run(b, in);
        // With no actors the sword renderer stays loaded but draws no instance.
        failures += check(stage.held.at(1) && stage.held.at(1)->renderer.instance_count() == 0, "no bearers, no draws");
        return failures;
    });
}

// Chest pieces 2, 3 and 4 give three keys and so three sets. A total of 3 drawn shows that the
// race renderers do not draw these actors a second time.
TEST(ActorStage, EachEquipmentCombinationGetsItsOwnAppearanceSet) {
    with_gpu([](const gpu::Context&, const shadow::Sun&, const Builder& b) -> std::string {
        Zone z;
        for (std::uint16_t id = 2; id <= 4; ++id) {
            auto e = test::actor(id, 1);
            e.equipment[1] = id;  // chest
            z.world.actors[id] = e;
        }
        ActorStage stage;
        auto in = z.inputs(10.0f);
        stage.run(b, in);
        std::string failures;
        failures += check(stage.sets.size() == 3, "three appearance sets");
        int drawn = 0;
        stage.for_each_drawn([&](const render::SkinnedRenderer& r) { drawn += static_cast<int>(r.instance_count()); });
        failures += check(drawn == 3, "each drawn by its set");
        return failures;
    });
}

TEST(PlayerAvatar, LoadsDressesAndHoldsItemsWithTheirGrips) {
    with_gpu([](const gpu::Context& gpu, const shadow::Sun& sun, const Builder&) -> std::string {
        // The preview renderers get a disabled sun of their own, next to the real one.
        auto preview_sun = shadow::Sun::disabled(gpu);
        if (!preview_sun) return preview_sun.error();
        const gltf::AssetFolders folders{test::demo_assets()};
        const player_avatar::Build b{gpu,
                                     sun,
                                     *preview_sun,
                                     false,
                                     test::demo_assets() / "chars",
                                     std::nullopt,
                                     test::demo_assets() / "weapons",
                                     folders};
        test::LogCapture log("ov_client");
        player_avatar::PlayerAvatar a;
        std::string failures;

        // Race 9's model is not bundled, so the avatar stays without a model and a warning names
        // the missing file.
        a.set_player_model(b, {9, 0, 0});  // no troll model: nothing changes
        failures += check(!a.model, "a missing model keeps the avatar");
        a.set_player_model(b, {1, 0, 0});
        failures += check(a.model && a.renderer && a.preview, "human model with both renderers");
        failures += check(std::fabs(a.metrics.height - 6.0f) < 1e-4f, "drawn 6 units tall");
        // The demo human's idle clip is p01, and the action clip is expected to be the attack
        // clip.
        failures += check(a.clips.idle == "p01" && a.clips.action == a.clips.attack, "clips chosen");

        a.set_weapon(b, 0, 1);
        // Setting the same item into hand 0 twice must load it once, which the count of info lines
        // below checks.
        a.set_weapon(b, 0, 1);
        a.set_weapon(b, 1, 3);  // the spear, along x: half a turn
        failures += check(a.hands[0].renderer && a.hands[0].preview, "sword in the right hand");
        failures += check(a.hands[0].grip == render::kIdentityMat4, "sword unturned");
        // Item 3 lies along x, more than 1.5 times its height, so it gets the half turn about z.
        failures += check(a.hands[1].grip == kHalfTurnZ, "spear turned");
        const auto lines = log.lines();
        const auto held = std::count(lines.begin(), lines.end(), std::string("info: held item hand=0 -> it1"));
        failures += check(held == 1, "the same item twice loads once");
        failures += check(std::find(lines.begin(), lines.end(),
                                    "warning: player race model 'trm' not bundled at \"" +
                                        (test::demo_assets() / "chars" / "trm.gltf").string() +
                                        "\"; keeping current avatar") != lines.end(),
                          "the missing model is reported");
        // Alive, the avatar draws its body and two held items; dead, only the body.
        failures += check(a.drawn(false).size() == 3 && a.drawn(true).size() == 1, "dead: no held items drawn");

        a.set_weapon(b, 0, 0);
        // Item 0 empties the hand and drops its model and both renderers.
        failures += check(!a.hands[0].model && !a.hands[0].renderer && !a.hands[0].preview, "hand 0 emptied");
        return failures;
    });
}

// mount_correction takes the model's bounds and turns only when the x extent is strictly more than
// 1.5 times the y extent: 10 > 3 turns, while 2 and exactly 3 do not.
TEST(HeldItemGrip, ItemsLongerThanOneAndAHalfTimesTheirHeightTurn) {
    EXPECT_EQ(mount_correction({0, 0, 0}, {10, 2, 1}), kHalfTurnZ);
    EXPECT_EQ(mount_correction({0, 0, 0}, {2, 2, 1}), render::kIdentityMat4);
    EXPECT_EQ(mount_correction({0, 0, 0}, {3, 2, 1}), render::kIdentityMat4);  // exactly 1.5 times
}

}  // namespace
}  // namespace ov::actor_stage
