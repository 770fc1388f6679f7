// The real client for tests that drive it under a private X server: the demo content generated
// beside a link to the client, the demo servers on a free loopback port, and the client logged
// in with AUTO_LOGIN; the keys and pointer events sent to its window, waiting for what the window
// shows or the client logs, and the pictures kept as artefacts. Includes x_client.hpp, so it must
// come before anything that includes Xlib's macros' victims.
#pragma once

#include "x_client.hpp"
// (x_client.hpp brings GoogleTest and Xlib in the order they need)

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ov::test::x {

using namespace std::chrono_literals;

// Real processes and a real X server: these waits are wall-clock time-outs, not pacing, generous
// enough for a sanitized client on two busy cores: eight of them sharing the two took over 180 s
// to reach the world.
inline constexpr auto kStartTimeout = std::chrono::seconds(420);
inline constexpr auto kExitTimeout = std::chrono::seconds(60);

// The build tree: from the environment CTest sets, else three levels above this test program
// (<build>/tests/app/ov_tests_app).
inline fs::path binary_dir() {
    if (const char* d = std::getenv("OV_BINARY_DIR")) return d;
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
}

// The sanitizer options for a client that draws: the software GPU driver leaves two small
// allocations made from its own compiled code, which no suppression can name; memory errors
// still fail the client.
inline std::string without_leak_check() {
    const char* opts = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (opts ? std::string(opts) + ":" : std::string()) + "detect_leaks=0";
}

// Undefined behaviour ends a sanitized client at its first report, with the stack, whatever the
// calling shell sets (the sanitizer build also compiles every check without recovery).
inline std::string fatal_undefined_behaviour() {
    const char* opts = std::getenv("UBSAN_OPTIONS");
    return std::string("UBSAN_OPTIONS=") + (opts ? std::string(opts) + ":" : std::string()) +
           "print_stacktrace=1:halt_on_error=1";
}

// The demo content generated into a folder of its own: the start-up zone and a character.
struct DemoAssets {
    TempDir dir{"client_assets"};
    bool ok = false;
    DemoAssets() {
        Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {dir.path().string()});
        ok = gen.wait(std::chrono::seconds(180)) == 0;
    }
    std::string zone() const { return (dir.path() / "zones" / "dunmere2" / "dunmere2.gltf").string(); }
    std::string model() const { return (dir.path() / "chars" / "hum.gltf").string(); }
};

// The client as it is installed: the program with its "assets" beside it (a link to the demo
// content), so that a zone the server names is found where the zone load looks for it.
struct InstalledClient {
    TempDir dir{"client_install"};
    bool ok = false;
    explicit InstalledClient(const DemoAssets& assets) {
        std::error_code ec;
        fs::create_directory_symlink(assets.dir.path(), dir / "assets", ec);
        if (ec) return;
        fs::create_hard_link(binary_dir() / "ov_client", dir / "ov_client", ec);
        if (ec) fs::copy_file(binary_dir() / "ov_client", dir / "ov_client", ec);
        ok = !ec;
    }
    fs::path program() const { return dir / "ov_client"; }
};

// The client finds its assets beside its executable: a folder with a link to (or else a copy of)
// the built client and the demo content in its "assets".
struct DemoInstall {
    test::TempDir dir{"demo_world"};
    bool ok = false;
    DemoInstall() {
        std::error_code ec;
        fs::create_hard_link(binary_dir() / "ov_client", client(), ec);
        if (ec) fs::copy_file(binary_dir() / "ov_client", client(), ec);
        if (ec) return;
        test::Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {(dir / "assets").string()});
        ok = gen.wait(std::chrono::seconds(180)) == 0;
    }
    fs::path client() const { return dir / "ov_client"; }
    std::string scenario() const { return (dir / "assets" / "demo_scenario.json").string(); }
};

// Gives the window the keyboard, as a click on it would under a window manager.
inline void focus(Display* d, Window w) {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XFlush(d);
}

