#include "platform/window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/ascii.hpp"
#include "common/convert.hpp"
#include "platform/sdl_events.hpp"

namespace ov::platform {
namespace {

SDL_Window* sdl(void* h) { return static_cast<SDL_Window*>(h); }

// Pull at most this many events per batch; the rest wait for the next batch.
constexpr int kMaxBatch = 256;

}  // namespace

// ---- Window ----------------------------------------------------------------------------------

Window::~Window() {
    if (handle_) SDL_DestroyWindow(sdl(handle_));
}

std::pair<std::uint32_t, std::uint32_t> Window::inner_size() const {
    if (const auto x = xlib()) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(static_cast<Display*>(x->display), static_cast<::Window>(x->window), &a) != 0 &&
            a.width > 0 && a.height > 0)
            return {static_cast<std::uint32_t>(a.width), static_cast<std::uint32_t>(a.height)};
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl(handle_), &w, &h);
    return {static_cast<std::uint32_t>(std::max(0, w)), static_cast<std::uint32_t>(std::max(0, h))};
}

std::optional<XlibHandles> Window::xlib() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl(handle_), &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XlibHandles{info.info.x11.display, static_cast<std::uint64_t>(info.info.x11.window)};
}

void Window::request_redraw() {
    if (!loop_) return;
    loop_->redraw_pending_ = true;
    loop_->redraw_window_ = id_;
}

void Window::set_fullscreen(bool on) { SDL_SetWindowFullscreen(sdl(handle_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

std::optional<std::pair<std::uint32_t, std::uint32_t>> Window::monitor_size() const {
    const int display = SDL_GetWindowDisplayIndex(sdl(handle_));
    if (display < 0) return std::nullopt;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h)};
}

void Window::set_inner_size(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    // The library sizes windows in its screen units, which differ from pixels on a scaled display.
    int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(sdl(handle_), &units_w, &units_h);
    SDL_GetWindowSizeInPixels(sdl(handle_), &pixels_w, &pixels_h);
    double sx = 1.0, sy = 1.0;
    if (units_w > 0 && pixels_w > 0) sx = static_cast<double>(units_w) / pixels_w;
    if (units_h > 0 && pixels_h > 0) sy = static_cast<double>(units_h) / pixels_h;
    SDL_SetWindowSize(sdl(handle_), std::max(1, saturate_round<int>(width * sx)),
                      std::max(1, saturate_round<int>(height * sy)));
}

bool Window::lock_pointer() { return SDL_SetRelativeMouseMode(SDL_TRUE) == 0; }

bool Window::confine_pointer() {
    SDL_SetWindowMouseGrab(sdl(handle_), SDL_TRUE);
    return SDL_GetWindowMouseGrab(sdl(handle_)) == SDL_TRUE;
}

void Window::release_pointer() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowMouseGrab(sdl(handle_), SDL_FALSE);
}

void Window::set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool Window::has_keyboard_focus() const { return SDL_GetKeyboardFocus() == sdl(handle_); }

void Window::warp_pointer(float x, float y) {
    // The library warps in logical units; the pointer is kept in physical pixels.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl(handle_), &w, &h);
    SDL_GetWindowSizeInPixels(sdl(handle_), &pw, &ph);
    const float sx = pw > 0 && w > 0 ? float(w) / float(pw) : 1.0f;
    const float sy = ph > 0 && h > 0 ? float(h) / float(ph) : 1.0f;
    SDL_WarpMouseInWindow(sdl(handle_), saturate_round<int>(x * sx), saturate_round<int>(y * sy));
}

// ---- EventLoop -------------------------------------------------------------------------------

class EventLoop::Target final : public LoopTarget {
public:
    void exit() override { exit_ = true; }
    void wait_until(time_point t) override { deadline_ = t; }
    bool exit_ = false;
    std::optional<time_point> deadline_;
};

Result<std::unique_ptr<EventLoop>> EventLoop::create() {
    // One loop per process: the library's event state is process-wide.
    if (SDL_WasInit(SDL_INIT_EVENTS)) return fail("an event loop already exists");
    // Let Ctrl+C in a terminal end the program as usual instead of becoming a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    return std::unique_ptr<EventLoop>(new EventLoop());
}

