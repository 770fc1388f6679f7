// A synthetic click on the world in the interface stage: an NPC under the pointer becomes the
// target (with the log line and the most recent other target); a click with a window open, or on
// empty ground, changes nothing; the click is taken either way. Name plates are drawn. A door
// within reach of where the player stands takes a click, wherever the player's own actor was
// last listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "app/state.hpp"
#include "frame/frame.hpp"
#include "frame/world_pick.hpp"
#include "in_world_fixture.hpp"
#include "net/builders.hpp"
#include "support/log_capture.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_probe.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"
#include "world/gltf.hpp"

namespace {

using namespace ov;
using app::State;

// A door 4 wide and 8 tall named "GATE" (door 4) across stored x `x`, from a panel model in `dir`.
std::optional<doors::DoorScene> gate_across(const test::TempDir& dir, float x) {
    test::write_panel_model(dir.path(), "gate", 4.0f, 8.0f);
    net::DoorInfo gate;
    gate.name = "GATE";
    gate.door_id = 4;
    gate.x = x;
    gate.y = -2.0f;
    gate.size = 100;
    return doors::DoorScene::load_with_global(dir.path(), std::nullopt, std::vector{gate},
                                              gltf::AssetFolders{dir.path()})
        .scene;
}

class WorldClick : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        s.interface.renderer = std::move(*r);
        s.size = {1280, 720};
        s.front_door.phase = app::Phase::InWorld;
        s.session.player.spawn_id = 1;
        // The player at the origin; a guard 30 units ahead along render +z (stored x).
        add(1, "Me", false, 0.0f);
        add(7, "a_guard07", true, 30.0f);
        f = frame::begin_frame({0.016f, 0.016f}, 5.0, 1280, 720, true);
        const glm::mat4 m = glm::perspectiveRH_ZO(glm::radians(60.0f), 1280.0f / 720.0f, 0.5f, 2000.0f) *
                            glm::lookAtRH(glm::vec3(0, 5, -10), glm::vec3(0, 5, 30), glm::vec3(0, 1, 0));
        std::copy_n(glm::value_ptr(m), 16, f.view_projection.begin());
        f.eye = {0, 5, -10};
    }
    void add(std::uint16_t id, const char* name, bool npc, float ahead) {
        entity::Entity e;
        e.spawn_id = id;
        e.name = name;
        e.npc = npc;
        e.race = 1;
        e.size = 6.0f;
        e.x = ahead;
        e.z = 3.75f;
        s.session.actors.actors[id] = e;
    }
    /// The guard's middle on the screen.
    std::array<float, 2> guard() const {
        const world_pick::View v{f.view_projection, f.eye, 1280, 720};
        const auto p = world_pick::project(v, {0, 3.75f, 30});
        return {p->x, p->y};
    }
    void click(std::array<float, 2> at, app::ClickKind kind) {
        s.input.world_click = {at, kind};
        s.interface_stage(f);
        EXPECT_EQ(s.input.world_click.kind, app::ClickKind::None) << "the click is taken";
    }
    State s;
    frame::FrameContext f;
};

TEST_F(WorldClick, ClickingAnNpcTargetsIt) {
    test::LogCapture log("ov_client");
    click(guard(), app::ClickKind::Left);
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(7));
    EXPECT_EQ(s.session.player.last_other_target, std::optional<std::uint16_t>(7));
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info: pointer target: id=7 interact=false name=a_guard07"),
              lines.end());
    // Its name plate is drawn, with the target's markers.
    EXPECT_FALSE(s.interface.renderer->fg_verts.empty());

    // A right click selects and asks to interact.
    s.session.player.target.reset();
    click(guard(), app::ClickKind::Right);
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(7));
    const auto after = log.lines();
    EXPECT_NE(std::find(after.begin(), after.end(), "info: pointer target: id=7 interact=true name=a_guard07"),
              after.end());
}

TEST_F(WorldClick, EmptyGroundAndOpenWindowsKeepTheTarget) {
    s.session.player.target = 1;
    click({1270.0f, 10.0f}, app::ClickKind::Left);  // sky
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(1));
    s.interface.open_window = 2;
    click(guard(), app::ClickKind::Left);
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(1)) << "dropped under a window";
}

TEST_F(WorldClick, HiddenInterfaceNeitherPicksNorDrawsPlates) {
    s.interface.hidden = true;
    s.settings.show_fps = false;
    click(guard(), app::ClickKind::Left);
    EXPECT_FALSE(s.session.player.target) << "no picking while hidden; the click is not kept for later";
    EXPECT_TRUE(s.interface.renderer->collect_draws().empty()) << "no plates";
    s.interface.hidden = false;
    click(guard(), app::ClickKind::Left);
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(7));
}

