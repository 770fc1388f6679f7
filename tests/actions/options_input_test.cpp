// The options window's keyboard and pointer navigation, and the capture of a key binding through
// the key dispatch while the window is open.
#include "actions/options_input.hpp"

#include <gtest/gtest.h>

#include "actions/key_dispatch.hpp"
#include "actions_fixture.hpp"
#include "settings/options_rows.hpp"

namespace {

using namespace ov;

using test::key_code;

// The constructor opens the options window for every test. key() passes no modifiers. Its result
// is true only when the caller must move the wheel camera.
struct OptionsInput : test::ActionsFixture {
    OptionsInput() { interface.open_options(); }
    bool key(std::string_view name) { return options_input::on_key(interface, settings, key_code(name)); }
};

// Tab 1 has four rows. ArrowUp from 0 wraps to 3, S (down) wraps 3 to 0, and two presses of W go 0
// to 3 to 2. The bindings tab wraps the same way at 30 rows.
TEST_F(OptionsInput, UpAndDownWrapWithinTheTab) {
    interface.options_tab = 1;  // four rows
    key("ArrowUp");
    EXPECT_EQ(interface.options_row, 3);
    key("KeyS");
    EXPECT_EQ(interface.options_row, 0);
    key("KeyW");
    key("KeyW");
    EXPECT_EQ(interface.options_row, 2);

    interface.options_tab = options_rows::kBindingsTab;
    interface.options_row = 0;
    key("KeyW");
    EXPECT_EQ(interface.options_row, 29);
    key("ArrowDown");
    EXPECT_EQ(interface.options_row, 0);
}

// Each step moves the music volume by 5: 60 becomes 70 after two right presses, then 65 after one
// left press.
TEST_F(OptionsInput, LeftAndRightStepTheSelectedRow) {
    interface.options_tab = 2;  // the volumes
    interface.options_row = 1;  // music
    settings.music_vol = 60;
    key("ArrowRight");
    key("KeyD");
    EXPECT_FLOAT_EQ(settings.music_vol, 70);
    key("KeyA");
    EXPECT_FLOAT_EQ(settings.music_vol, 65);

    const settings::Settings before = settings;
    // A row past the tab's end steps nothing, and neither Q nor Enter changes a volume row or
    // starts a capture.
    interface.options_row = 9;  // past the tab's four rows
    key("ArrowRight");
    EXPECT_EQ(settings, before);
    interface.options_row = 0;
    key("KeyQ");
    key("Enter");
    EXPECT_EQ(settings, before) << "other keys do nothing";
    EXPECT_FALSE(interface.rebinding);

    // The camera distance row steps to 3.45, and the key returns true; row 2 returns false.
    interface.options_tab = 1;
    interface.options_row = 1;  // camera distance
    EXPECT_TRUE(key("ArrowRight")) << "the caller moves the wheel camera";
    EXPECT_FLOAT_EQ(settings.cam_distance, 3.45f);
    interface.options_row = 2;
    EXPECT_FALSE(key("ArrowRight"));
}

// Tab walks the tabs 1 to 4 and wraps to 0, resetting the row to 0 each time. Enter on the
// bindings tab starts capturing that row.
TEST_F(OptionsInput, TabWalksTheTabsAndEnterCapturesABinding) {
    interface.options_row = 5;
    for (int expected : {1, 2, 3, 4, 0}) {
        key("Tab");
        EXPECT_EQ(interface.options_tab, expected);
        EXPECT_EQ(interface.options_row, 0);
    }
    interface.options_tab = options_rows::kBindingsTab;
    interface.options_row = 7;
    key("NumpadEnter");
    EXPECT_EQ(interface.rebinding, 7);
    key("ArrowLeft");
    EXPECT_EQ(settings, settings::Settings{}) << "the bindings tab steps nothing";
}

// Choosing a tab ends any slider drag and any capture.
TEST_F(OptionsInput, PointerChoosesTabsRowsTogglesAndSliders) {
    interface.options_drag_row = 3;
    interface.rebinding = 2;
    options_input::choose_tab(interface, 3);
    EXPECT_EQ(interface.options_tab, 3);
    EXPECT_FALSE(interface.options_drag_row);
    EXPECT_FALSE(interface.rebinding);

    // A click on row 2 turns Show FPS off from its default setting and selects that row.
    options_input::click_toggle(interface, settings, 2);  // Show FPS
    EXPECT_FALSE(settings.show_fps);
    EXPECT_EQ(interface.options_row, 2);

    // A drag fraction of 1.0 sets the camera distance to 6.0 and marks that row as the one being
    // dragged.
    options_input::choose_tab(interface, 1);
    EXPECT_TRUE(options_input::drag_slider(interface, settings, 1, 1.0f));
    EXPECT_FLOAT_EQ(settings.cam_distance, 6.0f);
    EXPECT_EQ(interface.options_drag_row, options_rows::row::kCamDistance);
    EXPECT_EQ(interface.options_row, 1);

    // On the bindings tab, choosing a row also starts its capture, and row 30, past the bindings,
    // is ignored.
    options_input::choose_tab(interface, options_rows::kBindingsTab);
    options_input::choose_row(interface, 12);
    EXPECT_EQ(interface.options_row, 12);
    EXPECT_EQ(interface.rebinding, 12);
    options_input::choose_row(interface, 30);
    EXPECT_EQ(interface.options_row, 12) << "past the bindings";
}

// During a capture through the key dispatch, a key without a label leaves the binding unchanged.
// on_escape then cancels only the capture and returns false, leaving the window open.
TEST_F(OptionsInput, CaptureIgnoresKeysWithoutALabelAndEscapeCancelsIt) {
    door.phase = front_door::Phase::InWorld;
    interface.options_tab = options_rows::kBindingsTab;
    interface.rebinding = 23;  // jump
    auto p = parts();
    key_dispatch::on_key(p, actions::KeyEvent{keys::kF11, true, std::nullopt});
    EXPECT_EQ(interface.rebinding, 23) << "F11 has no label: the capture waits on";
    EXPECT_EQ(settings.keybinds.jump, settings::Keybinds::defaults().jump);
    EXPECT_FALSE(key_dispatch::on_escape(p));
    EXPECT_FALSE(interface.rebinding);
    EXPECT_TRUE(interface.options_open) << "Escape only cancelled the capture";
    EXPECT_EQ(host.options_closed, 0);
    EXPECT_EQ(settings.keybinds.jump, settings::Keybinds::defaults().jump);
}

}  // namespace