// The client's environment for a test that drives its window, from the test's own entries:
// - the client says when it gains or loses the keyboard focus (for `focus_and_wait`), whatever
//   else the test's log filter asks for;
// - every click is taken. The window library drops a click (press and release) that it reads
//   within 10 ms of taking the focus, as the click that focused the window; a test gives the
//   focus with XSetInputFocus and then clicks, and a busy client reads both at once.
inline std::vector<std::string> window_test_env(std::vector<std::string> env) {
    bool filtered = false;
    for (std::string& e : env)
        if (e.rfind("OV_LOG=", 0) == 0) {
            e += ",ov_client::window=debug";
            filtered = true;
        }
    if (!filtered) env.emplace_back("OV_LOG=info,ov_client::window=debug");
    env.emplace_back("SDL_MOUSE_FOCUS_CLICKTHROUGH=1");
    return env;
}

// Gives the window the keyboard and waits until the client (started with `window_test_env`)
// says it holds it: keys sent before the window library has taken the focus reach no window.
inline bool focus_and_wait(Display* d, Window w, test::Process& client,
                           std::chrono::steady_clock::duration timeout = kStartTimeout) {
    focus(d, w);
    auto focused = [&] {
        const std::string log = client.stderr_text();
        const auto last = log.rfind("keyboard focus ");
        return last != std::string::npos && log.compare(last, 21, "keyboard focus gained") == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && client.running() && !focused())
        std::this_thread::sleep_for(50ms);
    return focused();
}

// One press and release of a key, as the X server would deliver them to the focused window. Each
// event has a time of its own, 10 ms after the one before: a window library takes a release and a
// press of the same key at (nearly) the same time for the keyboard's auto-repeat.
inline void tap(Display* d, Window w, KeySym sym, bool shift = false) {
    static Time now = 1000;
    XKeyEvent e{};
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.subwindow = 0;
    e.time = now += 10;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, sym);
    e.state = shift ? ShiftMask : 0;
    e.type = KeyPress;
    XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    e.time = now += 10;
    XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(d);
}

// A key goes down (or up) and stays so until the next event of it: a key held for a while.
inline void key_event(Display* d, Window w, KeySym sym, bool down) {
    XKeyEvent k{};
    k.display = d;
    k.window = w;
    k.root = DefaultRootWindow(d);
    k.time = CurrentTime;
    k.same_screen = True;
    k.keycode = XKeysymToKeycode(d, sym);
    k.type = down ? KeyPress : KeyRelease;
    XSendEvent(d, w, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&k));
    XFlush(d);
}

// Types lower-case letters, digits, blanks and the unshifted punctuation of the keyboard, such as
// "/" and "," (their key symbols are their own codes).
inline void type(Display* d, Window w, std::string_view text) {
    for (char c : text) tap(d, w, static_cast<KeySym>(c));
}

// A pointer event at (x, y) of the window as the X server would deliver it: the pointer moves
// there, then the button goes down and up (buttons 4 and 5 are the wheel's steps).
inline void press(Display* d, Window w, int x, int y, unsigned button) {
    XWarpPointer(d, 0, w, 0, 0, 0, 0, x, y);
    XEvent e{};
    e.xbutton.window = w;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    e.type = ButtonPress;
    XSendEvent(d, w, True, ButtonPressMask, &e);
    e.type = ButtonRelease;
    e.xbutton.state = button == Button1 ? Button1Mask : 0;
    XSendEvent(d, w, True, ButtonReleaseMask, &e);
    XFlush(d);
}

// A left click at (x, y) of the window: the pointer moves there, then the button goes down and up.
inline void click(Display* d, Window w, int x, int y) { press(d, w, x, y, Button1); }

// A key with a modifier held: the modifier goes down, the key is tapped, the modifier comes up.
inline void chord(Display* d, Window w, KeySym modifier, KeySym key) {
    key_event(d, w, modifier, true);
    tap(d, w, key);
    key_event(d, w, modifier, false);
}

// Whether a gold line runs along row y from x for w pixels: the rule under a window's title
// band, or a tooltip's edge (nothing in the world draws such a line). Interface colours reach the
// picture sRGB-encoded: the rule's (0.82, 0.66, 0.30) is about (232, 210, 148).
inline bool gold_line(const Screenshot& s, int x, int y, int w) {
    int gold = 0, n = 0;
    for (int i = x + 12; i < x + w - 12; i += 4, ++n) {
        const Rgb p = s.at(i, y);
        gold += p.r > 210 && p.g > 185 && p.g < 235 && p.b > 120 && p.b < 175 && p.r > p.g;
    }
    return gold * 10 > n * 9;
}

