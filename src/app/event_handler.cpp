#include "app/event_handler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/log.hpp"
#include "platform/surface.hpp"
#include "ui/ui.hpp"

namespace ov::app {
namespace {

// The frame-rate cap's range, whatever the settings say.
constexpr float kMinFps = 15.0f;
constexpr float kMaxFps = 240.0f;
// A pixel-precise wheel reports this many pixels per line.
constexpr float kWheelPixelsPerLine = 40.0f;
// Radians of camera turn per device unit of motion at sensitivity 1.
constexpr float kLookRadiansPerUnit = 0.0035f;

constexpr double kInfinite = std::numeric_limits<double>::infinity();

}  // namespace

double frame_period_seconds(float max_fps) {
    float f = max_fps;
    if (!(f >= kMinFps)) f = kMinFps;  // NaN too
    if (f > kMaxFps) f = kMaxFps;
    return 1.0 / static_cast<double>(f);
}

bool repeat_passes(keys::Code code, const RepeatContext& ctx) {
    switch (code) {
        case keys::kEscape:
        case keys::kEnter:
        case keys::kTab:
        case keys::kNumpadEnter:
        case keys::kF11:
            return false;
        case keys::kArrowDown:
        case keys::kArrowLeft:
        case keys::kArrowRight:
        case keys::kArrowUp:
            return ctx.options_open || ctx.phase == Phase::ServerSelect || ctx.phase == Phase::CharacterSelect ||
                   ctx.text_entry;
        default:
            return ctx.text_entry;
    }
}

EventHandler::EventHandler(std::unique_ptr<State> state, std::uint32_t window_id, std::function<void()> request_redraw)
    : state_(std::move(state)), window_id_(window_id), request_redraw_(std::move(request_redraw)) {}

void EventHandler::on_event(const platform::Event& event, platform::LoopTarget& loop) {
    if (const auto* w = std::get_if<platform::WindowEvent>(&event)) {
        if (w->window_id != window_id_) return;  // another window's event
        on_window_event(w->kind, loop);
    } else if (const auto* m = std::get_if<platform::RawMotion>(&event)) {
        on_raw_motion(*m);
    }
}

void EventHandler::on_window_event(const platform::WindowEventKind& kind, platform::LoopTarget& loop) {
    State& s = *state_;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, platform::Resized>) {
                s.resize_to_window(e.width, e.height);
            } else if constexpr (std::is_same_v<T, platform::CloseRequested>) {
                if (s.connection_present()) s.logout();
                loop.exit();
            } else if constexpr (std::is_same_v<T, platform::Focus>) {
                // Key events reach the client only while it holds the keyboard focus.
                log::get("ov_client::window").debug("keyboard focus {}", e.gained ? "gained" : "lost");
                if (!e.gained) {
                    s.input.focus_lost();
                    s.cancel_input();
                }
            } else if constexpr (std::is_same_v<T, platform::KeyInput>) {
                on_key(e, loop);
            } else if constexpr (std::is_same_v<T, platform::ModifiersChanged>) {
                s.on_modifiers(e.bits);
            } else if constexpr (std::is_same_v<T, platform::CursorMoved>) {
                if (!s.input.cursor_captured)
                    s.input.pointer.position = {static_cast<float>(e.x), static_cast<float>(e.y)};
            } else if constexpr (std::is_same_v<T, platform::Wheel>) {
                on_wheel(e);
            } else if constexpr (std::is_same_v<T, platform::MouseInput>) {
                on_button(e);
            } else if constexpr (std::is_same_v<T, platform::RedrawRequested>) {
                on_redraw(loop);
            }
        },
        kind);
}

void EventHandler::on_key(const platform::KeyInput& key, platform::LoopTarget& loop) {
    State& s = *state_;
    if (key.repeat && !repeat_passes(key.code, {s.text_entry_active(), s.interface.options_open, s.phase()})) return;
    if (key.code == keys::kEscape && key.pressed) {
        if (s.on_escape()) {
            if (s.connection_present()) s.logout();
            loop.exit();
        }
        return;
    }
    s.on_key(key.code, key.pressed, key.text);
}

void EventHandler::on_wheel(const platform::Wheel& wheel) {
    State& s = *state_;
    if (!s.world_pointer_available() || s.camera.spectate_target) return;
    s.input.add_wheel(wheel.unit == platform::Wheel::Unit::Lines ? wheel.dy : wheel.dy / kWheelPixelsPerLine);
}

void EventHandler::on_button(const platform::MouseInput& input) {
    using platform::MouseButton;
    if (input.button == MouseButton::Left) {
        input.pressed ? left_press() : left_release();
    } else if (input.button == MouseButton::Right) {
        input.pressed ? right_press() : right_release();
    }
}

// The inventory's item presses take their share of the buttons first: Alt with the left button
// inspects an item, a press of one button while the other button's item press is pending cancels
// both, then the hot bar takes its own; a press on an item cell (a left one only with an empty
// cursor) is the cell's until it resolves, and its release resolves it and nothing more. Every
// other press reaches the interface as a pending click. A press or release that the inventory or
// the hot-bar picker takes withdraws the interface's pending clicks: no window may take it too.

