// The player's carried light in the renderer-state stage's inputs: the inventory's light (worn
// lights by level, loose pack lights 9..13) against the own actor's light source byte.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "frame/frame.hpp"
#include "frame/renderer_state.hpp"

namespace ov {
namespace {

net::InvItem item(std::uint32_t slot, std::uint8_t light, std::uint8_t item_class = 0) {
    net::InvItem i;
    i.slot = slot;
    i.light = light;
    i.item_class = item_class;
    return i;
}

TEST(CarriedLight, TheInventoryAndTheOwnActorsLightByLevel) {
    struct Case {
        std::vector<net::InvItem> items;
        std::uint8_t actor_light;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{item(22, 12)}, 3, 12},              // a pack lantern (level 4) over the actor's type 3 (level 3)
        {{item(22, 12)}, 4, 4},               // the actor's type 4 (level 6) is strictly higher
        {{item(13, 8), item(22, 13)}, 0, 8},  // a worn light (level 10) over a pack light (level 5)
        {{item(23, 10, 1)}, 0, 0},            // a container's light is not carried
    };
    for (const Case& c : cases) {
        app::State s;
        s.front_door.phase = front_door::Phase::InWorld;
        s.front_door.character = "Bob";
        s.session.actors.add_test(5, "Bob", false, 1, 0.0f, 0.0f, 0.0f, 0);
        s.session.actors.set_light(5, c.actor_light);
        for (const net::InvItem& i : c.items) s.session.inventory.items[i.slot] = i;
        std::vector<frame::ActorView> actors;
        const frame::SceneInputs in = s.scene_inputs(actors);
        ASSERT_TRUE(in.player.has_value());
        EXPECT_EQ(in.player->light_type, c.expected) << int(c.actor_light) << " over " << c.items.size();
    }
}

// Another actor's light stands where its model is drawn; the sun's shadow box follows the
// observed actor at its own height.
TEST(CarriedLight, ActorLightsAndTheSunFocusFollowWhatIsDrawn) {
    app::State s;
    s.front_door.phase = front_door::Phase::InWorld;
    s.front_door.character = "Bob";
    s.session.actors.add_test(5, "Bob", false, 1, 0.0f, 0.0f, 0.0f, 0);
    s.session.actors.add_test(9, "Lamp_Bearer00", true, 1, 10.0f, 20.0f, 3.0f, 0);
    s.session.actors.set_light(9, 4);
    s.actor_motion.smoothed_positions[9] = {12.0f, 21.0f, 2.5f};
    s.camera.memory.own_height = 6.0f;

    std::vector<frame::ActorView> actors;
    frame::SceneInputs in = s.scene_inputs(actors);
    ASSERT_EQ(actors.size(), 1u);
    EXPECT_EQ(actors[0].position, (frame::Vec3{20.0f, 3.0f, 10.0f}));
    EXPECT_EQ(actors[0].drawn_position, (frame::Vec3{21.0f, 2.5f, 12.0f}));
    frame::FrameContext f;
    f.in_world = true;
    frame::gather_renderer_state(f, in);
    ASSERT_FALSE(f.lights.empty());
    EXPECT_EQ(f.lights[0].position, (frame::Vec3{21.0f + 2.0f, 2.5f + 4.0f, 12.0f}));  // ahead and above
    EXPECT_EQ(in.subject_height, 6.0f);

    s.camera.spectate_target = "Ann";
    s.camera.memory.observed_feet = frame::Vec3{1.0f, 2.0f, 3.0f};
    s.camera.memory.observed_height = 3.5f;
    in = s.scene_inputs(actors);
    EXPECT_EQ(in.subject_feet, (frame::Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(in.subject_height, 3.5f);
}

}  // namespace
}  // namespace ov