// The in-world layer in its order: the world click picked and the name plates, the HUD over
// them, the target frame, then the open window. A target picked in a frame has its frame in that
// frame, and no name plate paints over a panel of the HUD, the target frame or the open window.
TEST_F(WorldClick, PlatesLieUnderTheHudTheTargetFrameAndTheOpenWindow) {
    ui::UiRenderer& ui = *s.interface.renderer;
    click(guard(), app::ClickKind::Left);
    EXPECT_TRUE(test::has_panel(ui, 640 - 142, 34, 284, 64)) << "the frame of the target picked this frame";

    // Name-plate vertices (the target's gold, an NPC's red) in the layers from `first` on.
    auto plate_vertices = [&](std::size_t first) {
        auto count = [](const ui::VertexList& verts) {
            return std::count_if(verts.begin(), verts.end(), [](const ui::UiVertex& v) {
                return v.color == ui::Color{1.0f, 0.86f, 0.3f, 1.0f} || v.color == ui::Color{1.0f, 0.55f, 0.45f, 1.0f};
            });
        };
        std::ptrdiff_t n = first <= ui.layers.size() ? count(ui.fg_verts) : 0;
        for (std::size_t k = first; k < ui.layers.size(); ++k) n += count(ui.layers[k].fg_verts);
        return n;
    };
    // The layer whose shapes hold a quad covering exactly a panel's rectangle (its body).
    auto layer_of = [&](float x, float y, float w, float h) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < ui.layers.size(); ++k)
            if (test::quad_at(ui, ui.layers[k].base_verts, x, y, w, h)) return k;
        if (test::quad_at(ui, ui.base_verts, x, y, w, h)) return ui.layers.size();
        return std::nullopt;
    };
    struct Piece {
        const char* name;
        std::uint8_t open_window;
        float x, y, w, h;
    };
    const Piece pieces[] = {
        {"player panel", 0, 14, 14, 288, 130}, {"zone box", 0, 1036, 14, 230, 58},
        {"radar", 0, 1122, 92, 142, 142},      {"chat box", 0, 14, 468, 480, 170},
        {"target frame", 0, 498, 34, 284, 64}, {"map", window_code::kMap, 420, 125, 440, 470},
    };
    for (const Piece& p : pieces) {
        s.interface.open_window = p.open_window;
        s.interface_stage(f);
        ASSERT_GT(plate_vertices(0), 0) << p.name << ": the guard's plate is drawn";
        const auto layer = layer_of(p.x, p.y, p.w, p.h);
        ASSERT_TRUE(layer) << p.name << " drawn";
        EXPECT_EQ(plate_vertices(*layer), 0) << "no name plate over the " << p.name;
    }
}

TEST_F(WorldClick, ADoorNearerThanTheActorTakesTheClick) {
    // A door 4 wide and 8 tall standing across the view 15 units ahead, between the eye and the
    // guard: the click goes to the door, so the guard is not targeted.
    test::TempDir dir;
    s.zone.doors = gate_across(dir, 15.0f);
    ASSERT_TRUE(s.zone.doors);
    click(guard(), app::ClickKind::Left);
    EXPECT_FALSE(s.session.player.target) << "the door was nearer";

    // Swung aside, the door no longer stands in the way.
    s.zone.doors->move_door(4, doors::kActionOpen);
    ASSERT_TRUE(s.zone.doors->tick(1.0f));
    click(guard(), app::ClickKind::Left);
    EXPECT_EQ(s.session.player.target, std::optional<std::uint16_t>(7));
}

// The door's reach (100 units) counts from where the player stands. The own actor's listed
// position is where the server last placed it, which stays at the spawn point while the player
// walks: measured from there, a door the player has walked up to was out of reach.
TEST(WorldClickDoor, TheReachCountsFromWhereThePlayerStands) {
    test::InWorld w;
    State& s = w.s;
    auto r = ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(r) << r.error();
    s.interface.renderer = std::move(*r);
    s.size = {1280, 720};
    w.connect();
    s.front_door.phase = app::Phase::InWorld;
    s.session.player.spawn_id = 1;
    entity::Entity me;
    me.spawn_id = 1;
    me.name = "Bob";
    me.race = 1;
    me.size = 6.0f;
    me.z = 3.75f;
    s.session.actors.actors[1] = me;

    // A door 4 wide and 8 tall across stored x 110, its middle at render (0, 4, 110).
    test::TempDir dir;
    s.zone.doors = gate_across(dir, 110.0f);
    ASSERT_TRUE(s.zone.doors);

    struct Case {
        const char* what;
        float stands;  ///< the player's stored x
        float listed;  ///< the own actor's listed stored x
        bool clicked;
    };
    const Case cases[] = {
        {"walked up to it, listed at the start", 95.0f, 0.0f, true},
        {"at the start, listed there", 0.0f, 0.0f, false},
        {"at the start, listed beside it", 0.0f, 95.0f, false},
        {"99.5 units away", 10.5f, 0.0f, true},
        {"100.5 units away", 9.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.movement.position = {c.stands, 0.0f, 0.0f};
        s.session.actors.actors[1].x = c.listed;
        // The camera 10 units behind the player, looking at the door.
        frame::FrameContext f = frame::begin_frame({0.016f, 0.016f}, 5.0, 1280, 720, true);
        const glm::vec3 eye(0, 5, c.stands - 10.0f);
        const glm::mat4 m = glm::perspectiveRH_ZO(glm::radians(60.0f), 1280.0f / 720.0f, 0.5f, 2000.0f) *
                            glm::lookAtRH(eye, glm::vec3(0, 4, 110), glm::vec3(0, 1, 0));
        std::copy_n(glm::value_ptr(m), 16, f.view_projection.begin());
        f.eye = {eye.x, eye.y, eye.z};
        const auto door = world_pick::project({f.view_projection, f.eye, 1280, 720}, {0, 4, 110});
        ASSERT_TRUE(door);
        s.input.world_click = {{door->x, door->y}, app::ClickKind::Right};
        s.interface_stage(f);
        const auto sent = w.sent(0x043b);
        EXPECT_EQ(sent.size(), c.clicked ? 1u : 0u);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].payload, net::build_click_door(4, 1));
        }
    }
}

}  // namespace
