// The login action without an account name: the offline walk puts the player on the zone's floor
// at its middle and goes in world without a connection; a zone failure on show keeps it out.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "world/zone_mesh.hpp"

namespace {

using ov::app::State;

// A floor at height 3 over x in 10..30 and z in -40..0, and a post reaching up to 9 at a corner.
ov::zone::ZoneMesh floor_with_post() {
    ov::zone::ZoneMesh mesh;
    auto v = [&](float x, float y, float z) {
        ov::render::Vertex p;
        p.position = {x, y, z};
        mesh.vertices.push_back(p);
    };
    v(10, 3, -40), v(30, 3, -40), v(30, 3, 0), v(10, 3, 0), v(10, 9, 0);
    mesh.indices = {0, 1, 2, 0, 2, 3, 3, 2, 4};
    mesh.materials.push_back(ov::zone::MaterialDef::gltf_default());
    mesh.sub_meshes.push_back({{}, 0, 0, 9, true});
    mesh.compute_bounds();
    return mesh;
}

TEST(OfflineWalk, PlacesThePlayerOnTheFloorAtTheZonesMiddle) {
    State s;
    s.zone.terrain = floor_with_post();
    s.camera.player_heading = 2.0f;
    s.interface.open_window = 4;
    s.enter_world();
    EXPECT_EQ(s.phase(), ov::app::Phase::InWorld);
    EXPECT_FALSE(s.connection_present());
    EXPECT_EQ(s.front_door.status_line, "offline — walking locally (no credentials)");
    // The scene's (20, 3, -20) is the game's (-20, 20, 3).
    EXPECT_EQ(s.movement.position, (std::array<float, 3>{-20.0f, 20.0f, 3.0f}));
    EXPECT_EQ(s.camera.player_heading, 0.0f);
    EXPECT_EQ(s.interface.open_window, 0);
}

TEST(OfflineWalk, AShownZoneFailureKeepsThePlayerOut) {
    State s;
    s.zone.terrain = floor_with_post();
    s.front_door.failure_progress = ov::connect::Progress::asset_failure("dunmere2", "missing");
    s.enter_world();
    EXPECT_EQ(s.phase(), ov::app::Phase::Login);
    EXPECT_TRUE(s.front_door.failure_progress) << "only a login with an account forgets it";
}

}  // namespace
