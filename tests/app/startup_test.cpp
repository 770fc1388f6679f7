#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/state.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using namespace ov::app;
namespace fs = std::filesystem;

EnvReader env_of(const std::map<std::string, std::string>& vars) {
    return env::Environment(env::Environment::Vars(vars.begin(), vars.end()));
}

TEST(Startup, UpdateBaseAndSkip) {
    EXPECT_EQ(update_base(env_of({})), kDefaultUpdateBase);
    EXPECT_EQ(std::string(kDefaultUpdateBase).size(), 37u);
    EXPECT_EQ(std::string(kDefaultUpdateBase).rfind("https://", 0), 0u);
    EXPECT_TRUE(std::string(kDefaultUpdateBase).ends_with("/client/linux"));
    EXPECT_EQ(update_base(env_of({{"UPDATE_URL", "http://localhost:8000/x"}})), "http://localhost:8000/x");

    EXPECT_TRUE(update_check_wanted(env_of({})));
    EXPECT_FALSE(update_check_wanted(env_of({{"NO_UPDATE", ""}})));
    EXPECT_FALSE(update_check_wanted(env_of({{"NO_UPDATE", "0"}})));
}

TEST(Startup, AssetRootBesideTheExecutable) {
    EXPECT_EQ(asset_root(fs::path("/opt/ov/ov_client")), fs::path("/opt/ov/assets"));
    EXPECT_EQ(asset_root(std::nullopt), fs::path("assets"));
    EXPECT_EQ(asset_root(fs::path("ov_client")), fs::path("assets"));
}

TEST(Startup, EnvironmentOptionsFromTheVariables) {
    const auto defaults = environment_options(env_of({}), "/opt/ov/assets");
    EXPECT_EQ(defaults.sky_dir, fs::path("/opt/ov/assets/sky"));
    EXPECT_EQ(defaults.assets, fs::path("/opt/ov/assets"));
    EXPECT_FALSE(defaults.actor_bounds);
    EXPECT_FALSE(defaults.reference_lighting);
    EXPECT_TRUE(defaults.classic_water_fog);

    const auto set = environment_options(env_of({{"OV_SKY_DIR", "/srv/sky\xff"},
                                                 {"OV_ACTOR_BOUNDS", "/srv/radii.json"},
                                                 {"REFERENCE_LIGHTING", "1,1,1,1,1,1,0,1,0"},
                                                 {"OV_CLASSIC_WATER_FOG", "0"}}),
                                         "/opt/ov/assets");
    EXPECT_EQ(set.sky_dir, fs::path("/srv/sky\xff"));
    EXPECT_EQ(set.actor_bounds, "/srv/radii.json");
    EXPECT_EQ(set.reference_lighting, "1,1,1,1,1,1,0,1,0");
    EXPECT_FALSE(set.classic_water_fog);
    EXPECT_TRUE(environment_options(env_of({{"OV_CLASSIC_WATER_FOG", "1"}}), "a").classic_water_fog);
    EXPECT_FALSE(environment_options(env_of({{"OV_CLASSIC_WATER_FOG", ""}}), "a").classic_water_fog);
    EXPECT_FALSE(environment_options(env_of({{"REFERENCE_LIGHTING", "\xff"}}), "a").reference_lighting)
        << "not valid text: as if unset";
}

TEST(Startup, CommandLineReplacesZoneThenModel) {
    test::TempDir root("startup");
    fs::create_directories(root / "chars");
    std::ofstream(root / "chars" / "hum.gltf") << "{}";
    const std::string zone = (root / "zone.gltf").string(), model = (root / "chars" / "hum.gltf").string();
    struct Case {
        std::vector<std::string> args;
        std::string zone;
        std::optional<std::string> model;
    };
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
    const Case cases[] = {
        {{}, false, ""},
        {{{"OV_CHAR", "Iselle"}}, false, ""},
        {{{"AUTO_LOGIN", ""}, {"OV_CHAR", "Iselle"}}, true, "Iselle"},
        {{{"AUTO_LOGIN", "1"}, {"OV_CHAR", ""}}, true, ""},
        {{{"AUTO_LOGIN", "1"}}, true, kDefaultCharacter},
    };
    for (const auto& c : cases) {
        State s;
        EXPECT_EQ(apply_auto_login(s, env_of(c.env)), c.started);
        EXPECT_EQ(s.front_door.auto_enter, c.started);
        EXPECT_EQ(s.front_door.character, c.character);
    }
    EXPECT_EQ(std::string(kDefaultCharacter).size(), 7u);
}

TEST(Startup, CharacterSelectTestModes) {
    EXPECT_EQ(std::string(kSampleCharacters[0]).size(), 9u);
    EXPECT_EQ(std::string(kSampleCharacters[1]).size(), 7u);
    EXPECT_EQ(std::string(kSampleCharacters[2]).size(), 6u);
    {
        State s;
        EXPECT_FALSE(apply_fake_charsel(s, env_of({})));
        EXPECT_FALSE(apply_fake_create(s, env_of({})));
        EXPECT_EQ(s.phase(), app::Phase::Login);
    }
    {
        State s;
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

}  // namespace
