// The key dispatch reached through the application object: the camera key cycles the real
// camera and saves the settings, the window handler hands typed keys to the login fields, and
// the login screen's Escape order.
#include <gtest/gtest.h>

#include "app/event_handler.hpp"
#include "app/state.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using app::State;

keys::Code code(std::string_view name) { return *keys::from_name(name); }

struct FakeKeysLoop final : platform::LoopTarget {
    bool exited = false;
    void exit() override { exited = true; }
    void wait_until(time_point) override {}
};

struct AppKeys : ::testing::Test {
    test::TempDir dir{"app_keys"};
    ManualClock clock;
    FakeKeysLoop loop;
    std::unique_ptr<app::EventHandler> handler;

    AppKeys() {
        auto s = std::make_unique<State>();
        s->clocks.start(&clock);
        s->settings_path = (dir.path() / "settings.json").string();
        handler = std::make_unique<app::EventHandler>(std::move(s), 1, [] {});
    }
    State& s() { return handler->state(); }
    void key(std::string_view name, bool pressed = true, std::optional<std::string> text = std::nullopt) {
        platform::Event e{platform::WindowEvent{
            1, platform::WindowEventKind{platform::KeyInput{code(name), pressed, false, std::move(text)}}}};
        handler->on_event(e, loop);
    }
};

TEST_F(AppKeys, TheCameraKeyCyclesFromTheWheelCameraThroughEveryModeAndSaves) {
    s().front_door.phase = app::Phase::InWorld;
    ASSERT_EQ(s().camera.mode(), 6);
    s().input.wheel_lines = 3.0f;
    std::vector<int> modes;
    for (int i = 0; i < 7; ++i) {
        key("F9");
        modes.push_back(s().camera.mode());
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(s().input.wheel_lines, 0.0f) << "pending wheel input is dropped";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.json"));

    // Observing another character: only first person turns on and off.
    s().camera.spectate_target = "Carla";
    key("F9");
    EXPECT_EQ(s().camera.mode(), 1);
    EXPECT_TRUE(s().camera.first_person());
}

TEST_F(AppKeys, TypedKeysReachTheLoginFieldsAndEscapeClosesOptionsBeforeQuitting) {
    key("KeyB", true, "b");
    key("KeyB", false);
    key("Tab");
    key("KeyP", true, "p");
    EXPECT_EQ(s().front_door.account, "b");
    EXPECT_EQ(s().front_door.password, "p");

    s().interface.open_options();
    key("Escape");
    EXPECT_FALSE(s().interface.options_open);
    EXPECT_FALSE(loop.exited);
    key("Escape");
    EXPECT_TRUE(loop.exited);
}

TEST_F(AppKeys, OptionsRowsTakeKeysAndClosingTheWindowSavesThem) {
    s().front_door.phase = app::Phase::InWorld;
    s().camera.controls.cycle.mode = 2;
    s().interface.open_options();
    key("Tab");        // Camera
    key("ArrowDown");  // Camera Distance
    key("ArrowRight");
    EXPECT_FLOAT_EQ(s().settings.cam_distance, 3.45f);
    EXPECT_FLOAT_EQ(s().camera.controls.wheel.target, 3.45f * 6.0f);
    EXPECT_EQ(s().camera.mode(), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json")) << "rows are saved when the window closes";

    key("Escape");
    EXPECT_FALSE(s().interface.options_open);
    EXPECT_FLOAT_EQ(settings::Settings::load((dir.path() / "settings.json").string()).cam_distance, 3.45f);
}

TEST_F(AppKeys, DeleteAsksAboutTheSelectedSpellOnlyWhileTheBookStillHoldsIt) {
    s().front_door.phase = app::Phase::InWorld;
    s().interface.open_window = 2;  // the spell book
    auto& book = s().session.spellbook;
    key("Delete");
    EXPECT_FALSE(book.confirm_delete) << "no profile yet";

    s().session.character.profile.emplace();
    s().session.character.profile->spell_book[5] = 77;
    book.selection = spellbook::Selection{5, 77};
    key("KeyW");
    EXPECT_TRUE(s().input.keys.held("KeyW"));
    key("Delete");
    EXPECT_TRUE(book.confirm_delete);
    EXPECT_FALSE(s().input.keys.held("KeyW"));
    key("KeyI");
    EXPECT_EQ(s().interface.open_window, 2) << "the question swallows keys";

    // Escape closes the question, then lets go of the selection, then closes the book.
    key("Escape");
    EXPECT_FALSE(book.confirm_delete);
    EXPECT_TRUE(book.selection);
    key("Escape");
    EXPECT_FALSE(book.selection);
    key("Escape");
    EXPECT_EQ(s().interface.open_window, 0);

    // The slot changed since it was selected: no question.
    book.selection = spellbook::Selection{5, 78};
    s().interface.open_window = 2;
    key("Delete");
    EXPECT_FALSE(book.confirm_delete);

    // A request awaiting its reply, or an overdue one, leaves the book alone.
    book.selection = spellbook::Selection{5, 77};
    book.stale = true;
    key("Delete");
    EXPECT_FALSE(book.confirm_delete);
    book.stale = false;
    book.pending = spellbook::Operation{spellbook::Swap{{5, 77}, {6, 0}}};
    key("Delete");
    EXPECT_FALSE(book.confirm_delete);
}

}  // namespace
