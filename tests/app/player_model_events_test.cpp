// The server events that change the player's looks reach the player's avatar: the player's own
// illusion loads the race's model (whose clips the player's actions then use), an action
// animation plays the model's clip, and a changed worn weapon is put in the hand. Drawn models,
// so the demo characters and weapons on the software GPU driver, in a child process.
#include <gtest/gtest.h>

#include <chrono>

#include "app/state.hpp"
#include "frame/renderers.hpp"
#include "net/event.hpp"
#include "platform/gpu_context.hpp"
#include "support/isolated.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

namespace fs = std::filesystem;
using E = connect::Event;

fs::path binary_dir() {
    if (const char* d = std::getenv("OV_BINARY_DIR")) return d;
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
}

TEST(PlayerModelEvents, IllusionAnimationAndWornWeaponReachTheAvatar) {
    test::TempDir assets("ov-avatar-events");
    test::Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
    ASSERT_EQ(gen.wait(std::chrono::seconds(180)), 0);

    const auto result = test::run_isolated([&]() -> std::string {
        app::State s;
        auto gpu = gpu::Context::offscreen();
        if (!gpu) return gpu.error();
        s.gpu = std::make_unique<gpu::Context>(std::move(*gpu));
        auto renderers = frame::Renderers::create(*s.gpu, 320, 240, 1.0f, glm::mat4(1.0f));
        if (!renderers) return renderers.error();
        s.renderers = std::make_unique<frame::Renderers>(std::move(*renderers));
        s.chars_dir = assets.path() / "chars";
        s.weapons_dir = assets.path() / "weapons";
        s.zone.asset_folders.add(assets.path());
        s.adopt_player_clips();
        if (s.session.player.attack_clip != "c05") return "default attack clip: " + s.session.player.attack_clip;

        s.session.player.spawn_id = 5;
        s.handle_net_event(E{E::Illusion{5, 1, {0, 0}, 0.0f}});  // human male
        const auto& avatar = s.renderers->avatar;
        if (!avatar.model || !avatar.renderer || !avatar.preview) return "no avatar after the illusion";
        if (s.session.player.attack_clip != "c01") return "attack clip: " + s.session.player.attack_clip;

        s.handle_net_event(E{E::Animation{5, 0, 1}});
        if (s.session.player.action_clip.empty() || !(s.session.player.action_hold > 0.0f))
            return "the action animation played no clip";

        s.handle_net_event(E{E::WearChange{5, 1, 0, 7}});  // the sword in the primary hand
        if (avatar.hands[0].item != 1 || !avatar.hands[0].renderer) return "no sword in the primary hand";
        if (s.session.player.worn_materials[7] != 1) return "worn material not stored";

        s.drop_player_model();
        if (avatar.model || avatar.renderer || avatar.preview) return "the avatar stays after dropping it";
        return {};
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The character screens' preview drops the avatar and a roster row without a race loads none;
// without a profile naming a race the player stood in the world as a shadow alone. The own
// actor's looks give it its body when it is placed.
TEST(PlayerModelEvents, ThePlacedOwnActorGivesABodilessAvatarItsRace) {
    test::TempDir assets("ov-avatar-placed");
    test::Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
    ASSERT_EQ(gen.wait(std::chrono::seconds(180)), 0);

    const auto result = test::run_isolated([&]() -> std::string {
        app::State s;
        auto gpu = gpu::Context::offscreen();
        if (!gpu) return gpu.error();
        s.gpu = std::make_unique<gpu::Context>(std::move(*gpu));
        auto renderers = frame::Renderers::create(*s.gpu, 320, 240, 1.0f, glm::mat4(1.0f));
        if (!renderers) return renderers.error();
        s.renderers = std::make_unique<frame::Renderers>(std::move(*renderers));
        s.chars_dir = assets.path() / "chars";
        s.weapons_dir = assets.path() / "weapons";
        s.zone.asset_folders.add(assets.path());

        // The roster preview of a row whose race the server left at 0.
        s.drop_player_model();
        if (s.set_player_model(0, 0, 0)) return "a model for race 0";
        const auto& avatar = s.renderers->avatar;
        if (avatar.model) return "the avatar kept a model after the preview dropped it";

        s.front_door.character = "Bob";
        s.session.actors.add_test(10, "Bob", false, 1, 0.0f, 150.0f, 3.75f, 0);  // human male, unequipped
        s.place_own_spawn(true);
        if (s.session.player.spawn_id != 10) return "the own actor was not placed";
        if (!avatar.model || !avatar.renderer) return "the placed player has no body to draw";
        return {};
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov
