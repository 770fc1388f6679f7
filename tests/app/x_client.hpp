// Driving the real client under a private X server: finding its window, reading its picture,
// sending it keys and closing it. Xlib defines macros (Bool, None, Status) that break
// GoogleTest, so this header includes gtest first and must be included before anything else
// that does.
#pragma once

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ov::test::x {

namespace fs = std::filesystem;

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

// The client's top-level window, by its class name.
inline std::optional<Window> find_window(Display* d, const std::string& class_name) {
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(d, children[i], &hint)) {
            if (hint.res_class && class_name == hint.res_class) found = children[i];
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

struct Rgb {
    int r, g, b;
};

// The window's picture as RGB bytes, row by row.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels of a rectangle redder than they are green by more than 20: the demo characters' skin,
    // which no interface colour is.
    int warm_pixels(int x0, int y0, int w, int h) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += at(x, y).r > at(x, y).g + 20;
        return n;
    }
    // Pixels of a rectangle whose red channel is far above the dark fills: the interface text is
    // cream, gold and muted.
    int text_pixels(int x0, int y0, int w, int h) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += at(x, y).r > 150;
        return n;
    }
    bool write_png(const fs::path& path) const {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
    }
};

inline std::optional<Screenshot> screenshot(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return std::nullopt;
    XImage* img =
        XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return std::nullopt;
    Screenshot shot{a.width, a.height, {}};
    shot.rgb.reserve(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 3);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            shot.rgb.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
            shot.rgb.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
            shot.rgb.push_back(static_cast<std::uint8_t>(p & 0xFF));
        }
    XDestroyImage(img);
    return shot;
}

inline void close_window(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// Gives the window the keyboard, as a click on it would under a window manager.
inline void focus(Display* d, Window w) {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XFlush(d);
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

// The world area (the lower half, where the floor lies) of an in-world picture: how many
// sampled pixels differ from the world's clear colour (the fog's, black before any zone fog
// arrives) and how far the sampled brightness spreads.
struct WorldArea {
    int drawn = 0, sampled = 0;
    int darkest = 255 * 3, brightest = 0;
};

inline WorldArea world_area(const Screenshot& s) {
    WorldArea a;
    for (int y = s.height / 2; y < s.height; y += 6)
        for (int x = 0; x < s.width; x += 6) {
            const Rgb p = s.at(x, y);
            const int sum = p.r + p.g + p.b;
            ++a.sampled;
            a.drawn += sum > 9;
            a.darkest = std::min(a.darkest, sum);
            a.brightest = std::max(a.brightest, sum);
        }
    return a;
}

// A left click at (x, y) of the window as the X server would deliver it: the pointer moves there,
// then the button goes down and up.
inline void click(Display* d, Window w, int x, int y) {
    XWarpPointer(d, 0, w, 0, 0, 0, 0, x, y);
    XEvent e{};
    e.xbutton.window = w;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    e.type = ButtonPress;
    XSendEvent(d, w, True, ButtonPressMask, &e);
    e.type = ButtonRelease;
    e.xbutton.state = Button1Mask;
    XSendEvent(d, w, True, ButtonReleaseMask, &e);
    XFlush(d);
}

// Types lower-case letters, digits, blanks and the unshifted punctuation of the keyboard, such as
// "/" and "," (their key symbols are their own codes).
inline void type(Display* d, Window w, std::string_view text) {
    for (char c : text) tap(d, w, static_cast<KeySym>(c));
}

}  // namespace ov::test::x