EventLoop::~EventLoop() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

namespace {

// The driver names of SDL_VIDEODRIVER, in the order the library tries them: a comma-separated
// list whose names it matches without regard to case.
std::vector<std::string_view> asked_drivers(std::string_view request) {
    std::vector<std::string_view> names;
    for (std::size_t at = 0; at <= request.size();) {
        const std::size_t end = std::min(request.find(',', at), request.size());
        if (end > at) names.push_back(request.substr(at, end - at));
        at = end + 1;
    }
    return names;
}
bool is_x11(std::string_view name) { return ascii::iequals(name, "x11"); }

}  // namespace

Result<WindowSystem> EventLoop::window_system() {
    if (system_) return *system_;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Only X11 windows can carry the GPU surface, so X11 comes first even where the desktop
        // asks every SDL program for another driver (the hint must override the variable).
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const std::string request = asked ? asked : "";
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            if (const auto names = asked_drivers(request); !names.empty() && !is_x11(names.front()))
                passed_over_ = request;
        } else {
            // No X server answers. The other drivers asked for, else Wayland, only tell why no
            // window of ours can open; without any display the library would quietly pick a
            // driver that has no native window at all.
            const std::string x11_error = SDL_GetError();
            const auto names = asked_drivers(request);
            const bool other_asked = std::any_of(names.begin(), names.end(), [](auto n) { return !is_x11(n); });
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, other_asked ? request.c_str() : "wayland", SDL_HINT_OVERRIDE);
            const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
            const char* reached = started ? SDL_GetCurrentVideoDriver() : nullptr;
            wayland_session_ =
                (wayland_display && *wayland_display) || (reached && std::string_view(reached) == "wayland");
            if (!started) return fail("no X server answers (" + x11_error + ")");
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    driver_ = driver ? driver : "";
    if (driver_ == "x11") return *(system_ = WindowSystem::X11);
    if (driver_ == "wayland") return *(system_ = WindowSystem::Wayland);
    return *(system_ = WindowSystem::Other);
}

Result<std::shared_ptr<Window>> EventLoop::create_window(const WindowOptions& o) {
    auto system = window_system();
    if (!system) return fail(system.error());
    if (*system == WindowSystem::Other) return fail("the '" + driver_ + "' video driver has no native windows");
    SDL_Window* w =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(o.width),
                         static_cast<int>(o.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!w) return fail(SDL_GetError());
    SDL_SetWindowMinimumSize(w, static_cast<int>(o.min_width), static_cast<int>(o.min_height));
    return std::shared_ptr<Window>(new Window(w, SDL_GetWindowID(w), this));
}

Result<void> EventLoop::run(EventHandler& handler) {
    Target target;
    SdlTranslator translator;
    std::vector<SDL_Event> batch;
    std::vector<Event> events;
    batch.reserve(kMaxBatch);
    events.reserve(kMaxBatch * 2);
    while (!target.exit_) {
        batch.clear();
        SDL_Event e;
        bool got = false;
        if (redraw_pending_) {
            got = SDL_PollEvent(&e) == 1;
        } else if (target.deadline_) {
            auto now = std::chrono::steady_clock::now();
            auto left = *target.deadline_ - now;
            // Timed waits are whole milliseconds: round up so that the loop does not wake early
            // and spin until the deadline.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            got = ms <= 0 ? SDL_PollEvent(&e) == 1
                          : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(ms, 1'000'000))) == 1;
        } else {
            if (SDL_WaitEvent(&e) != 1) return fail(SDL_GetError());
            got = true;
        }
        if (got) {
            batch.push_back(e);
            while (batch.size() < kMaxBatch && SDL_PollEvent(&e) == 1) batch.push_back(e);
        }
        events.clear();
        translator.translate(batch, events);
        for (const Event& ev : events) {
            handler.on_event(ev, target);
            if (target.exit_) return {};
        }
        if (redraw_pending_) {
            redraw_pending_ = false;
            handler.on_event(WindowEvent{redraw_window_, RedrawRequested{}}, target);
            if (target.exit_) return {};
        }
        handler.about_to_wait(target);
    }
    return {};
}

}  // namespace ov::platform
