// The window and device events the client reacts to, in the window library's terms but free of
// its headers, so that the event handler can be driven by a fake event source in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/keys.hpp"

namespace ov::platform {

// Modifier bits as the event handler and the key chords use them.
inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;
inline constexpr std::uint32_t kModSuper = 0x800;

struct Resized {
    std::uint32_t width = 0, height = 0;  ///< physical pixels
};
struct CloseRequested {};
struct Focus {
    bool gained = false;
};
struct KeyInput {
    keys::Code code = keys::kUnidentified;
    bool pressed = false;
    bool repeat = false;              ///< an automatic repeat of a held key
    std::optional<std::string> text;  ///< the text the press produced, if any
};
struct ModifiersChanged {
    std::uint32_t bits = 0;
};
struct CursorMoved {
    double x = 0, y = 0;  ///< physical pixels inside the window
};
struct Wheel {
    enum class Unit : std::uint8_t { Lines, Pixels };
    Unit unit = Unit::Lines;
    float dx = 0, dy = 0;
};
enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };
struct MouseInput {
    MouseButton button = MouseButton::Left;
    bool pressed = false;
};
struct RedrawRequested {};

using WindowEventKind = std::variant<Resized, CloseRequested, Focus, KeyInput, ModifiersChanged, CursorMoved, Wheel,
                                     MouseInput, RedrawRequested>;

struct WindowEvent {
    std::uint32_t window_id = 0;
    WindowEventKind kind;
};

/// Raw relative motion of the pointing device, in device units, also while the pointer is captured.
struct RawMotion {
    double dx = 0, dy = 0;
    std::uint32_t device = 0;  ///< the mouse that moved, as the window library numbers it
};

using Event = std::variant<WindowEvent, RawMotion>;

/// What the event handler may ask of the running loop.
class LoopTarget {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~LoopTarget() = default;
    /// Ends the loop after the current event.
    virtual void exit() = 0;
    /// Sleeps until `t` unless events arrive first.
    virtual void wait_until(time_point t) = 0;
};

/// The one handler the loop calls.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void on_event(const Event& event, LoopTarget& loop) = 0;
    /// After each batch of events, before the loop sleeps.
    virtual void about_to_wait(LoopTarget& loop) = 0;
};

}  // namespace ov::platform
