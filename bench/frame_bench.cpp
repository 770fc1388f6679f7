// Start-up and frame costs of the client on its demo content, under a private X server, each
// against its floor in turns in one run (the ratio holds for one machine load):
//  - StartAgainstBareDevice: from spawning ov_client to its front door's colour showing in the
//    window (wall clock: process start, zone load, GPU device and surface, renderers with the
//    four start-up crowd races, the first frame), against this program started with
//    --bare-first-frame: a window, a GPU device and surface, and one presented frame cleared to
//    the same colour;
//  - LoginFrameAgainstClearOnly: one frame of the login screen (the whole frame: scene, composite
//    and interface) against a frame that only clears the picture, both presented without waiting
//    for vertical sync.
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

// The start-up crowd's looks, "hum", "dwm", "ske" and "daf": the demo's three character models
// under those codes (the demo has no models of the other three).
constexpr std::pair<const char*, const char*> kCrowdLooks[] = {
    {"hum", "hum"}, {"dwm", "elf"}, {"ske", "orc"}, {"daf", "hum"}};

struct Env {
    ov::test::Xvfb x;
    ov::test::TempDir assets{"bench_assets"};
    bool ok = false;
    Env() {
        ov::test::Process gen(build_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
        ok = x.ok() && gen.wait(60s) == 0;
        std::error_code ec;
        fs::create_directories(crowd_dir(), ec);
        for (const auto& [code, demo] : kCrowdLooks) {
            const fs::path from = assets.path() / "chars" / demo;
            fs::copy_file(fs::path(from) += ".gltf", crowd_dir() / (std::string(code) + ".gltf"), ec);
            ok = ok && !ec;
            fs::copy_file(fs::path(from) += ".bin", crowd_dir() / (std::string(demo) + ".bin"),
                          fs::copy_options::skip_existing, ec);
            ok = ok && !ec;
        }
        setenv("DISPLAY", x.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    std::string zone() const { return (assets.path() / "zones" / "dunmere2" / "dunmere2.gltf").string(); }
    fs::path crowd_dir() const { return assets.path() / "crowd_chars"; }
};

Env& env() {
    static Env e;
    return e;
}

std::optional<Window> window_of_class(Display* d, const std::string& name) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(d, children[i], &hint)) {
            if (hint.res_class && std::string(hint.res_class) == name) found = children[i];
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

// The front door's clear colour as it shows through the default grading: (4, 4, 6) sRGB bytes.
constexpr WGPUColor kFrontDoorShown{4.0 / 255 / 12.92, 4.0 / 255 / 12.92, 6.0 / 255 / 12.92, 1.0};

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct FirstFrame {
    double seconds = 0;
    std::string log;  ///< what the program wrote on stderr until then
};

/// The time from spawning `program` (with `env` added) to its window, of class `window_class`,
/// showing the front door's colour; none when it never does within a minute.
std::optional<FirstFrame> start_to_first_frame(Display* d, const fs::path& program,
                                               const std::vector<std::string>& args,
                                               const std::vector<std::string>& env, const std::string& window_class) {
    const auto start = std::chrono::steady_clock::now();
    ov::test::Process p(program, args, env);
    while (p.running() && std::chrono::steady_clock::now() - start < 60s) {
        const auto w = window_of_class(d, window_class);
        if (w && shows_clear_colour(d, *w))
            return FirstFrame{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                              p.stderr_text()};
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

bool crowd_loaded(const std::string& log) {
    return std::all_of(std::begin(kCrowdLooks), std::end(kCrowdLooks), [&](const auto& look) {
        return log.find("crowd race '" + std::string(look.first) + "' loaded") != std::string::npos;
    });
}

void BM_StartAgainstBareDevice(benchmark::State& state) {
    Env& e = env();
    if (!e.ok) return state.SkipWithError("no X server or demo content");
    Display* d = XOpenDisplay(e.x.display().c_str());
    if (!d) return state.SkipWithError("no display");
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string self_class = self.filename().string();
    std::vector<double> client, bare;
    const std::vector<std::string> client_env{"NO_UPDATE=1", "CHARS_DIR=" + e.crowd_dir().string()};
    for (auto _ : state) {
        const auto c = start_to_first_frame(d, build_dir() / "ov_client", {e.zone()}, client_env, "ov_client");
        const auto b = start_to_first_frame(d, self, {"--bare-first-frame"}, {}, self_class);
        if (!c || !b) {
            XCloseDisplay(d);
            return state.SkipWithError("no first frame");
        }
        // The crowd's races are built before the first frame: all four must have loaded.
        if (!crowd_loaded(c->log)) {
            XCloseDisplay(d);
            return state.SkipWithError("the four start-up crowd races did not load");
        }
        client.push_back(c->seconds * 1e3);
        bare.push_back(b->seconds * 1e3);
        state.SetIterationTime(c->seconds);
    }
    XCloseDisplay(d);
    state.counters["client_ms"] = median(client);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(client) / median(bare);
}
BENCHMARK(BM_StartAgainstBareDevice)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

/// The floor of the start-up: a window, a device and surface, one presented frame of the front
/// door's colour; then the window stays until the benchmark ends the process.
int bare_first_frame() {
    auto loop = ov::platform::EventLoop::create();
    if (!loop) return 1;
    auto window = (*loop)->create_window({"bench", 1280, 720, 800, 480});
    if (!window) return 1;
    auto xlib = (*window)->xlib();
    if (!xlib) return 1;
    auto gpu = ov::gpu::Context::for_window(*xlib, {1280, 720, true, 1});
    if (!gpu) return 1;
    auto image = gpu->acquire();
    if (image.error) return 1;
    auto encoder = ov::gpu::create_encoder(gpu->device(), "clear only");
    const auto color = ov::gpu::color_attachment(image.view.get(), kFrontDoorShown);
    auto pass = ov::gpu::begin_render_pass(encoder.get(), "clear only", {&color, 1});
    wgpuRenderPassEncoderEnd(pass.get());
    ov::gpu::submit(gpu->queue(), encoder);
    gpu->present();
    std::this_thread::sleep_for(60s);
    return 0;
}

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
        const auto color = ov::gpu::color_attachment(image.view.get(), kFrontDoorShown);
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
    const double login_us = median(login), clear_us = median(clear);
    state.counters["login_us"] = login_us;
    state.counters["clear_only_us"] = clear_us;
    state.counters["ratio"] = login_us / clear_us;
}
BENCHMARK(BM_LoginFrameAgainstClearOnly)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-first-frame") return bare_first_frame();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