void EventHandler::left_press() {
    State& s = *state_;
    auto& in = s.input;
    if (s.alt_inspect_item()) {
        in.pointer.clear_clicks();
        return;
    }
    if (s.interface.item_press) {
        cancel_both_presses();
        return;
    }
    in.left_held = true;
    if (s.hotbar_pointer(true)) {
        in.left_press.over_world = false;
        in.world_click.kind = ClickKind::None;
        return;
    }
    if (s.start_item_press(true)) {
        in.left_held = true;  // the press dropped the transient input, the button is still down
        return;
    }
    const bool looking = s.mouse_looking();
    if (!looking) in.pointer.left_click = in.pointer.position;
    in.left_press = Press{s.world_pointer_available(), in.pointer.position, 0.0};
    if (looking) {
        // While the mouse looks around, no press may become a world click.
        if (in.right_press.over_world) in.right_press.distance = kInfinite;
        if (in.left_press.over_world) in.left_press.distance = kInfinite;
        in.world_click.kind = ClickKind::None;
    }
}

void EventHandler::left_release() {
    State& s = *state_;
    auto& in = s.input;
    in.left_held = false;
    if (s.interface.item_left_press) {
        // The release resolves the press; a button it carried to the hot bar is dropped there.
        s.tick_item_left_press(true);
        if (in.hot_drag) s.drop_hotbar();
        in.left_press.over_world = false;
        in.pointer.clear_clicks();
        return;
    }
    if (s.hotbar_pointer(false)) {
        in.left_press.over_world = false;
        in.world_click.kind = ClickKind::None;
        return;
    }
    s.interface.options_drag_row.reset();
    if (auto& prompt = s.interface.quantity_prompt) prompt->slider_held = false;
    const Press p = in.left_press;
    in.left_press.over_world = false;
    if (p.over_world && p.distance < kClickSlop && s.world_pointer_available())
        in.world_click = WorldClick{p.position, ClickKind::Left};
}

void EventHandler::right_press() {
    State& s = *state_;
    auto& in = s.input;
    if (in.hot_drag || in.hot_press) {
        // A right press cancels a carried button or a pending press, and does nothing more.
        in.hot_drag.reset();
        in.hot_press.reset();
        in.right_held = false;
        return;
    }
    if (s.interface.item_left_press) {
        cancel_both_presses();
        return;
    }
    if (s.start_item_press(false)) {
        in.right_held = true;
        return;
    }
    // Over a hot-bar or combat slot, in world with the interface shown and the options window
    // closed, it opens the hot-bar picker for that slot.
    if (s.front_door.in_world() && !s.interface.options_open && !s.interface.hidden && s.interface.renderer) {
        const auto source = s.interface.renderer->hot_source_at(in.pointer.position[0], in.pointer.position[1]);
        if (source && source->slot) {
            s.open_hotbar_picker(*source->slot);
            in.right_held = false;
            in.pointer.clear_clicks();
            return;
        }
    }
    in.right_held = true;
    in.pointer.right_click = in.pointer.position;
    in.right_press = Press{s.world_pointer_available(), in.pointer.position, 0.0};
    if (in.left_held) {
        // Both buttons down: neither press can still become a click.
        if (in.right_press.over_world) in.right_press.distance = kInfinite;
        if (in.left_press.over_world) in.left_press.distance = kInfinite;
        in.world_click.kind = ClickKind::None;
    }
    s.sync_mouse_capture();
}

void EventHandler::cancel_both_presses() {
    State& s = *state_;
    // Neither item is used, moved or inspected: the second button takes back what the first began.
    s.cancel_input();
    s.input.pointer.clear_clicks();
}

void EventHandler::right_release() {
    State& s = *state_;
    auto& in = s.input;
    in.right_held = false;
    if (s.interface.item_press) {
        // The release uses or inspects the item, or lets it be; it is no click in the world.
        s.tick_item_press(true);
        in.right_press.over_world = false;
        in.pointer.clear_clicks();
        return;
    }
    const Press p = in.right_press;
    in.right_press.over_world = false;
    if (p.over_world && p.distance < kClickSlop && s.world_pointer_available())
        in.world_click = WorldClick{p.position, ClickKind::Right};
    s.sync_mouse_capture();
}

void EventHandler::on_raw_motion(const platform::RawMotion& m) {
    State& s = *state_;
    auto& in = s.input;
    const double length = std::hypot(m.dx, m.dy);
    if (in.right_press.over_world) in.right_press.distance += length;
    if (in.left_press.over_world) in.left_press.distance += length;
    if (!s.mouse_looking()) return;
    log::get("ov_client::controls").trace("raw mouse: device={} dx={} dy={}", m.device, m.dx, m.dy);

    s.camera.look(static_cast<float>(m.dx), static_cast<float>(m.dy), s.settings.mouse_sens * kLookRadiansPerUnit,
                  s.settings.invert_pitch);
}

void EventHandler::on_redraw(platform::LoopTarget& loop) {
    State& s = *state_;
    if (auto err = s.render()) {
        switch (*err) {
            case gpu::SurfaceError::Timeout:
                log::get("ov_client").warn("surface error: Timeout");
                break;
            case gpu::SurfaceError::Outdated:
            case gpu::SurfaceError::Lost:
                s.resize_to_window(s.size.first, s.size.second);
                break;
            case gpu::SurfaceError::OutOfMemory:
                log::get("ov_client").error("surface error: OutOfMemory");
                loop.exit();
                break;
        }
    }
    if (s.quit) loop.exit();
}

void EventHandler::about_to_wait(platform::LoopTarget& loop) {
    State& s = *state_;
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(frame_period_seconds(s.settings.max_fps)));
    auto next = s.clocks.last_frame + period;
    if (s.clocks.now() >= next && request_redraw_) request_redraw_();
    loop.wait_until(next);
}

}  // namespace ov::app
