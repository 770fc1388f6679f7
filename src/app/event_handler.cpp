#include "app/event_handler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/log.hpp"
#include "platform/surface.hpp"

namespace ov::app {
namespace {

// The frame-rate cap's range, whatever the settings say.
constexpr float kMinFps = 15.0f;
constexpr float kMaxFps = 240.0f;
// A pixel-precise wheel reports this many pixels per line.
constexpr float kWheelPixelsPerLine = 40.0f;
constexpr float kWheelLinesLimit = 32767.0f;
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
            return ctx.options_open || ctx.phase == kPhaseServerSelect || ctx.phase == kPhaseCharacterSelect ||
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
                s.resize(e.width, e.height);
            } else if constexpr (std::is_same_v<T, platform::CloseRequested>) {
                if (s.connection_present()) s.logout();
                loop.exit();
            } else if constexpr (std::is_same_v<T, platform::Focus>) {
                if (!e.gained) {
                    s.cancel_input();
                    s.modifiers = 0;
                }
            } else if constexpr (std::is_same_v<T, platform::KeyInput>) {
                on_key(e, loop);
            } else if constexpr (std::is_same_v<T, platform::ModifiersChanged>) {
                s.on_modifiers(e.bits);
            } else if constexpr (std::is_same_v<T, platform::CursorMoved>) {
                if (!s.cursor_captured) {
                    s.cursor = {static_cast<float>(e.x), static_cast<float>(e.y)};
                    s.ui.position = s.cursor;
                }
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
    if (key.repeat && !repeat_passes(key.code, {s.text_entry_active(), s.options_open, s.phase})) return;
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
    if (!s.world_pointer_available() || s.spectate_target) return;
    float v = wheel.unit == platform::Wheel::Unit::Lines ? wheel.dy : wheel.dy / kWheelPixelsPerLine;
    if (!std::isfinite(v)) return;
    s.wheel_lines = std::clamp(v + s.wheel_lines, -kWheelLinesLimit, kWheelLinesLimit);
}

void EventHandler::on_button(const platform::MouseInput& input) {
    using platform::MouseButton;
    if (input.button == MouseButton::Left) {
        input.pressed ? left_press() : left_release();
    } else if (input.button == MouseButton::Right) {
        input.pressed ? right_press() : right_release();
    }
}

void EventHandler::left_press() {
    State& s = *state_;
    if (s.modifiers & platform::kModAlt) {
        if (auto slot = s.inventory_source_at_pointer(); slot && s.inventory_slot_has_item(*slot)) {
            s.inspect_inventory_item(*slot);
            s.ui.clear_clicks();
            return;
        }
    }
    if (s.item_press_active()) {
        s.cancel_input();
        s.ui.clear_clicks();
        return;
    }
    s.left_held = true;
    if (s.hotbar_pointer(true)) {
        s.left_press.over_world = false;
        s.world_click.kind = ClickKind::None;
        return;
    }
    if (auto slot = s.inventory_source_at_pointer(); slot && !s.cursor_item_present()) {
        s.cancel_input();
        s.ui.clear_clicks();
        s.start_item_left_press(*slot, s.cursor, s.seconds_since_start());
        return;
    }
    bool looking = s.mouse_looking();
    if (!looking) s.ui.left_click = s.cursor;
    s.left_press = Press{s.world_pointer_available(), s.cursor, 0.0};
    if (looking) {
        // While the mouse looks around, no press may become a world click.
        if (s.right_press.over_world) s.right_press.distance = kInfinite;
        if (s.left_press.over_world) s.left_press.distance = kInfinite;
        s.world_click.kind = ClickKind::None;
    }
}

void EventHandler::left_release() {
    State& s = *state_;
    if (s.item_left_press_active()) {
        s.tick_item_left_press(true);
        if (s.hotbar_button_dragged()) s.drop_hotbar();
        s.left_held = false;
        s.left_press.over_world = false;
        s.ui.clear_clicks();
        return;
    }
    s.left_held = false;
    if (s.hotbar_pointer(false)) {
        s.left_press.over_world = false;
        s.world_click.kind = ClickKind::None;
        return;
    }
    s.options_drag_row = 255;
    s.end_stack_slider_drag();
    Press p = s.left_press;
    s.left_press.over_world = false;
    if (p.over_world && p.distance < kClickSlop && s.world_pointer_available())
        s.world_click = WorldClick{p.position, ClickKind::Left};
}

void EventHandler::right_press() {
    State& s = *state_;
    if (s.hotbar_drag_active()) {
        s.cancel_hotbar_drag();
        s.right_held = false;
        return;
    }
    if (s.item_left_press_active()) {
        s.cancel_input();
        s.ui.clear_clicks();
        return;
    }
    if (auto slot = s.inventory_source_at_pointer()) {
        s.cancel_input();
        s.ui.clear_clicks();
        s.start_item_press(*slot, s.cursor, s.seconds_since_start());
        return;
    }
    if (s.phase == kPhaseInWorld && !s.options_open && !s.ui_hidden) {
        if (auto hot = s.hot_source_at(s.cursor)) {
            s.open_hotbar_picker(*hot);
            s.right_held = false;
            s.ui.clear_clicks();
            return;
        }
    }
    s.right_held = true;
    s.ui.right_click = s.cursor;
    s.right_press = Press{s.world_pointer_available(), s.cursor, 0.0};
    if (s.left_held) {
        // Both buttons down: neither press can still become a click.
        if (s.right_press.over_world) s.right_press.distance = kInfinite;
        if (s.left_press.over_world) s.left_press.distance = kInfinite;
        s.world_click.kind = ClickKind::None;
    }
    s.sync_mouse_capture();
}

void EventHandler::right_release() {
    State& s = *state_;
    if (s.item_press_active()) {
        s.tick_item_press(true);
        s.right_held = false;
        s.right_press.over_world = false;
        s.ui.clear_clicks();
        return;
    }
    s.right_held = false;
    Press p = s.right_press;
    s.right_press.over_world = false;
    if (p.over_world && p.distance < kClickSlop && s.world_pointer_available())
        s.world_click = WorldClick{p.position, ClickKind::Right};
    s.sync_mouse_capture();
}

void EventHandler::on_raw_motion(const platform::RawMotion& m) {
    State& s = *state_;
    double length = std::hypot(m.dx, m.dy);
    if (s.right_press.over_world) s.right_press.distance += length;
    if (s.left_press.over_world) s.left_press.distance += length;

    bool look = s.phase == kPhaseInWorld && !s.options_open && !s.loading() &&
                (s.mouse_look || (s.right_held && s.right_press.over_world));
    if (!look) return;
    log::get("ov_client::controls").trace("raw mouse: device=mouse dx={} dy={}", m.dx, m.dy);

    float scale = s.settings.mouse_sens * kLookRadiansPerUnit;
    float dy = static_cast<float>(m.dy);
    float yaw = -static_cast<float>(m.dx) * scale;
    bool invert = s.settings.invert_pitch;
    if (s.spectate_target || s.first_person) {
        s.player_heading += yaw;
        s.look_pitch = s.orbit_pitch(invert, s.look_pitch, dy, scale);
        return;
    }
    if (!s.camera_orbit(yaw)) s.player_heading += yaw;
    float k = invert ? -1.0f : 1.0f;
    if (!s.camera_pitch(-dy * scale * k)) {
        s.look_pitch = s.camera_mode() == 6 ? s.wheel_orbit_pitch(invert, s.look_pitch, dy, scale)
                                            : s.orbit_pitch(invert, s.look_pitch, dy, scale);
    }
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
                s.resize(s.size.first, s.size.second);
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
    auto next = s.last_frame + period;
    if (s.clock->now() >= next && request_redraw_) request_redraw_();
    loop.wait_until(next);
}

}  // namespace ov::app
