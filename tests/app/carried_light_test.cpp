// The player's carried light in the renderer-state stage's inputs: the inventory's light (worn
// lights by level, loose pack lights 9..13) against the own actor's light source byte.
#include <gtest/gtest.h>

#include "app/state.hpp"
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

}  // namespace
}  // namespace ov
