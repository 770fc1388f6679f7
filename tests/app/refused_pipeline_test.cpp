// A render pipeline that the GPU library refuses, in the real client in the demo world: the test
// mode OV_REFUSE_PIPELINE has the blob shadows' pipeline asked for with an entry point its shader
// lacks. The player must see the world and the HUD, drawn without the blob shadows, rather than
// the last picture before the refusal; the log names the pipeline once; and while the client
// draws on, over a minute and at least 64 frames (a sanitized client on busy cores draws few
// frames a second), its memory stays flat and its log quiet. Each frame the library refused used
// to keep over a megabyte, and to log two errors.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

// The frames the client has presented as far as its log says: the last of the lines it writes
// at each power of two ("gpu: 64 frames presented").
std::uint64_t frames_presented(const std::string& log) {
    constexpr std::string_view kTail = " frames presented";
    const auto end = log.rfind(kTail);
    if (end == std::string::npos) return 0;
    const auto start = log.rfind(' ', end - 1) + 1;
    std::uint64_t n = 0;
    std::from_chars(log.data() + start, log.data() + end, n);
    return n;
}

// A process's resident memory in bytes; 0 once it has gone.
std::size_t resident_bytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// The log's lines that hold `text`.
std::vector<std::string> lines_with(const std::string& log, std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

TEST(RefusedPipeline, TheWorldIsDrawnWithoutItsPassOnFlatMemoryAndAQuietLog) {
    DemoSession demo;
    // The sanitizer keeps up to 256 MB of freed memory aside, which would hide the growth looked
    // for here: the client's keeps 8 MB.
    ASSERT_TRUE(demo.start({"OV_REFUSE_PIPELINE=blob pipeline", "OV_LOG=info,ov_client::render=debug",
                            without_leak_check() + ":quarantine_size_mb=8"}));

    // The world with its HUD (the zone's label), as without the fault.
    auto world_shown = [](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return a.drawn * 10 > a.sampled * 9 && a.brightest - a.darkest > 30 && s.text_pixels(1050, 22, 100, 18) > 60;
    };
    const bool shown = demo.wait_for(world_shown);
    demo.keep("refused_pipeline.png");
    ASSERT_TRUE(shown) << demo.client_log();

    // A count of frames and the memory then, and again a minute and at least 64 frames later.
    const pid_t pid = demo.client->pid();
    auto wait_for_frames = [&](std::uint64_t at_least, std::chrono::steady_clock::time_point not_before) {
        const auto deadline = std::max(not_before, std::chrono::steady_clock::now()) + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && demo.client->running() &&
               (frames_presented(demo.client_log()) < at_least || std::chrono::steady_clock::now() < not_before))
            std::this_thread::sleep_for(50ms);
        return frames_presented(demo.client_log()) >= at_least && std::chrono::steady_clock::now() >= not_before;
    };
    ASSERT_TRUE(wait_for_frames(frames_presented(demo.client_log()) + 1, {})) << demo.client_log();
    const std::uint64_t first_frames = frames_presented(demo.client_log());
    const std::size_t first_bytes = resident_bytes(pid);
    const std::size_t first_log_size = demo.client_log().size();
    const auto first_time = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for_frames(first_frames + 64, first_time + 60s)) << demo.client_log();
    const std::uint64_t last_frames = frames_presented(demo.client_log());
    const std::size_t last_bytes = resident_bytes(pid);
    const std::string log = demo.client_log();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - first_time);
    const std::string figures = std::to_string(first_bytes >> 20) + " MB at frame " + std::to_string(first_frames) +
                                ", " + std::to_string(last_bytes >> 20) + " MB at frame " +
                                std::to_string(last_frames) + ", " + std::to_string(seconds.count()) + " s later";
    RecordProperty("memory", figures);
    EXPECT_LT(last_bytes, first_bytes + (32u << 20)) << figures;

    // One error of the client's in all (the sound library may have its own): the refusal, naming
    // the pipeline. The minute measured added only a few lines.
    const auto errors = lines_with(log, " error ov_client");
    ASSERT_EQ(errors.size(), 1u) << log;
    EXPECT_NE(errors[0].find("render pipeline \"blob pipeline\" refused, drawn without it"), std::string::npos)
        << errors[0];
    const std::string measured = log.substr(std::min(first_log_size, log.size()));
    EXPECT_LT(lines_with(measured, "").size(), 100u) << measured;

    const auto status = demo.close();
    EXPECT_EQ(status, 0) << "signal " << demo.client->signalled() << "\n" << demo.client_log();
    for (const char* report : {"runtime error:", "Sanitizer"})
        EXPECT_EQ(demo.client_log().find(report), std::string::npos) << demo.client_log();
}

}  // namespace
}  // namespace ov
