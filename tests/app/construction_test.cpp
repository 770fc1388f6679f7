// The application object's construction without a display: the start-up zone, the player's start
// position, the settings and asset folders, and what the environment gives the parts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/state.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using app::State;

// A flat floor twice as long on one axis as on the other (z up, as the legacy mesh is written).
std::filesystem::path write_floor(const std::filesystem::path& dir) {
    const auto path = dir / "floor.json";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before its path is returned. It holds four corners at height 5 spanning 200 by 100, split
    // into the triangles 0-1-2 and 0-2-3.
    std::ofstream(path) << R"({"verts": [0,0,5, 200,0,5, 200,100,5, 0,100,5], "inds": [0,1,2, 0,2,3]})";
    return path;
}

// Builds a State whose start-up zone is the floor in a fresh temporary folder. It keeps either the
// state or the error text from create, so a test can assert on s and print error when it is empty.
struct Built {
    // Declared before s, so it is destroyed after s and the folder outlives the state built from
    // it.
    test::TempDir dir{"ov-construct"};
    std::unique_ptr<State> s;
    std::string error;

    // With executable_known false, startup.executable stays unset; the relative-asset test relies
    // on this.
    explicit Built(env::Environment::Vars vars = {}, bool executable_known = true) {
        State::Startup startup;
        startup.zone_file = write_floor(dir.path()).string();
        startup.env = env::Environment(std::move(vars));
        if (executable_known) startup.executable = dir / "ov_client";
        // create returns either the state or an error text, never both; each branch below keeps
        // the one it got.
        auto made = State::create(nullptr, startup);
        if (made)
            s = std::move(*made);
        else
            error = made.error();
    }
};

TEST(Construction, AFreshStateIsAtTheLoginScreenWithThePlayerInTheMiddleOfTheZone) {
    Built b;
    ASSERT_TRUE(b.s) << b.error;
    const State& s = *b.s;
    EXPECT_EQ(s.phase(), app::Phase::Login);
    EXPECT_EQ(s.interface.open_window, 0);
    EXPECT_FALSE(s.front_door.connection);
    EXPECT_FALSE(s.session.player.target);
    EXPECT_EQ(s.session.actors.size(), 0u);
    EXPECT_FALSE(s.db) << "no game data beside the test: absent, and the rest works";
    EXPECT_FALSE(s.gpu);
    EXPECT_EQ(s.zone.folder, b.dir.path());

    // The middle of the box whatever its shape: game x from the render z axis, game y from x.
    const auto& lo = s.zone.terrain.bounds_min;
    const auto& hi = s.zone.terrain.bounds_max;
    // The floor is 200 by 100, so the box's two horizontal extents differ. Swapping the game axes
    // would then move the expected middle and fail the checks below, which a square box could not
    // show.
    ASSERT_NE(hi[0] - lo[0], hi[2] - lo[2]) << "a box that is not square shows the axes apart";
    EXPECT_FLOAT_EQ(s.movement.position[0], (lo[2] + hi[2]) / 2);
    EXPECT_FLOAT_EQ(s.movement.position[1], (lo[0] + hi[0]) / 2);
    // The floor's vertices all lie at height 5, so the start position stands on it.
    EXPECT_FLOAT_EQ(s.movement.position[2], 5.0f) << "on the floor";

    EXPECT_EQ(s.settings_path, (b.dir / "settings.json").string());
    EXPECT_EQ(s.chars_dir, b.dir / "assets" / "chars");
    EXPECT_EQ(s.weapons_dir, b.dir / "assets" / "weapons");
    EXPECT_EQ(s.camera.look_pitch(), 0.22f);
    EXPECT_EQ(s.player_model_height(), 6.0f) << "no model without a GPU";
    EXPECT_EQ(s.session.zone.fog[3].color, (std::array<std::uint8_t, 3>{92, 143, 214}));
    EXPECT_EQ(s.session.observer.status, "OBSERVING");
    EXPECT_EQ(s.front_door.server_match, "quorvane");
    EXPECT_TRUE(s.options.classic_swim && s.options.classic_breath && s.environment.classic_water_fog);
    EXPECT_FALSE(s.camera.spectate_target);
}