// Whether a window of width w stands at (x, y): its gold rule 29 pixels below its top.
inline bool window_at(const Screenshot& s, int x, int y, int w) { return gold_line(s, x, y + 29, w); }

// Pixels of the frame-rate line's green in a rectangle.
inline int green_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = s.at(x, y);
            n += p.g > 215 && p.r < p.g - 25 && p.b < p.g - 25;
        }
    return n;
}

// Pixels of a rectangle bright enough to be an item icon's tint rather than an empty cell's dark
// fill.
inline int icon_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = s.at(x, y);
            n += p.r + p.g + p.b > 150;
        }
    return n;
}

// Where Tamsin stands in the demo world's picture at 1280 x 720 when the client starts.
inline constexpr int kTamsinX = 777, kTamsinY = 345;

// The HUD's button bar at 1280 x 720: button k is 58 x 22 from (270 + 62 k, 628); its centre.
inline constexpr int kButtonY = 639;
inline int button_x(int k) { return 270 + 62 * k + 29; }

// Takes pictures of the client's window (finding the window first) until one at 1280 x 720 (or
// the size `of_size` gives) passes `ready`, keeping it in `last`; false once the time-out passes
// or the client ends. A test calls it as its `wait_for`.
class Pictures {
public:
    using Ready = std::function<bool(const Screenshot&)>;
    using Duration = std::chrono::steady_clock::duration;

    Pictures(Display* d, test::Process& client, std::optional<Window>& w, std::optional<Screenshot>& last,
             Duration timeout = kStartTimeout)
        : d_(d), running_([&client] { return client.running(); }), w_(w), last_(last), timeout_(timeout) {}
    Pictures(Display* d, std::optional<test::Process>& client, std::optional<Window>& w,
             std::optional<Screenshot>& last, Duration timeout = kStartTimeout)
        : d_(d), running_([&client] { return client && client->running(); }), w_(w), last_(last), timeout_(timeout) {}

    Pictures& of_size(int width, int height) {
        width_ = width;
        height_ = height;
        return *this;
    }

