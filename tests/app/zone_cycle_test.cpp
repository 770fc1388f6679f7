// The file side of the zone load cycle: accepted zone names, the terrain and door folders, the
// ambience emitters with their day and night modes, and the collision copy of doors and objects.
#include "app/zone_cycle.hpp"

#include <gtest/gtest.h>

#include "support/gltf_builder.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"
#include "world/doors.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone_cycle {
namespace {

// One emitter as the add callback reports it, clip name and mode. The defaulted == lets whole
// vectors of them be compared.
struct Added {
    std::string clip;
    audio::AmbientMode mode;
    bool operator==(const Added&) const = default;
};

// Gathers every emitter add_ambience_lines hands to its callback, and checks that the count it
// returns equals the number of callback calls.
std::vector<Added> lines_of(std::string_view text, bool two_d) {
    std::vector<Added> out;
    const std::size_t n = add_ambience_lines(text, two_d, [&](const audio::AmbientInstance& i, audio::AmbientMode m) {
        out.push_back({std::string(i.clip), m});
    });
    EXPECT_EQ(n, out.size());
    return out;
}

using M = audio::AmbientMode;

// Names are lowercased before they are checked; 32 characters is the longest name accepted and 33
// is refused. An empty name gets its own error, kEmptyName, kept apart from kInvalidName.
TEST(ZoneCycle, ZoneNamesAreLowerCasedAndLimitedToSafeCharacters) {
    EXPECT_EQ(*zone_name("Dunmere2"), "dunmere2");
    EXPECT_EQ(*zone_name(std::string(32, 'a')), std::string(32, 'a'));
    EXPECT_EQ(zone_name("").error(), kEmptyName);
    for (std::string bad : {std::string(33, 'a'), std::string("../town"), std::string("a/b"), std::string("a b"),
                            std::string("town\n"), std::string("t\xc3\xa9")})
        EXPECT_EQ(zone_name(bad).error(), kInvalidName) << bad;
}

// The first door_model_dir call runs before the zone's objects folder exists, so it falls back to
// door-assets/<zone>.
TEST(ZoneCycle, FoldersOfAZone) {
    test::TempDir root;
    EXPECT_EQ(terrain_path(root.path(), "town"), root / "assets/zones/town/town.gltf");
    EXPECT_EQ(door_model_dir(root.path(), "town"), root / "door-assets/town");
    // Once the zone's own objects folder exists, the same call returns it, so the door folder is
    // chosen from what is on disk when the call is made.
    fs::create_directories(root / "assets/zones/town/objects");
    EXPECT_EQ(door_model_dir(root.path(), "town"), root / "assets/zones/town/objects");
    EXPECT_EQ(global_door_dir(root.path()), root / "assets/objects/global");
}

// A nine-field line read with two_d false is positional and always gives one Always emitter. A
// two_d line names a day clip and a night clip: "wind,wind" collapses to one Always emitter, while
// "birds,crickets" gives a Day and a Night emitter.
TEST(ZoneCycle, AmbienceLinesGiveOneEmitterPerSoundAndMode) {
    // Positional lines always play; comments and bad lines give none; CR LF and a last line
    // without a line feed count.
    EXPECT_EQ(lines_of("# emitters\r\n1,2,3,50,gong,2000,1000,0.5,12\r\nnot a line\n4,5,6,7,bell,0,0,1,2", false),
              (std::vector<Added>{{"gong", M::Always}, {"bell", M::Always}}));
    // Non-positional: the same sound by day and night once, different ones twice.
    EXPECT_EQ(lines_of("0,0,0,0,wind,wind,0,0,0,0.5,0.5,0,7\n"
                       "1,2,3,40,birds,crickets,2000,3000,0,0.25,0.75,3,10,20,100,200\n",
                       true),
              (std::vector<Added>{{"wind", M::Always}, {"birds", M::Day}, {"crickets", M::Night}}));
    // Empty text and blank lines give no emitters, and lines_of still checks that the returned
    // count is zero.
    EXPECT_TRUE(lines_of("", true).empty());
    EXPECT_TRUE(lines_of("\n\n", false).empty());
}

// Each of the two ambience files, sound3d and sound2d, is looked up on its own: the zone folder
// first, then assets/zone_sounds/<zone>.
TEST(ZoneCycle, AmbienceFilesComeFromTheZoneFolderFirst) {
    test::TempDir root;
    // The optional out vector lets the same call serve both as a bare count and as a record of
    // what was added.
    auto count = [&](std::vector<Added>* out = nullptr) {
        return add_ambience(root.path(), "town", [&](const audio::AmbientInstance& i, audio::AmbientMode m) {
            if (out) out->push_back({std::string(i.clip), m});
        });
    };
    // With no ambience files at all the result is zero emitters, not an error.
    EXPECT_EQ(count(), 0u);
    test::write_bytes(root / "assets/zone_sounds/town/sound3d_instances.txt", "1,2,3,50,far,0,0,1,2\n");
    test::write_bytes(root / "assets/zone_sounds/town/sound2d_instances.txt", "0,0,0,0,wind,wind,0,0,0,0.5,0.5,0,7\n");
    std::vector<Added> got;
    EXPECT_EQ(count(&got), 2u);
    EXPECT_EQ(got, (std::vector<Added>{{"far", M::Always}, {"wind", M::Always}}));
    test::write_bytes(root / "assets/zones/town/sound3d_instances.txt", "1,2,3,50,near,0,0,1,2\n");
    got.clear();
    EXPECT_EQ(count(&got), 2u);
    // The zone-folder sound3d file replaces the zone_sounds one ("near" not "far"), while wind
    // still comes from zone_sounds because the zone folder has no sound2d file.
    EXPECT_EQ(got, (std::vector<Added>{{"near", M::Always}, {"wind", M::Always}}));
    // A file that is not text is skipped without a word.
    test::write_bytes(root / "assets/zones/town/sound2d_instances.txt", "0,0,0,0,w\xff,w,0,0,0,0.5,0.5,0,7\n");
    got.clear();
    // The count of 1 is "near" alone: the unreadable sound2d file in the zone folder still shadows
    // the zone_sounds one, which is not used in its place.
    EXPECT_EQ(count(&got), 1u);
}

TEST(ZoneCycle, CollisionCopyOfDoorsAndObjects) {
    test::TempDir root;
    test::write_panel_model(root / "doors", "panel");
    test::write_panel_model(root / "assets/objects/global", "crate");
    net::DoorInfo door;
    door.name = "panel";
    door.size = 100;
    door.open_type = 9;
    // One door named "panel" over the panel model in root/doors, with no zone-specific folder.
    auto doors = doors::DoorScene::load_with_global(root / "doors", std::nullopt, std::vector{door});
    net::ObjectInfo crate;
    crate.id = 1;
    crate.name = "crate";
    crate.x = 10;
    // Object id 1 is the crate, read from the shared global objects folder under root/assets.
    auto objects = world_objects::Scene::load(root / "assets", "town", {{1, crate}});
    ASSERT_TRUE(doors.scene && objects.scene);

    // With neither scene present there is no collision copy at all.
    EXPECT_FALSE(dynamic_collision(nullptr, nullptr));
    const auto only_objects = dynamic_collision(nullptr, &*objects.scene);
    ASSERT_TRUE(only_objects);
    // With objects only, the copy holds the object scene's vertices unchanged.
    EXPECT_EQ(only_objects->vertices, objects.scene->mesh.vertices);
    const auto both = dynamic_collision(&*doors.scene, &*objects.scene);
    ASSERT_TRUE(both);
    // Eight vertices is the door's four, checked on the last line, plus the crate's four.
    EXPECT_EQ(both->vertices.size(), 8u);
    EXPECT_EQ(both->indices.size(), 12u);
    // The combined copy carries no BSP data.
    EXPECT_FALSE(both->bsp);
    // The scenes' own meshes are untouched.
    EXPECT_EQ(doors.scene->mesh.vertices.size(), 4u);
}

}  // namespace
}  // namespace ov::zone_cycle