// Each variable shows its own rule. LOGIN_ADDR is kept with its spaces, while SPECTATE_TARGET is
// trimmed. A blank ZONE_HOST leaves no host, and an empty SERVER_MATCH replaces the default
// "quorvane". An empty OV_CLASSIC_BREATH turns the switch off.
TEST(Construction, TheEnvironmentFillsTheLoginAndTheSwitches) {
    Built b({{"OV_USER", "alice"},
             {"OV_PASS", "secret"},
             {"OV_CHAR", "Bob"},
             {"LOGIN_ADDR", " 127.0.0.1:5999 "},
             {"WORLD_ADDR", "10.0.0.2"},
             {"ZONE_HOST", "   "},
             {"SERVER_MATCH", ""},
             {"SPECTATE_TARGET", "  Ann "},
             {"SPECTATE_FLEET_FILE", "fleet.json"},
             {"OV_CLASSIC_SWIM", "0"},
             {"OV_CLASSIC_BREATH", ""},
             {"OV_CLASSIC_WATER_FOG", "1"},
             {"CHARS_DIR", "/models"}});
    ASSERT_TRUE(b.s) << b.error;
    const auto& d = b.s->front_door;
    EXPECT_EQ(d.account, "alice");
    EXPECT_EQ(d.password, "secret");
    EXPECT_EQ(d.character, "Bob");
    EXPECT_EQ(d.login_endpoint, " 127.0.0.1:5999 ") << "used unchanged";
    EXPECT_EQ(d.world_addr, "10.0.0.2");
    EXPECT_FALSE(d.zone_host) << "blank";
    EXPECT_EQ(d.server_match, "") << "set to the empty text";
    EXPECT_EQ(d.connection_config().account, "alice");
    EXPECT_EQ(b.s->camera.spectate_target, "Ann");
    EXPECT_EQ(b.s->session.observer.fleet_file, "fleet.json");
    EXPECT_FALSE(b.s->options.classic_swim);
    EXPECT_FALSE(b.s->options.classic_breath);
    EXPECT_TRUE(b.s->environment.classic_water_fog);
    EXPECT_EQ(b.s->chars_dir, std::filesystem::path("/models"));
}

TEST(Construction, ClassicSwitchesAndTheObservedName) {
    // An unset switch and the exact text "1" are on. Any other value is off, including "true", the
    // empty text and " 1" with its leading space.
    const struct {
        std::optional<std::string> value;
        bool on;
    } cases[] = {{std::nullopt, true}, {"1", true}, {"0", false}, {"true", false}, {"", false}, {" 1", false}};
    for (const auto& c : cases) {
        env::Environment env;
        if (c.value) env.set("OV_CLASSIC_SWIM", *c.value);
        EXPECT_EQ(app::classic_switch(env, "OV_CLASSIC_SWIM"), c.on) << (c.value ? *c.value : "(unset)");
    }
    // A target of spaces only counts as no target, matching the trimming in the test above.
    env::Environment blank(env::Environment::Vars{{"SPECTATE_TARGET", "   "}});
    EXPECT_FALSE(app::spectate_target(blank));
}

TEST(Construction, WithoutTheExecutablesFolderTheRelativeAssetsAreUsed) {
    // Without the executable's folder, settings and assets are looked up relative to the working
    // folder. A LOGIN_ADDR of spaces is not taken as the endpoint.
    Built b({{"LOGIN_ADDR", "   "}}, false);
    ASSERT_TRUE(b.s) << b.error;
    EXPECT_EQ(b.s->settings_path, "settings.json");
    EXPECT_EQ(b.s->chars_dir, std::filesystem::path("assets") / "chars");
    EXPECT_NE(b.s->front_door.login_endpoint, "   ") << "a blank LOGIN_ADDR is not used";
}

// Models take their buffers and textures only from the folders the client was given: the assets
// beside the executable, the door models there, CHARS_DIR, and the start-up zone's folder when the
// command line names it from elsewhere; folders that do not exist hold nothing.
TEST(Construction, TheAssetFoldersAreTheOnesTheClientWasGiven) {
    test::TempDir dir{"ov-construct"};
    // Canonical resolves any symlink in the temporary path, so the expected folders compare equal
    // to the ones the state builds.
    const auto root = std::filesystem::canonical(dir.path());
    for (const char* f : {"assets/zones/town", "door-assets", "models", "elsewhere"})
        std::filesystem::create_directories(root / f);
    // A zone under assets adds no folder of its own. A zone elsewhere adds its folder last. A
    // CHARS_DIR inside assets adds nothing, while one outside is listed after door-assets.
    const struct {
        const char* zone;
        std::optional<std::string> chars;
        std::vector<std::filesystem::path> folders;
    } cases[] = {
        {"assets/zones/town", std::nullopt, {root / "assets", root / "door-assets"}},
        {"elsewhere", "models", {root / "assets", root / "door-assets", root / "models", root / "elsewhere"}},
        {"assets/zones/town", "assets/chars", {root / "assets", root / "door-assets"}},
    };
    for (const auto& c : cases) {
        State::Startup startup;
        startup.zone_file = write_floor(root / c.zone).string();
        // CHARS_DIR is set only when a case names it; otherwise the default environment applies.
        if (c.chars) startup.env = env::Environment({{"CHARS_DIR", (root / *c.chars).string()}});
        startup.executable = root / "ov_client";
        auto made = State::create(nullptr, startup);
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ((*made)->zone.asset_folders.folders(), c.folders) << c.zone;
    }
}

// A zone file that cannot be read makes create fail. Its error text starts with "load zone mesh"
// rather than giving a half-built state.
TEST(Construction, AStartUpZoneThatCannotBeLoadedEndsWithItsWord) {
    State::Startup startup;
    startup.zone_file = "/nonexistent/zone.json";
    auto made = State::create(nullptr, startup);
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().starts_with("load zone mesh")) << made.error();
}

}  // namespace
}  // namespace ov
