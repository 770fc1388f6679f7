// The demo zone's door and ground objects drawn by their own world renderers over the terrain, the
// door closed and then swung open by its motion and re-uploaded with set_geometry; both pictures
// are kept as build artefacts (artefacts/zone_doors_closed.png, artefacts/zone_doors_open.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "render/shadow.hpp"
#include "render/world_renderer.hpp"
#include "support/build_dir.hpp"
#include "support/isolated.hpp"
#include "support/temp_dir.hpp"
#include "world/doors.hpp"
#include "world/gltf.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"
#include "world_fixture.hpp"

namespace ov::render {
namespace {

namespace fs = std::filesystem;

// Builds the demo content, then inside run_isolated draws the terrain, one door and two ground
// objects twice, closed and after opening, and compares one pixel; each failure path returns its
// message as a string, and the GPU's device errors are appended at the end.
TEST(DemoDoorsRender, TheDoorSwingsOpenBesideTheGroundObjects) {
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    test::TempDir assets;
    ASSERT_EQ(std::system((tool.string() + " " + assets.path().string() + " > /dev/null").c_str()), 0);
    const fs::path zone_dir = assets / "zones" / "dunmere2";

    const auto result = test::run_isolated([&]() -> std::string {
        const gltf::AssetFolders folders{assets.path()};
        auto terrain = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), folders);
        if (!terrain) return terrain.error();
        // The demo scenario's door and objects (game x, y; the render point is (y, z, x)).
        net::DoorInfo door;
        door.name = "DOOR_WOOD";
        door.door_id = 1;
        door.x = -60;
        door.y = 60;
        door.size = 100;
        // A door that loads with any issue counts as a failure, as does an object scene with
        // issues below.
        auto doors = doors::DoorScene::load_with_global(zone_dir / "objects", assets / "objects" / "global",
                                                        std::vector{door}, folders);
        if (!doors.scene || !doors.issues.empty()) return "the door did not load";
        std::unordered_map<std::uint32_t, net::ObjectInfo> list;
        list[1] = {"IT63_ACTORDEF", 1, -50, 52, 0, 100, 0};
        list[2] = {"CRATE_ACTORDEF", 2, -52, 48, 0, 40, 0};
        auto objects = world_objects::Scene::load(assets.path(), "dunmere2", list);
        if (!objects.scene || !objects.issues.empty()) return "the objects did not load";

        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, 4);
        if (!gpu) return gpu.error();
        WGPUQueue queue = gpu->queue();
        auto sun = shadow::Sun::create(*gpu, shadow::kWorldShadowMapSize);
        if (!sun) return sun.error();
        const glm::vec3 eye(64, 12, -18), target(60, 5, -58);
        // A 60 degree vertical field of view at 16:9 matches the 640 x 360 picture; near 1 and far
        // 2000 bound the depth range, and all three renderers take this one matrix.
        const glm::mat4 camera =
            test::mirrored(glm::perspectiveRH_ZO(glm::radians(60.0f), 16.0f / 9.0f, 1.0f, 2000.0f) *
                           glm::lookAtRH(eye, target, glm::vec3(0, 1, 0)));
        auto ground = WorldRenderer::create(*gpu, *terrain, zone_dir, camera, *sun);
        if (!ground) return ground.error();
        auto door_renderer = WorldRenderer::create(*gpu, doors.scene->mesh, zone_dir / "objects", camera, *sun);
        if (!door_renderer) return door_renderer.error();
        auto object_renderer = WorldRenderer::create(*gpu, objects.scene->mesh, assets.path(), camera, *sun);
        if (!object_renderer) return object_renderer.error();
        // The three renderers are drawn in this order in both the shadow and the opaque pass,
        // ground first.
        WorldRenderer* all[] = {&*ground, &*door_renderer, &*object_renderer};
        // The sun is set once for all renderers before each of them calls set_lighting.
        sun->set(queue, target, {0.4f, 1.0f, 0.3f}, true, 200.0f, 0.55f);
        for (WorldRenderer* w : all) {
            w->set_world_camera(queue, camera);
            w->set_env(queue, eye, {0.36f, 0.56f, 0.84f}, true, 250.0f, 700.0f);
            w->set_time(queue, 1.0f);
            w->set_lighting(queue);
        }
        // One lambda draws both frames, so the closed and open pictures differ only by the door
        // mesh.
        auto draw = [&]() {
            return test::render_world(
                *gpu, 640, 360, {0.36, 0.56, 0.84, 1.0},
                [&](WGPURenderPassEncoder pass) {
                    for (WorldRenderer* w : all) w->draw_opaque(pass);
                },
                sun->shadow_map_view(),
                [&](WGPURenderPassEncoder pass) {
                    for (WorldRenderer* w : all) w->draw_shadow(pass);
                });
        };
        auto closed = draw();
        if (!closed) return closed.error();
        if (!closed->write_png(test::build_dir() / "artefacts" / "zone_doors_closed.png"))
            return "artefact not written";

        // tick advances the door's motion by 1.0 and reports whether anything moved; set_geometry
        // then re-uploads the moved mesh, without which the renderer would keep drawing the closed
        // leaf.
        doors.scene->move_door(1, doors::kActionOpen);
        if (!doors.scene->tick(1.0f)) return "the door did not move";
        if (!door_renderer->set_geometry(queue, doors.scene->mesh)) return "set_geometry refused the door mesh";
        auto open = draw();
        if (!open) return open.error();
        if (!open->write_png(test::build_dir() / "artefacts" / "zone_doors_open.png")) return "artefact not written";

        // Where the far half of the closed leaf stood (render (68, 7, -60)), the open door shows
        // what was behind it.
        const glm::vec4 clip = camera * glm::vec4(68, 7, -60, 1);
        // Clip space divided by w gives -1..1; x maps to 0..640 left to right, and y is flipped
        // because pixel rows grow downward, so ndc y 1 lands on row 0.
        const auto px = static_cast<std::uint32_t>((clip.x / clip.w * 0.5f + 0.5f) * 640);
        const auto py = static_cast<std::uint32_t>((0.5f - clip.y / clip.w * 0.5f) * 360);
        // A point outside the picture fails here rather than reading a pixel that does not exist.
        if (px >= 640 || py >= 360) return "the door is off the picture";
        const auto a = closed->at(px, py), b = open->at(px, py);
        std::string failures;
        // The absolute differences of the three colour channels are summed; below 0.1 the door's
        // place counts as unchanged.
        if (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 0.1f)
            failures += "the door's place did not change when it opened\n";
        return failures + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::render
