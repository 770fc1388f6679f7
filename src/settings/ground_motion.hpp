// The player's fixed-step ground movement record: what the movement carries from step to
// step and frame to frame, and what the drawn position is blended from.
#pragma once

#include <array>
#include <optional>

namespace ov::ground_motion {

struct State {
    /// The player's position before the latest 0.01 s movement step; absent until one ran.
    std::optional<std::array<float, 3>> previous_position;
    /// Smoothed horizontal velocity on x and y, carried between steps.
    std::array<float, 2> velocity{0.0f, 0.0f};
    /// Seconds not yet simulated, below one step.
    double leftover = 0.0;
    /// Turning speed, -12..12.
    float turn_rate = 0.0f;
    /// A jump started during the current frame.
    bool jump_started = false;
    /// The jump input of the previous step (for edge detection).
    bool jump_was_held = false;

    /// Forgets the steps: the next drawn position is the current one.
    void clear() { *this = State{}; }

    /// Where to draw the player between steps: blended from the position before the last step
    /// to `current` by the time not yet stepped; `current` itself before any step or after a
    /// jump of more than 5 units on an axis (a teleport).
    std::array<float, 3> render_position(const std::array<float, 3>& current) const;
};

}  // namespace ov::ground_motion
