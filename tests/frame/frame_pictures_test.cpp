// The frame's pictures stay what they were: the login screen and the demo courtyard with its
// crowd by day and by night, drawn offscreen through the frame's stages at 1280 x 720 (the demo
// scene of demo_scene.hpp), against the reference pictures in tests/frame/pictures. The work
// the frame skips or shares must not change them; float sums taken in another order may move a
// few isolated pixels by a level or two, no more. Each picture is kept as an artefact
// (artefacts/frame_<shot>.png) with a map of the differences when there are any.
//
// A change meant to change the picture renews the references: run this test with
// OV_WRITE_FRAME_PICTURES=1 and look at every picture it writes before committing them.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "demo_assets.hpp"
#include "demo_scene.hpp"
#include "support/build_dir.hpp"
#include "support/isolated.hpp"

namespace ov::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kW = 1280, kH = 720;

struct Named {
    const char* name;
    Shot shot;
};
constexpr Named kShots[] = {{"login", Shot::Login}, {"day", Shot::Day}, {"night", Shot::Night}};

// What may differ: a channel by at most `kSmall` levels anywhere, more only on a few isolated
// pixels (an occlusion sample that lands the other side of its depth test), never by more than
// `kLarge`.
constexpr int kSmall = 2;
constexpr double kMaxLargeShare = 0.0005;
constexpr int kLarge = 24;

bool write_png(const fs::path& path, const std::vector<std::uint8_t>& rgba) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.string().c_str(), kW, kH, 4, rgba.data(), kW * 4) != 0;
}

std::optional<std::vector<std::uint8_t>> read_png(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    std::vector<std::uint8_t> out;
    if (w == static_cast<int>(kW) && h == static_cast<int>(kH)) out.assign(data, data + std::size_t(kW) * kH * 4);
    stbi_image_free(data);
    if (out.empty()) return std::nullopt;
    return out;
}

struct Difference {
    int largest = 0;
    std::size_t above_small = 0;
    std::vector<std::uint8_t> map;  ///< white where a channel differs by more than kSmall
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    d.map.assign(a.size(), 0);
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
        d.largest = std::max(d.largest, worst);
        if (worst > kSmall) ++d.above_small;
        const std::uint8_t v = worst > kSmall ? 255 : static_cast<std::uint8_t>(worst * 60);
        d.map[i] = d.map[i + 1] = d.map[i + 2] = v;
        d.map[i + 3] = 255;
    }
    return d;
}

TEST(FramePictures, LoginDayAndNightStayAsTheReferencesShowThem) {
    const fs::path& assets = demo_assets();
    ASSERT_FALSE(assets.empty());
    const fs::path references = OV_FRAME_PICTURES;
    const fs::path artefacts = build_dir() / "artefacts";
    const bool renew = std::getenv("OV_WRITE_FRAME_PICTURES") != nullptr;
    const auto result = run_isolated([&]() -> std::string {
        auto scene = DemoScene::make(assets, kW, kH);
        if (!scene) return scene.error();
        std::string failures;
        for (const Named& s : kShots) {
            auto got = (*scene)->picture(s.shot, true);
            if (!got) return got.error();
            const std::string file = std::string(s.name) + ".png";
            if (!write_png(artefacts / ("frame_" + file), *got)) failures += file + ": artefact not written\n";
            if (renew) {
                if (!write_png(references / file, *got)) failures += file + ": reference not written\n";
                continue;
            }
            const auto want = read_png(references / file);
            if (!want) {
                failures += file + ": no reference picture of 1280 x 720\n";
                continue;
            }
            const Difference d = compare(*got, *want);
            if (d.largest > 0) write_png(artefacts / ("frame_" + std::string(s.name) + "_difference.png"), d.map);
            const double share = static_cast<double>(d.above_small) / (double(kW) * kH);
            if (share > kMaxLargeShare || d.largest > kLarge)
                failures += file + ": " + std::to_string(d.above_small) + " pixels differ by more than " +
                            std::to_string(kSmall) + " levels, the largest by " + std::to_string(d.largest) + "\n";
        }
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::test
