/*
 * Checks the start-up helpers that turn environment variables, the command line and the
 * executable's location into client state. Each test builds its own State or temporary folder,
 * calls one helper and checks the fields it writes. Several cases show that the order of the
 * helpers matters: a later test mode overwrites the phase, lists or name left by an earlier one.
 * Test modes either fill the front door with fixed sample data or, for the zone, load assets found
 * beside the executable and report a failure through failure_progress.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numbers>

#include "app/start_options.hpp"
#include "app/state.hpp"
#include "support/log_capture.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using namespace ov::app;
namespace fs = std::filesystem;

// Copies the map into the Environment's variable list; the map holds each name only once.
EnvReader env_of(const std::map<std::string, std::string>& vars) {
    return env::Environment(env::Environment::Vars(vars.begin(), vars.end()));
}

TEST(Startup, UpdateBaseAndSkip) {
    // Without UPDATE_URL the default base is used, and these checks pin only its length, scheme
    // and path end. Any value that is set is taken unchanged.
    EXPECT_EQ(update_base(env_of({})), kDefaultUpdateBase);
    EXPECT_EQ(std::string(kDefaultUpdateBase).size(), 37u);
    EXPECT_EQ(std::string(kDefaultUpdateBase).rfind("https://", 0), 0u);
    EXPECT_TRUE(std::string(kDefaultUpdateBase).ends_with("/client/linux"));
    EXPECT_EQ(update_base(env_of({{"UPDATE_URL", "http://localhost:8000/x"}})), "http://localhost:8000/x");

    // NO_UPDATE turns the check off by being present, whatever its value, even empty or "0".
    EXPECT_TRUE(update_check_wanted(env_of({})));
    EXPECT_FALSE(update_check_wanted(env_of({{"NO_UPDATE", ""}})));
    EXPECT_FALSE(update_check_wanted(env_of({{"NO_UPDATE", "0"}})));
}

TEST(Startup, AssetRootBesideTheExecutable) {
    // The asset folder is "assets" beside the executable. When the path is unknown or has no
    // folder part, a relative "assets" is used.
    EXPECT_EQ(asset_root(fs::path("/opt/ov/ov_client")), fs::path("/opt/ov/assets"));
    EXPECT_EQ(asset_root(std::nullopt), fs::path("assets"));
    EXPECT_EQ(asset_root(fs::path("ov_client")), fs::path("assets"));
}

TEST(Startup, EnvironmentOptionsFromTheVariables) {
    // By default the sky folder is "sky" under the asset root, the optional paths stay unset and
    // classic water fog is on.
    const auto defaults = environment_options(env_of({}), "/opt/ov/assets");
    EXPECT_EQ(defaults.sky_dir, fs::path("/opt/ov/assets/sky"));
    EXPECT_EQ(defaults.assets, fs::path("/opt/ov/assets"));
    EXPECT_FALSE(defaults.actor_bounds);
    EXPECT_FALSE(defaults.reference_lighting);
    EXPECT_TRUE(defaults.classic_water_fog);

    // The sky folder is read as a path and keeps bytes that are not valid text, while the text
    // options treat such bytes as unset.
    const auto set = environment_options(env_of({{"OV_SKY_DIR", "/srv/sky\xff"},
                                                 {"OV_ACTOR_BOUNDS", "/srv/radii.json"},
                                                 {"REFERENCE_LIGHTING", "1,1,1,1,1,1,0,1,0"},
                                                 {"OV_CLASSIC_WATER_FOG", "0"}}),
                                         "/opt/ov/assets");
    EXPECT_EQ(set.sky_dir, fs::path("/srv/sky\xff"));
    EXPECT_EQ(set.actor_bounds, "/srv/radii.json");
    EXPECT_EQ(set.reference_lighting, "1,1,1,1,1,1,0,1,0");
    // In these cases fog stays on when the variable is absent or "1", and "0" or empty turns it
    // off.
    EXPECT_FALSE(set.classic_water_fog);
    EXPECT_TRUE(environment_options(env_of({{"OV_CLASSIC_WATER_FOG", "1"}}), "a").classic_water_fog);
    EXPECT_FALSE(environment_options(env_of({{"OV_CLASSIC_WATER_FOG", ""}}), "a").classic_water_fog);
    EXPECT_FALSE(environment_options(env_of({{"REFERENCE_LIGHTING", "\xff"}}), "a").reference_lighting)
        << "not valid text: as if unset";
}

TEST(Startup, CommandLineReplacesZoneThenModel) {
    test::TempDir root("startup");
    fs::create_directories(root / "chars");
    // The default model is offered only when this file exists, so writing it makes the rows
    // without a model argument expect chars/hum.gltf.
    std::ofstream(root / "chars" / "hum.gltf") << "{}";
    const std::string zone = (root / "zone.gltf").string(), model = (root / "chars" / "hum.gltf").string();
    struct Case {
        std::vector<std::string> args;
        std::string zone;
        std::optional<std::string> model;
    };
    // The first argument after the program name replaces the default zone and the second replaces
    // the model; anything further is ignored.
    const Case cases[] = {
        {{"ov_client"}, zone, model},
        {{"ov_client", "z.gltf"}, "z.gltf", model},
        {{"ov_client", "z.gltf", "m.gltf"}, "z.gltf", "m.gltf"},
        {{"ov_client", "z.gltf", "m.gltf", "ignored"}, "z.gltf", "m.gltf"},
    };
    for (const auto& c : cases) {
        auto f = startup_files(root.path(), c.args);
        EXPECT_EQ(f.zone, c.zone);
        EXPECT_EQ(f.model, c.model);
    }
    // Without a default model and without an argument, there is no model.
    test::TempDir empty("startup_empty");
    EXPECT_FALSE(startup_files(empty.path(), std::vector<std::string>{"ov_client"}).model.has_value());
}

TEST(Startup, AutoLoginFillsTheCharacter) {
    struct Case {
        std::map<std::string, std::string> env;
        bool started;
        std::string character;
    };
    // Auto-login needs AUTO_LOGIN to be present, and empty counts. The character then comes from
    // OV_CHAR, even when empty, and falls back to kDefaultCharacter only when OV_CHAR is absent.
    // Without AUTO_LOGIN, OV_CHAR is ignored.
    const Case cases[] = {
        {{}, false, ""},
        {{{"OV_CHAR", "Iselle"}}, false, ""},
        {{{"AUTO_LOGIN", ""}, {"OV_CHAR", "Iselle"}}, true, "Iselle"},
        {{{"AUTO_LOGIN", "1"}, {"OV_CHAR", ""}}, true, ""},
        {{{"AUTO_LOGIN", "1"}}, true, kDefaultCharacter},
    };
    for (const auto& c : cases) {
        State s;
        // The return value matches auto_enter in every case.
        EXPECT_EQ(apply_auto_login(s, env_of(c.env)), c.started);
        EXPECT_EQ(s.front_door.auto_enter, c.started);
        EXPECT_EQ(s.front_door.character, c.character);
    }
    EXPECT_EQ(std::string(kDefaultCharacter).size(), 7u);
}

TEST(Startup, CharacterSelectTestModes) {
    // Only the lengths of the three sample names are pinned here; their text is checked below.
    EXPECT_EQ(std::string(kSampleCharacters[0]).size(), 9u);
    EXPECT_EQ(std::string(kSampleCharacters[1]).size(), 7u);
    EXPECT_EQ(std::string(kSampleCharacters[2]).size(), 6u);
    {
        State s;
        // With neither variable set, both helpers return false and the phase stays Login.
        EXPECT_FALSE(apply_fake_charsel(s, env_of({})));
        EXPECT_FALSE(apply_fake_create(s, env_of({})));
        EXPECT_EQ(s.phase(), app::Phase::Login);
    }
    {
        State s;
        // Character select puts all three samples in both the name list and the roster, selects
        // the first and previews it.
        EXPECT_TRUE(apply_fake_charsel(s, env_of({{"FAKE_CHARSEL", ""}})));
        const auto& d = s.front_door;
        EXPECT_EQ(d.phase, app::Phase::CharacterSelect);
        EXPECT_EQ(d.character_names, (std::vector<std::string>{"Corvallin", "Ysmerin", "Tavrik"}));
        ASSERT_EQ(d.roster.size(), 3u);
        EXPECT_EQ(d.roster[2].name, "Tavrik");
        EXPECT_EQ(d.character, "Corvallin");
        EXPECT_EQ(d.selected_character, 0u);
        ASSERT_TRUE(d.previewed);
        EXPECT_EQ(d.previewed->name, "Corvallin");
    }
    {
        // Both: creation, read second, wins for the lists and the name.
        State s;
        const auto env = env_of({{"FAKE_CHARSEL", "1"}, {"FAKE_CREATE", "1"}});
        apply_fake_charsel(s, env);
        // Creation keeps only the first two samples in the lists, takes the third as the new name,
        // and selects race row 5 and class row 10. The draft's ids are one more than those rows.
        EXPECT_TRUE(apply_fake_create(s, env));
        const auto& d = s.front_door;
        EXPECT_TRUE(d.creation_open);
        EXPECT_EQ(d.character_names, (std::vector<std::string>{"Corvallin", "Ysmerin"}));
        EXPECT_EQ(d.roster.size(), 2u);
        EXPECT_EQ(d.character, "Tavrik");
        EXPECT_EQ(d.creation_race_index, 5u);
        EXPECT_EQ(d.creation_class_index, 10u);
        EXPECT_EQ(d.draft.race, 6u) << "the draft follows the rows";
        EXPECT_EQ(d.draft.class_id, 11u);
    }
}

TEST(Startup, StartOptionsWriteTheirFields) {
    {
        State s;
        // The position is set first because the crowd is placed around it: each actor keeps the
        // player's z, and actor 0 gets x and y plus (12, 30).
        s.movement.position = {100, 200, 5};
        // OPEN_OPTIONS opens the options window as well as choosing the tab, and a crowd of 3 adds
        // spawn ids 1 to 3.
        apply_start_options(s, env_of({{"OPEN_OPTIONS", "9"},
                                       {"FAKE_CROWD", "3"},
                                       {"FIRST_PERSON", ""},
                                       {"FAKE_MOVE", ""},
                                       {"FAKE_TURN", "right"},
                                       {"FAKE_WINDOW", "256"}}));
        EXPECT_TRUE(s.interface.options_open);
        EXPECT_EQ(s.interface.options_tab, 4);
        EXPECT_TRUE(s.camera.first_person());
        EXPECT_TRUE(s.options.fake_move);
        EXPECT_TRUE(s.input.keys.turn_right);
        EXPECT_FALSE(s.input.keys.turn_left);
        EXPECT_EQ(s.interface.open_window, 0) << "256 is no window code";
        const auto& actors = s.session.actors;
        ASSERT_EQ(actors.size(), 3u);
        const char* names[] = {"Gnoll0", "Human1", "Dwarf2"};
        for (std::uint16_t id = 1; id <= 3; ++id) {
            const entity::Entity* e = actors.find(id);
            ASSERT_TRUE(e) << id;
            EXPECT_EQ(e->name, names[id - 1]);
            EXPECT_EQ(e->npc, id != 2);
            EXPECT_FLOAT_EQ(e->z, 5.0f);
        }
        EXPECT_FLOAT_EQ(actors.find(1)->x, 112.0f);
        EXPECT_FLOAT_EQ(actors.find(1)->y, 230.0f);
        // The first crowd actor becomes the player's target.
        EXPECT_EQ(s.session.player.target, 1);
    }
    {
        State s;
        // A crowd of zero adds no actors and leaves no target, and FAKE_WINDOW 9 opens window 9
        // without opening options.
        apply_start_options(s, env_of({{"FAKE_CROWD", "0"}, {"FAKE_TURN", "Left"}, {"FAKE_WINDOW", "9"}}));
        EXPECT_EQ(s.session.actors.size(), 0u);
        EXPECT_FALSE(s.session.player.target);
        EXPECT_FALSE(s.input.keys.turn_left) << "only the exact lower-case words";
        EXPECT_EQ(s.interface.open_window, 9);
        EXPECT_FALSE(s.interface.options_open);
    }
}

TEST(Startup, FakePoseAndTheLaterTestScreens) {
    {
        test::LogCapture log("ov_client");
        State s;
        // Each rejected pose writes one warning and leaves pose_fixed off, so four bad inputs give
        // four log lines.
        for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,x,3,4", "1,2,3,inf"})
            EXPECT_FALSE(apply_fake_pose(s, bad)) << bad;
        EXPECT_FALSE(s.movement.pose_fixed);
        ASSERT_EQ(log.lines().size(), 4u);
        EXPECT_EQ(log.lines()[0], "warning: ignoring invalid FAKE_POSE '1,2,3'; expected x,y,z,heading_degrees");
    }
    {
        test::LogCapture log("ov_client");
        State s;
        s.camera.spectate_target = "Brannoc";
        // A valid pose moves the player and turns -90 degrees into 1.5π radians. It marks the pose
        // fixed and adds a non-NPC actor, named after the spectate target, whose heading is in
        // 512-per-turn units (384).
        EXPECT_TRUE(apply_fake_pose(s, " 10.5 , -20,3, -90"));
        EXPECT_EQ(s.movement.position, (std::array<float, 3>{10.5f, -20.0f, 3.0f}));
        EXPECT_NEAR(s.camera.player_heading, 1.5f * std::numbers::pi_v<float>, 1e-5);
        EXPECT_TRUE(s.movement.pose_fixed);
        const entity::Entity* stand_in = s.session.actors.find(kPoseStandInId);
        ASSERT_TRUE(stand_in);
        EXPECT_EQ(stand_in->name, "Brannoc");
        EXPECT_FALSE(stand_in->npc);
        EXPECT_FLOAT_EQ(stand_in->heading, 384.0f);
        EXPECT_EQ(log.lines().back(), "info: verification pose: (10.50, -20.00, 3.00) heading -90.0 deg");
    }
    // The test zone is loaded from the assets beside the executable.
    test::TempDir installed;
    // Writes a small zone named greywood into the temporary folder so the zone test mode can find
    // it through the asset folders.
    test::write_floor_zone(installed.path(), "greywood");
    {
        // Server select is read last: it wins over character select.
        State s;
        s.zone.executable_folder = installed.path();
        s.zone.asset_folders.add(installed / "assets");
        // All three modes are applied in turn. Server select sets the phase last, the zone still
        // loads, and the server list gets two sample entries.
        apply_test_screens(s, env_of({{"FAKE_CHARSEL", ""}, {"FAKE_SERVERSEL", "1"}, {"FAKE_ZONE", "greywood"}}));
        EXPECT_EQ(s.phase(), app::Phase::ServerSelect);
        EXPECT_EQ(s.session.zone.loaded_name, "greywood");
        const auto& servers = s.front_door.servers;
        ASSERT_EQ(servers.size(), 2u);
        EXPECT_EQ(servers[0].name, "Quorvane Classic");
        EXPECT_EQ(servers[0].players, 42u);
        EXPECT_EQ(servers[1].name, "Quorvane PvP (Red)");
        EXPECT_EQ(servers[1].id, 2u);
    }
    {
        State s;
        s.zone.executable_folder = installed.path();
        s.zone.asset_folders.add(installed / "assets");
        // With only FAKE_ZONE set, the client goes straight into the world.
        apply_test_screens(s, env_of({{"FAKE_ZONE", "greywood"}}));
        EXPECT_EQ(s.phase(), app::Phase::InWorld);
    }
    {
        // A test zone that is not installed, or whose name breaks the rule, fails like a server's.
        for (const char* zone : {"nowhere", "../greywood"}) {
            State s;
            s.zone.executable_folder = installed.path();
            s.zone.asset_folders.add(installed / "assets");
            // An unknown name and a name with a path part both leave the phase at Login, with
            // failure_progress carrying the code E-A1.
            apply_test_screens(s, env_of({{"FAKE_ZONE", zone}}));
            EXPECT_EQ(s.phase(), app::Phase::Login) << zone;
            ASSERT_TRUE(s.front_door.failure_progress) << zone;
            EXPECT_EQ(s.front_door.failure_progress->code, "E-A1");
        }
    }
}

}  // namespace
