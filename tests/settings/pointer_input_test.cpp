// The input part: modifiers derive the movement keys again, cancelling drops presses but not the
// interface's clicks, the wheel accumulates within its limit, and losing focus releases modifiers.
#include "settings/pointer_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "settings/keybinds.hpp"

namespace {

using namespace ov;

TEST(PointerInput, ModifierChangeRefreshesTheMovementFlags) {
    const auto binds = settings::Keybinds::defaults();
    input::PointerInput in;
    // The first event uses whatever modifiers the input currently holds, which start as none.
    in.keys.event("ArrowUp", true, binds, in.modifiers());
    ASSERT_TRUE(in.keys.forward);
    // set_modifiers takes the raw window bits and re-derives the movement flags from the held
    // keys.
    in.set_modifiers(input::Modifiers::kAltBit, binds);
    EXPECT_TRUE(in.modifiers().alt);
    EXPECT_FALSE(in.keys.forward) << "Alt+Up is not the forward chord";
    in.set_modifiers(0, binds);
    EXPECT_TRUE(in.keys.forward);
}

TEST(PointerInput, CancelDropsPressesAndLookButKeepsInterfaceClicks) {
    input::PointerInput in;
    // Holds, mouse look, world presses and a world click are set, along with a pending interface
    // click on the pointer.
    in.left_held = in.right_held = in.mouse_look = true;
    in.left_press.over_world = in.right_press.over_world = true;
    in.world_click.kind = input::ClickKind::Left;
    in.pointer.left_click = std::array<float, 2>{1, 2};
    in.cancel();
    EXPECT_FALSE(in.left_held || in.right_held || in.mouse_look);
    EXPECT_FALSE(in.left_press.over_world || in.right_press.over_world);
    EXPECT_EQ(in.world_click.kind, input::ClickKind::None);
    // The interface's click survives the cancel; only world-facing state is dropped.
    EXPECT_TRUE(in.pointer.left_click);
}

TEST(PointerInput, WheelAccumulatesFiniteStepsWithinItsLimit) {
    input::PointerInput in;
    // NaN and infinite steps are dropped, so only the 2.0 counts.
    in.add_wheel(2.0f);
    in.add_wheel(std::nanf(""));
    in.add_wheel(INFINITY);
    EXPECT_FLOAT_EQ(in.wheel_lines, 2.0f);
    // Huge steps clamp the running total to plus or minus kWheelLinesLimit.
    in.add_wheel(1e9f);
    EXPECT_FLOAT_EQ(in.wheel_lines, input::kWheelLinesLimit);
    in.add_wheel(-1e12f);
    EXPECT_FLOAT_EQ(in.wheel_lines, -input::kWheelLinesLimit);
}

TEST(PointerInput, LosingFocusReleasesModifiersAndPresses) {
    input::PointerInput in;
    in.modifier_bits = input::Modifiers::kShiftBit;
    in.left_held = true;
    // Losing focus clears the modifier bits and the mouse holds, since their releases may never
    // arrive.
    in.focus_lost();
    EXPECT_EQ(in.modifier_bits, 0u);
    EXPECT_FALSE(in.left_held);
}

}  // namespace
