// The window and its event loop, through SDL2 on X11. The loop translates the library's events
// into platform::Event (key scancodes into standard key codes, the text of a key press attached to
// the press, modifier changes as events of their own) and calls the handler; it sleeps in timed
// waits of whole milliseconds between batches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/result.hpp"
#include "platform/events.hpp"

namespace ov::platform {

struct WindowOptions {
    std::string title;
    std::uint32_t width = 0, height = 0;          ///< logical inner size
    std::uint32_t min_width = 0, min_height = 0;  ///< logical minimum inner size
};

/// The kind of display the window library reached: an X server, or, when no X server answers, a
/// Wayland compositor or whatever other driver SDL_VIDEODRIVER names (none of which can carry the
/// GPU surface).
enum class WindowSystem { X11, Wayland, Other };

/// The native handles a GPU surface needs.
struct XlibHandles {
    void* display = nullptr;  ///< Display*
    std::uint64_t window = 0;
};

class EventLoop;

/// The pointer grab of mouse look. Window is the real one; tests drive a fake.
class PointerGrab {
public:
    virtual ~PointerGrab() = default;
    /// Holds the cursor in place (relative motion only); false when the window system refuses.
    virtual bool lock_pointer() = 0;
    /// Keeps the cursor inside the window; false when the window system refuses.
    virtual bool confine_pointer() = 0;
    /// Ends a lock or confinement.
    virtual void release_pointer() = 0;
    virtual void set_cursor_visible(bool visible) = 0;
    virtual bool has_keyboard_focus() const = 0;
    /// Moves the system cursor to a point inside the window, in physical pixels.
    virtual void warp_pointer(float x, float y) = 0;
};

class Window final : public PointerGrab {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::uint32_t id() const { return id_; }
    /// The inner size the window really has, in physical pixels. Under X it is the X server's:
    /// the window library keeps the size it asked for, and a full-screen request that no window
    /// manager carries out leaves the window as it was while the library reports the screen's size.
    std::pair<std::uint32_t, std::uint32_t> inner_size() const;
    /// The Xlib display and window; absent when the window system is not X11.
    std::optional<XlibHandles> xlib() const;
    /// Delivers a RedrawRequested event in the loop's next iteration, without waiting.
    void request_redraw();
    /// Asks for borderless fullscreen on the window's monitor, or for windowed: the window system
    /// may carry it out later or never (an X server without a window manager); `inner_size` says
    /// what it did.
    void set_fullscreen(bool on);
    /// The size in pixels of the monitor the window is on; none when the window system does not
    /// say which monitor that is or how large it is.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> monitor_size() const;
    /// Asks for an inner size of w x h physical pixels; a zero side is ignored.
    void set_inner_size(std::uint32_t width, std::uint32_t height);

    bool lock_pointer() override;
    bool confine_pointer() override;
    void release_pointer() override;
    void set_cursor_visible(bool visible) override;
    bool has_keyboard_focus() const override;
    void warp_pointer(float x, float y) override;

private:
    friend class EventLoop;
    Window(void* handle, std::uint32_t id, EventLoop* loop) : handle_(handle), id_(id), loop_(loop) {}
    void* handle_;  ///< SDL_Window*
    std::uint32_t id_;
    EventLoop* loop_;
};

class EventLoop {
public:
    /// Fails when the library cannot start its event handling, or when a loop already exists in
    /// this process.
    static Result<std::unique_ptr<EventLoop>> create();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    /// Connects the window library to the display once and says which kind it reached, before any
    /// window opens. X11 comes first whatever SDL_VIDEODRIVER asks for; only when no X server
    /// answers does the library try the driver that variable names, else Wayland. Fails when no
    /// driver starts: "no X server answers (...)", with the library's reason for X11.
    Result<WindowSystem> window_system();
    /// The name of the driver the window library reached ("x11", "wayland" ...), empty before.
    const std::string& driver() const { return driver_; }
    /// What SDL_VIDEODRIVER asked for first when an X server answered and X11 was used instead
    /// of it (its names match without regard to case, as the library matches them).
    const std::optional<std::string>& driver_request_passed_over() const { return passed_over_; }
    /// When no X server answered: whether a Wayland session is there (WAYLAND_DISPLAY is set, or
    /// the Wayland driver started), whose XWayland would let the client run.
    bool wayland_session() const { return wayland_session_; }

    /// Opens the window (resizable, decorated, visible), connecting to the display first when
    /// `window_system` has not. Fails without a usable display.
    Result<std::shared_ptr<Window>> create_window(const WindowOptions& options);

    /// Runs until the handler asks to exit. Errors end the loop with a message.
    Result<void> run(EventHandler& handler);

private:
    EventLoop() = default;
    friend class Window;
    class Target;
    bool redraw_pending_ = false;
    std::uint32_t redraw_window_ = 0;
    std::optional<WindowSystem> system_;  ///< set once the library reached a display
    std::string driver_;
    std::optional<std::string> passed_over_;
    bool wayland_session_ = false;
};

}  // namespace ov::platform