    bool operator()(const Ready& ready) const { return (*this)(ready, timeout_); }
    bool operator()(const Ready& ready, Duration timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (d_ && std::chrono::steady_clock::now() < deadline && running_()) {
            if (!w_) w_ = find_window(d_, "ov_client");
            if (w_) {
                last_ = screenshot(d_, *w_);
                if (last_ && last_->width == width_ && last_->height == height_ && ready(*last_)) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    Display* d_;
    std::function<bool()> running_;
    std::optional<Window>& w_;
    std::optional<Screenshot>& last_;
    Duration timeout_;
    int width_ = 1280, height_ = 720;
};

// Polls `done` until it holds or `timeout` passes; whether it holds at the end.
template <class Done>
bool wait_until(Done done, std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !done())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// The login port of demo servers started with "--login-port 0", from the first line they print
// ("login 127.0.0.1:PORT  world ..."); none if they end or time out first. The system picks the
// port as they bind it: a port found free and handed to them could be bound by another test's
// servers in between, and each client would then log in to the other's world.
inline std::optional<std::uint16_t> demo_login_port(test::Process& servers,
                                                    std::chrono::steady_clock::duration timeout = kStartTimeout) {
    constexpr std::string_view kLead = "login 127.0.0.1:";
    std::optional<std::uint16_t> port;
    wait_until(
        [&] {
            const std::string out = servers.stdout_text();
            if (out.starts_with(kLead) && out.find('\n') != std::string::npos) {
                unsigned value = 0;
                const char* first = out.data() + kLead.size();
                const auto [end, error] = std::from_chars(first, out.data() + out.size(), value);
                if (error == std::errc{} && end != first && value > 0 && value <= 65535)
                    port = static_cast<std::uint16_t>(value);
                return true;
            }
            return !servers.running();
        },
        timeout);
    return port;
}

// How many times a text holds another.
inline std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    if (what.empty()) return n;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Clicks at (x, y) of the window until a picture passes `shown`. The client (started with
// `window_test_env`) says of each interface click whether the frame it came to took it: a click
// no widget took (one that came while a window was still settling at a low frame rate) is pressed
// again, up to five times; a taken one never is, however long what it does takes to show, since a
// second press would act on what the first changed: the corpse's next item, a quantity one
// higher, the sale of another row. A click in the world (which no widget takes) is pressed again
// only when what it does has not shown within 15 s.
inline bool press_until(Display* d, Window w, test::Process& client, const Pictures& pictures, int x, int y,
                        const Pictures::Ready& shown, unsigned button = Button1) {
    const std::string_view kind = button == Button3 ? "interface right click at (" : "interface click at (";
    for (int tries = 0; tries < 5; ++tries) {
        const std::size_t before = occurrences(client.stderr_text(), kind);
        press(d, w, x, y, button);
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && client.running() &&
               occurrences(client.stderr_text(), kind) <= before)
            std::this_thread::sleep_for(50ms);
        const std::string log = client.stderr_text();
        if (occurrences(log, kind) <= before) return false;
        const std::size_t end = std::min(log.find('\n', log.rfind(kind)), log.size());
        const bool taken = log.compare(end - 7, 7, ": taken") == 0;
        if (taken) return pictures(shown);
        if (pictures(shown, 15s)) return true;
    }
    return false;
}

// Keeps the last picture under the build tree's artefacts (a test's `keep`).
struct Keep {
    const std::optional<Screenshot>& last;
    void operator()(const std::string& name) const {
        if (last) {
            EXPECT_TRUE(last->write_png(binary_dir() / "artefacts" / name));
        }
    }
};

// Whether the client's log holds a text (a test's `log_has`).
struct LogHas {
    const test::Process& client;
    bool operator()(std::string_view text) const { return client.stderr_text().find(text) != std::string::npos; }
};

// The demo servers and the client logged into the demo world at 1280 x 720, with the display
// open. `start` returns false (with the reason in a test failure) when any part did not start.
class DemoSession {
public:
    ~DemoSession() {
        if (display) XCloseDisplay(display);
    }

    // `env` adds to the client's environment (e.g. "FAKE_WINDOW=4", an OV_LOG filter), replacing
    // this session's own entry of a name (e.g. "DISPLAY" of an X server nested in `x`); the names
    // in `unset` are taken out of it, this session's own too (e.g. "FAKE_WINDOW", for a run at the
    // window's own size whatever the calling shell sets, or "AUTO_LOGIN" for a login typed in).
    bool start(const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {}) {
        if (!install.ok) return fail("the demo content was not generated");
        servers.emplace(binary_dir() / "tools" / "scripted_servers" / "scripted_servers",
                        std::vector<std::string>{"--scenario", install.scenario(), "--login-port", "0"});
        if (!servers->started()) return fail("the demo servers did not start");
        port = demo_login_port(*servers);
        if (!port) return fail("the demo servers did not say their login port:\n" + servers->stderr_text());
        if (!x.ok()) return fail("no X server");
        env_ = {"DISPLAY=" + x.display(), "NO_UPDATE=1",
                "AUTO_LOGIN=1",           "OV_USER=demo",
                "OV_PASS=demo",           "LOGIN_ADDR=127.0.0.1:" + std::to_string(*port),
                without_leak_check(),     fatal_undefined_behaviour()};
        auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::erase_if(env_, [&](const std::string& own) {
            const std::string name = name_of(own);
            return std::ranges::find(unset, name) != unset.end() ||
                   std::ranges::any_of(env, [&](const std::string& e) { return name_of(e) == name; });
        });
        env_.insert(env_.end(), env.begin(), env.end());
        env_ = window_test_env(std::move(env_));
        unset_ = {"WAYLAND_DISPLAY", "OV_CHAR", "SERVER_MATCH", "WORLD_ADDR", "ZONE_HOST"};
        unset_.insert(unset_.end(), unset.begin(), unset.end());
        if (!relaunch()) return false;
        display = XOpenDisplay(x.display().c_str());
        if (!display) return fail("cannot open the display");
        return true;
    }

    // Starts the client (again, once `close` has ended it) with the same environment, on the
    // same servers and display, with its files from the run before; its window is found anew.
    bool relaunch() {
        window.reset();
        client.emplace(install.client(), std::vector<std::string>{}, env_, unset_);
        if (!client->started()) return fail("the client did not start");
        return true;
    }

    // Takes pictures of the client's window until one of `picture_size` (1280 x 720 unless the
    // test changes it) satisfies `ready` (kept in `last`), the client ends or the time-out passes.
    bool wait_for(const Pictures::Ready& ready, Pictures::Duration timeout = kStartTimeout) {
        return Pictures(display, client, window, last).of_size(picture_size.first, picture_size.second)(ready, timeout);
    }

    // Waits until the client's log holds `text`.
    bool wait_for_log(std::string_view text, std::chrono::steady_clock::duration timeout = kStartTimeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && client->running() && !log_has(text))
            std::this_thread::sleep_for(50ms);
        return log_has(text);
    }

    // Waits until the client's window is there (whatever it shows).
    bool wait_for_window(std::chrono::steady_clock::duration timeout = kStartTimeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && !(window = find_window(display, "ov_client")))
            std::this_thread::sleep_for(100ms);
        return window.has_value();
    }

    bool log_has(std::string_view text) const { return LogHas{*client}(text); }
    std::string client_log() const { return client->stderr_text(); }

    // Waits until the servers' request log (their standard output) holds `bytes`, a request as
    // they print it ("0x420f (12 B) 16 00 ..."), while they run.
    bool servers_got(std::string_view bytes, std::chrono::steady_clock::duration timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && servers->running()) {
            if (servers_stdout().find(bytes) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // How many times the servers' request log holds `text` ("zone  <- 0x1004 (154 B)").
    std::size_t servers_count(std::string_view text) const { return occurrences(servers_stdout(), text); }
    // How many times the client's log holds `text`.
    std::size_t log_count(std::string_view text) const { return occurrences(client_log(), text); }
    std::string servers_stdout() const { return servers->stdout_text(); }
    // The servers' faults: each request whose bytes are not what the client should send is
    // reported there as "WRONG BYTES".
    std::string servers_stderr() const { return servers->stderr_text(); }
    bool servers_saw_no_wrong_bytes() const { return servers_stderr().find("WRONG BYTES") == std::string::npos; }

    // The last picture, kept under the build tree's artefacts.
    void keep(const char* name) const { Keep{last}(name); }

    void click(int px, int py, unsigned button = Button1) { press(display, *window, px, py, button); }
    void key(KeySym sym) { tap(display, *window, sym); }
    void keys(std::string_view text) { type(display, *window, text); }
    void chord(KeySym modifier, KeySym sym) { x::chord(display, *window, modifier, sym); }
    // A key held down (true) or let go (false).
    void hold(KeySym sym, bool down) { key_event(display, *window, sym, down); }
    // The pointer moves to (px, py) of the window, no button pressed (a tooltip's hover).
    void move_pointer(int px, int py) {
        XWarpPointer(display, 0, *window, 0, 0, 0, 0, px, py);
        XFlush(display);
    }
    // `press_until` on the client's window (pictures of `picture_size`).
    bool press_until(int px, int py, const Pictures::Ready& shown, unsigned button = Button1) {
        return x::press_until(display, *window, *client,
                              Pictures(display, client, window, last).of_size(picture_size.first, picture_size.second),
                              px, py, shown, button);
    }
    // Gives the window the keyboard; false when the client does not take it in time.
    bool focus_window() { return focus_and_wait(display, *window, *client); }

    // Closes the window; the client's exit status.
    std::optional<int> close(std::chrono::milliseconds timeout = kExitTimeout) {
        close_window(display, *window);
        return client->wait(timeout);
    }

    DemoInstall install;
    std::optional<std::uint16_t> port;
    std::optional<test::Process> servers;
    test::Xvfb x;
    std::optional<test::Process> client;
    Display* display = nullptr;
    std::optional<Window> window;
    std::optional<Screenshot> last;
    std::pair<int, int> picture_size{1280, 720};

private:
    std::vector<std::string> env_, unset_;  // the client's environment: added, taken out

    static bool fail(const std::string& why) {
        ADD_FAILURE() << why;
        return false;
    }
};

}  // namespace ov::test::x
