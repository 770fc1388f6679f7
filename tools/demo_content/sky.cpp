// The demo sky (assets/sky): a manifest with one zone (the start-up zone) whose clear weather
// runs dawn, day, dusk and night colour maps and whose storm weather is one grey map, a fragment
// in "catalog.d" adding a second zone, the default day map, and a 128x128 star atlas of sixteen
// soft stars. Colour maps are 32x32 RGBA DDS files written from the format.
//
// Layout of a colour map as the sky reads it. The dome turns once a day, its cap following the
// sun (overhead at noon, on the horizon at 6:00 and 18:00, underfoot at midnight), so a row is an
// angle away from the sun: row 0 the sun's cap, rows 1..29 rings about 0.1 radian apart out to
// the point opposite it. Row 30 is the top edge of the horizon band (its alpha fades the band out
// upward). Column 31 holds the colours the environment reads: texel 31 the fog by day, 63 the fog
// by night, 95 the horizon band, 127 the ambient light. Alpha in rows 0..29 says where stars may
// show.
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dds_files.hpp"
#include "generator.hpp"

namespace ov::demo {
namespace {

using Rgb = std::array<float, 3>;

struct Look {
    Rgb sun, glow, side, away;        ///< rows 0, 3, 15 and 29: the sun, its glow, 90 degrees off, opposite
    Rgb fog_day, fog_night, horizon;  ///< texels 31, 63 and 95 (the band)
    Rgb ambient;                      ///< texel 127
    float stars_near, stars_far;      ///< star alpha at 90 degrees from the sun and opposite it
};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

std::vector<std::uint8_t> color_map(const Look& look) {
    constexpr int kSide = 32;
    std::vector<std::uint8_t> px(kSide * kSide * 4);
    auto put = [&](int row, int column, const Rgb& c, float alpha) {
        std::uint8_t* p = &px[(row * kSide + column) * 4];
        p[0] = byte(c[0]);
        p[1] = byte(c[1]);
        p[2] = byte(c[2]);
        p[3] = byte(alpha * 255.0f);
    };
    for (int row = 0; row < kSide; ++row) {
        Rgb c = look.horizon;
        float alpha = 1.0f;
        if (row < 3) {
            c = mix(look.sun, look.glow, static_cast<float>(row) / 3.0f);
            alpha = 0.0f;
        } else if (row < 15) {
            c = mix(look.glow, look.side, static_cast<float>(row - 3) / 12.0f);
            alpha = look.stars_near * static_cast<float>(row - 3) / 12.0f;
        } else if (row < 30) {
            const float t = static_cast<float>(row - 15) / 14.0f;
            c = mix(look.side, look.away, t);
            alpha = look.stars_near + (look.stars_far - look.stars_near) * t;
        } else if (row == 30) {
            alpha = 0.0f;  // the band's top edge: transparent, so the haze fades out upward
        }
        for (int column = 0; column < kSide; ++column) put(row, column, c, alpha);
    }
    put(0, 31, look.fog_day, 0.0f);
    put(1, 31, look.fog_night, 0.0f);
    put(2, 31, look.horizon, 0.0f);
    put(3, 31, look.ambient, 0.0f);
    return px;
}

// Sixteen soft round stars in a 4x4 grid of 32x32 cells, each a little different in size.
std::vector<std::uint8_t> star_atlas() {
    constexpr int kSide = 128, kCell = 32;
    std::vector<std::uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int cell = (y / kCell) * 4 + x / kCell;
            const float radius = 5.0f + static_cast<float>(cell % 5) * 2.0f;
            const float dx = static_cast<float>(x % kCell) - 15.5f, dy = static_cast<float>(y % kCell) - 15.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            const float glow = std::clamp(1.0f - d, 0.0f, 1.0f);
            std::uint8_t* p = &px[(y * kSide + x) * 4];
            p[0] = 255;
            p[1] = 250;
            p[2] = byte(230.0f + 25.0f * glow);
            p[3] = byte(255.0f * glow * glow);
        }
    return px;
}

struct MapFile {
    const char* id;  ///< the file identifier: "ColorMap-{id}.dds"
    Look look;
};

const MapFile kMaps[] = {
    {"DefaultDay",
     {{255, 250, 232},
      {170, 206, 246},
      {92, 146, 216},
      {62, 110, 196},
      {176, 200, 228},
      {24, 30, 52},
      {188, 212, 236},
      {150, 150, 158},
      0.0f,
      0.0f}},
    {"Dawn",
     {{255, 214, 150},
      {244, 160, 112},
      {124, 112, 164},
      {44, 54, 108},
      {222, 180, 156},
      {30, 30, 56},
      {232, 176, 146},
      {120, 110, 118},
      0.0f,
      0.5f}},
    {"Dusk",
     {{255, 178, 104},
      {232, 116, 82},
      {112, 82, 134},
      {32, 36, 84},
      {204, 136, 108},
      {28, 26, 50},
      {214, 134, 112},
      {110, 96, 104},
      0.0f,
      0.6f}},
    {"Night",
     {{24, 32, 66},
      {20, 28, 60},
      {12, 18, 42},
      {5, 8, 22},
      {40, 52, 80},
      {16, 22, 40},
      {24, 32, 58},
      {40, 44, 64},
      1.0f,
      1.0f}},
    {"Storm",
     {{150, 154, 160},
      {124, 130, 136},
      {96, 100, 108},
      {78, 82, 90},
      {122, 128, 136},
      {30, 32, 40},
      {130, 136, 142},
      {104, 106, 112},
      0.0f,
      0.0f}},
};

nlohmann::ordered_json zone_entry() {
    return {{"fields",
             {{"defaultweather", "clear"},
              {"minangle", "0"},
              {"maxangle", "0.05"},
              {"minwidth", "0.12"},
              {"maxwidth", "0.2"},
              {"mincameraz", "0"},
              {"maxcameraz", "200"}}}};
}

Result<void> write_sky(const Context& ctx) {
    const auto dir = ctx.assets / "sky";
    nlohmann::ordered_json deps = nlohmann::ordered_json::array();
    for (const MapFile& m : kMaps) {
        const std::string name = std::string("ColorMap-") + m.id + ".dds";
        deps.push_back({{"name", name}});
        if (auto w = write_file(dir / name, dds_rgba(32, 32, color_map(m.look))); !w) return w;
    }
    deps.push_back({{"name", "stars.dds"}});
    if (auto w = write_file(dir / "stars.dds", dds_rgba(128, 128, star_atlas())); !w) return w;

    // Every number of the catalogue is a string. Times are fractions of a day.
    nlohmann::ordered_json sections = {
        {"weatherpattern-clear", {{"colorset", "clear"}, {"stormweather", "storm"}, {"transitiontime", "10"}}},
        {"weatherpattern-storm", {{"colorset", "storm"}, {"stormweather", ""}, {"transitiontime", "10"}}},
        {"colorset-clear",
         {{"colormap0", "dawn"},
          {"time0", "0.21"},
          {"transition0", "0.04"},
          {"colormap1", "day"},
          {"time1", "0.3"},
          {"transition1", "0.05"},
          {"colormap2", "dusk"},
          {"time2", "0.73"},
          {"transition2", "0.04"},
          {"colormap3", "night"},
          {"time3", "0.81"},
          {"transition3", "0.05"}}},
        {"colorset-storm", {{"colormap0", "storm"}, {"time0", "0"}, {"transition0", "0"}}},
        {"colormap-dawn", {{"file", "Dawn"}}},
        {"colormap-day", {{"file", "DefaultDay"}}},
        {"colormap-dusk", {{"file", "Dusk"}}},
        {"colormap-night", {{"file", "Night"}}},
        {"colormap-storm", {{"file", "Storm"}}},
    };
    const nlohmann::ordered_json manifest = {
        {"dependencies", deps}, {"zones", {{"dunmere2", zone_entry()}}}, {"sections", sections}};
    if (auto w = write_file(dir / "manifest.json", manifest.dump(2)); !w) return w;
    const nlohmann::ordered_json fragment = {{"zones", {{"dunmere1", zone_entry()}}}};
    return write_file(dir / "catalog.d" / "demo.json", fragment.dump(2));
}

const Register register_sky("sky", write_sky);

}  // namespace
}  // namespace ov::demo
