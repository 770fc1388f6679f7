// The real client's window under a private X server: finding it, reading its picture and closing
// it (the keys and pointer events sent to it are in demo_client.hpp). Xlib defines macros (Bool,
// None, Status) that break GoogleTest, so this header includes gtest first and must be included
// before anything else that does.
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
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ov::test::x {

namespace fs = std::filesystem;

// The windows directly inside `w`, bottom first.
inline std::vector<Window> children_of(Display* d, Window w) {
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(d, w, &root_ret, &parent, &children, &n)) return out;
    out.assign(children, children + n);
    if (children) XFree(children);
    return out;
}

// Whether a window's class name is `class_name`.
inline bool has_class(Display* d, Window w, const std::string& class_name) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    const bool same = hint.res_class && class_name == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
}

// A top-level window, by its class name: a child of the root window, or, under a window manager
// that frames its windows, a child of its frame there.
inline std::optional<Window> find_window(Display* d, const std::string& class_name) {
    const std::vector<Window> top = children_of(d, DefaultRootWindow(d));
    for (Window w : top)
        if (has_class(d, w, class_name)) return w;
    for (Window frame : top)
        for (Window w : children_of(d, frame))
            if (has_class(d, w, class_name)) return w;
    return std::nullopt;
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

// While a window manager or the client resizes a window, a picture asked for at the size the
// window had a moment before is refused (BadMatch): Xlib's own handler of such errors would end
// the test program, leaving its servers and client running. While one of these lives, the refused
// read gives nothing and the test takes the next picture.
class TolerateXErrors {
public:
    TolerateXErrors() : previous_(XSetErrorHandler(&ignore)) {}
    ~TolerateXErrors() { XSetErrorHandler(previous_); }
    TolerateXErrors(const TolerateXErrors&) = delete;
    TolerateXErrors& operator=(const TolerateXErrors&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

inline std::optional<Screenshot> screenshot(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return std::nullopt;
    XImage* img = nullptr;
    {
        const TolerateXErrors tolerate;
        img =
            XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    }
    if (!img) return std::nullopt;
    Screenshot shot{a.width, a.height, {}};
    shot.rgb.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 3);
    // The usual 24-bit picture, 4 bytes a pixel with blue first, is read straight from the image;
    // anything else through the library pixel by pixel. The quick read keeps a test on a busy
    // machine from missing a picture that shows for a few frames only.
    const bool bgrx = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                      img->green_mask == 0xff00 && img->blue_mask == 0xff;
    std::uint8_t* out = shot.rgb.data();
    for (int y = 0; y < a.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(img->data) + std::ptrdiff_t{y} * img->bytes_per_line;
        for (int x = 0; x < a.width; ++x, out += 3) {
            if (bgrx) {
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
            } else {
                const unsigned long p = XGetPixel(img, x, y);
                out[0] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
                out[1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
                out[2] = static_cast<std::uint8_t>(p & 0xFF);
            }
        }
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

}  // namespace ov::test::x
