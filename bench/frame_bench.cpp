// Start-up and frame costs of the client on its demo content, under a private X server:
//  - ProcessStartToFirstFrame: from spawning ov_client to its clear colour showing in the window
//    (wall clock, including process start, zone load, GPU device and surface creation);
//  - LoginFrameAgainstClearOnly: one frame of the login screen (the whole frame: scene, composite
//    and interface) against a frame that only clears the picture, both presented without waiting
//    for vertical sync, in turns in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/state.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

// Last: Xlib defines macros (None, Status) that clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path build_dir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();  // <build>/bench/bench_frame_bench
}

struct Env {
    ov::test::Xvfb x;
    ov::test::TempDir assets{"bench_assets"};
    bool ok = false;
    Env() {
        ov::test::Process gen(build_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
        ok = x.ok() && gen.wait(60s) == 0;
        setenv("DISPLAY", x.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    std::string zone() const { return (assets.path() / "zones" / "dunmere2" / "dunmere2.gltf").string(); }
};

Env& env() {
    static Env e;
    return e;
}

std::optional<Window> client_window(Display* d) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(d, children[i], &hint)) {
            if (hint.res_class && std::string(hint.res_class) == "ov_client") found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

bool shows_clear_colour(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    // Beside the login panel, which covers the centre.
    XImage* img = XGetImage(d, w, 100, a.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    // The front door's clear colour, linear (0.006, 0.006, 0.008), through the default grading:
    // (4, 4, 6) in sRGB bytes.
    const unsigned long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r >= 3 && r <= 5 && g == r && b >= 5 && b <= 7;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    Env& e = env();
    if (!e.ok) return state.SkipWithError("no X server or demo content");
    Display* d = XOpenDisplay(e.x.display().c_str());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ov::test::Process client(build_dir() / "ov_client", {e.zone()}, {"NO_UPDATE=1"});
        bool seen = false;
        while (!seen && client.running() && std::chrono::steady_clock::now() - start < 60s) {
            auto w = client_window(d);
            seen = w && shows_clear_colour(d, *w);
            if (!seen) std::this_thread::sleep_for(1ms);
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (!seen) return state.SkipWithError("no frame");
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    XCloseDisplay(d);
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// The login screen's frame and its floor, a frame that only clears the picture, on one window
/// and one device, in turns: the ratio of the two holds for one run on one machine load.
void BM_LoginFrameAgainstClearOnly(benchmark::State& state) {
    Env& e = env();
    if (!e.ok) return state.SkipWithError("no X server or demo content");
    auto loop = ov::platform::EventLoop::create();
    if (!loop) return state.SkipWithError(loop.error().c_str());
    auto window = (*loop)->create_window({"bench", 1280, 720, 800, 480});
    if (!window) return state.SkipWithError(window.error().c_str());
    auto app = ov::app::State::create(*window, ov::app::State::Startup{e.zone(), std::nullopt, {}, std::nullopt});
    if (!app) return state.SkipWithError(app.error().c_str());
    const ov::gpu::Context& gpu = *(*app)->gpu;
    (*app)->gpu->set_vsync(false);
    auto clear_only = [&]() -> bool {
        auto image = gpu.acquire();
        if (image.error) return false;
        auto encoder = ov::gpu::create_encoder(gpu.device(), "clear only");
        const auto color = ov::gpu::color_attachment(image.view.get(), WGPUColor{0.006, 0.006, 0.008, 1.0});
        auto pass = ov::gpu::begin_render_pass(encoder.get(), "clear only", {&color, 1});
        wgpuRenderPassEncoderEnd(pass.get());
        ov::gpu::submit(gpu.queue(), encoder);
        gpu.present();
        return true;
    };
    using clock = std::chrono::steady_clock;
    // Each figure is the median of its frames, which a busy neighbour shifts least.
    std::vector<double> login, clear;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if ((*app)->render()) return state.SkipWithError("surface error");
        const auto t1 = clock::now();
        if (!clear_only()) return state.SkipWithError("surface error");
        const auto t2 = clock::now();
        login.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        clear.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double login_us = median(login), clear_us = median(clear);
    state.counters["login_us"] = login_us;
    state.counters["clear_only_us"] = clear_us;
    state.counters["ratio"] = login_us / clear_us;
}
BENCHMARK(BM_LoginFrameAgainstClearOnly)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
