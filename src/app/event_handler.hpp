// The window event handler: turns window and device events into calls on `State`, keeps the
// pointer bookkeeping that tells interface clicks, world clicks, drags and mouse look apart,
// draws a frame on each redraw, and paces frames: after every batch of events it sleeps until
// the next frame is due, then asks for a redraw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/state.hpp"
#include "platform/events.hpp"

namespace ov::app {

/// The frame period for the `max_fps` setting: 1/F seconds with F limited to 15..240.
double frame_period_seconds(float max_fps);

struct RepeatContext {
    bool text_entry = false;
    bool options_open = false;
    Phase phase = Phase::Login;
};

/// Whether an automatic repeat of a held key is passed on: never for Escape, Enter, Tab,
/// Numpad Enter and F11; arrows in the options window and the server and character lists, and
/// every key while text entry is active.
bool repeat_passes(keys::Code code, const RepeatContext& ctx);

/// Pressed and released pointers that moved less than this (pixels) are world clicks.
inline constexpr double kClickSlop = 5.0;

class EventHandler final : public platform::EventHandler {
public:
    /// `request_redraw` asks the window for a redraw in the loop's next iteration.
    EventHandler(std::unique_ptr<State> state, std::uint32_t window_id, std::function<void()> request_redraw);

    void on_event(const platform::Event& event, platform::LoopTarget& loop) override;
    void about_to_wait(platform::LoopTarget& loop) override;

    State& state() { return *state_; }

private:
    void on_window_event(const platform::WindowEventKind& kind, platform::LoopTarget& loop);
    void on_key(const platform::KeyInput& key, platform::LoopTarget& loop);
    void on_wheel(const platform::Wheel& wheel);
    void on_button(const platform::MouseInput& input);
    void left_press();
    void left_release();
    void right_press();
    void right_release();
    /// A press while the other button's item press is pending: the input is cancelled.
    void cancel_both_presses();
    void on_raw_motion(const platform::RawMotion& motion);
    void on_redraw(platform::LoopTarget& loop);

    std::unique_ptr<State> state_;
    std::uint32_t window_id_;
    std::function<void()> request_redraw_;
};

}  // namespace ov::app
