/*
 * Builds the sky's colours and geometry for each frame. Tracks of timed colour maps are sampled by
 * day fraction, and the clear and storm samples are cross-faded by `Weather`. `SkyState::advance`
 * finds the zone's sky, stores the mixed map as `last_map` and reads the ambient and fog texels
 * from it. The dome and horizon meshes store a texel index per vertex, and `color_vertices` turns
 * each index into a colour from the current map. `set_zone` clears the weather target, so the
 * first `advance` in a new zone starts without a cross-fade.
 */
#include "world/sky.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/ascii.hpp"
#include "common/convert.hpp"

namespace ov::sky {
namespace {

// Day fractions between which the fog takes the day texel: 5:55 up to 18:20.
constexpr float kDayStart = 0.24652778f;
constexpr float kDayEnd = 0.7638889f;

// One step of the meshes' azimuth: 2 pi / 31, in f32.
constexpr float kAzimuthStep = 0.2026834f;

struct Trig {
    float sin, cos;
};

// Sine and cosine of azimuth step k, the angle rounded to f32 first, the functions in double.
Trig azimuth(int k) {
    const float phi = static_cast<float>(k) * kAzimuthStep;
    return {static_cast<float>(std::sin(static_cast<double>(phi))),
            static_cast<float>(std::cos(static_cast<double>(phi)))};
}

}  // namespace

// ---- Colour maps and tracks -----------------------------------------------------------------

Result<ColorMap> ColorMap::from_rgba(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kMapTexels * 4) return fail("sky colour map must be 32x32 RGBA");
    ColorMap map;
    map.texels.resize(kMapTexels);
    for (std::size_t i = 0; i < kMapTexels; ++i)
        map.texels[i] = {bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]};
    return map;
}

ColorMap ColorMap::blend(const ColorMap& a, const ColorMap& b, std::uint8_t weight) {
    ColorMap out;
    const std::size_t n = std::min(a.texels.size(), b.texels.size());
    out.texels.resize(n);
    // `w` and `keep` add up to 255 but the shift divides by 256. For example, weight 128 with a =
    // 0 and b = 200 gives (0 x 127 + 200 x 128) >> 8 = 100.
    const unsigned w = weight, keep = 255u - weight;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            out.texels[i][c] = static_cast<std::uint8_t>((a.texels[i][c] * keep + b.texels[i][c] * w) >> 8);
    return out;
}

std::optional<Rgb> ColorMap::rgb(std::size_t index) const {
    if (index >= texels.size()) return std::nullopt;
    const Texel& t = texels[index];
    return Rgb{t[0], t[1], t[2]};
}

// `fmod` keeps the sign of `f`, so -0.25 gives -0.25 and then 0.75 after the correction; 1.0 and
// 2.0 both give 0.
float reduced_day(float f) {
    if (!std::isfinite(f)) return 0.5f;
    float x = std::fmod(f, 1.0f);
    if (x < 0.0f) x += 1.0f;
    return x;
}

ColorMap Track::sample(float day_fraction) const {
    if (keys.empty()) return {};
    // A fraction of 0.5 gives c = 32768. Key times use the same scale.
    const std::uint32_t c = saturate_cast<std::uint32_t>(reduced_day(day_fraction) * 65536.0f);
    std::size_t active = keys.size() - 1;
    // Keys are sorted, so this finds the last key that began strictly before c. If there is none
    // (for example c = 0 with a key at 0), the last key of the track is used.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].time < c) active = i;
    const Key& key = keys[active];
    // Wraps for the last key taken before the first one: then no transition applies.
    const std::uint32_t d = c - key.time;
    // A transition of 0 always returns here, so the division below never divides by zero.
    if (d >= key.transition) return key.color_map;
    // Here d < transition, so the weight stays below 255. For example, d = 500 with transition
    // 1000 gives 127.
    const auto weight = static_cast<std::uint8_t>(std::uint64_t(d) * 255u / key.transition);
    const Key& previous = keys[active == 0 ? keys.size() - 1 : active - 1];
    // Weight 0 returns the previous map directly, because `blend` with weight 0 would still scale
    // each channel by 255/256 (255 would become 254).
    if (weight == 0) return previous.color_map;
    return ColorMap::blend(previous.color_map, key.color_map, weight);
}

Result<std::string> identifier(std::string_view text) {
    const bool ok = !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
               ch == '_';
    });
    if (!ok) return fail("invalid sky identifier");
    return std::string(text);
}

const ZoneSky* Catalog::find(std::string_view zone) const {
    // Catalogue keys are stored in lower case, so the lookup lowercases the name to match.
    const auto it = zones.find(ascii::to_lower(zone));
    return it == zones.end() ? nullptr : &it->second;
}

float zone_day_fraction(std::string_view zone, std::uint8_t sky_type, float minutes) {
    // Zones whose sky stands still: two at dawn, one at dusk, one late in the morning.
    if (zone == "gloamhall" || zone == "grudgerealm") return 0.25f;
    if (zone == "cloudreach") return 0.75f;
    if (zone == "bonewarren") return 10.0f / 24.0f;
    if (sky_type != 1 && sky_type != 2 && sky_type != 5) return 0.0f;
    if (!std::isfinite(minutes)) return 0.5f;
    // The clock is shifted by an hour. Minute 0 gives 60/1440 ≈ 0.042, minute 1400 gives 20/1440,
    // and minute -90 gives 1410/1440.
    float m = std::fmod(minutes + 60.0f, 1440.0f);
    if (m < 0.0f) m += 1440.0f;
    return m / 1440.0f;
}

std::optional<std::size_t> fog_texel(float f) {
    // The negated test also rejects NaN. For example, 0.5 gives texel 31 and 0.8 gives texel 63.
    if (!(f >= 0.0f && f <= 1.0f)) return std::nullopt;
    return f >= kDayStart && f < kDayEnd ? kDayFogTexel : kNightFogTexel;
}

// ---- Meshes ---------------------------------------------------------------------------------

DomeMesh dome_mesh() {
    // Index layout: vertex 0 is the zenith, 1..32 are the cap ring, ring c occupies 33 + 32c .. 64
    // + 32c, and 961 is the nadir. That makes 962 vertices and 93 + 29 x 31 x 6 + 93 = 5580
    // indices.
    DomeMesh m;
    m.positions.reserve(962);
    m.texels.reserve(962);
    m.indices.reserve(5580);
    auto vertex = [&](float x, float y, float z, std::uint32_t texel) {
        m.positions.push_back({x, y, z});
        m.texels.push_back(texel);
    };
    auto triangle = [&](int a, int b, int c) {
        m.indices.insert(m.indices.end(),
                         {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)});
    };

    // Azimuth steps 31 and 0 give the same position, so each ring has 32 vertices but only 31
    // quads. The doubled seam vertex lets the two sides of the seam take different texels.
    vertex(0.0f, 0.0f, 1.0f, 0);
    // The cap ring 0.01 radian from the zenith: sin 0.01 across, cos 0.01 up.
    for (int k = 31; k >= 0; --k) {
        const Trig t = azimuth(k);
        // Steps k = 1 and k = 0 both take texel 0, so the cap uses texels 0..30.
        vertex(0.009999833f * t.sin, 0.009999833f * t.cos, 0.99995f, k == 0 ? 0u : static_cast<std::uint32_t>(k - 1));
    }
    for (int i = 1; i <= 31; ++i) triangle(0, i, i + 1);

    // 29 rings from 0.1 radian to just below the horizon's opposite side, (pi - 0.2) / 29 apart.
    for (int c = 0; c < 29; ++c) {
        const float theta = 0.1f + static_cast<float>(c) * 0.10143423f;
        const float st = std::sin(theta), ct = std::cos(theta);
        for (int j = 0; j < 32; ++j) {
            const Trig t = azimuth(31 - j);
            // Columns repeat after 29: the last three vertices of a ring take columns 0, 1, 2.
            vertex(st * t.sin, st * t.cos, ct, static_cast<std::uint32_t>(32 * (c + 1) + j % 29));
            const int n = 33 + 32 * c + j;
            if (j < 31) {
                // Vertices n and n + 1 lie on this ring, and n - 32 and n - 31 are the same
                // azimuths on the ring above. For c = 0, n - 32 = 1 + j is the cap ring vertex at
                // the same step.
                triangle(n, n + 1, n - 32);
                triangle(n + 1, n - 31, n - 32);
            }
        }
    }

    vertex(0.0f, 0.0f, -1.0f, 928);
    // The last ring is vertices 929..960, so this fans 31 triangles from the nadir (961).
    for (int r = 960; r >= 930; --r) triangle(961, r, r - 1);
    return m;
}

DomeMesh horizon_mesh(const Horizon& h, float camera_height) {
    // Comparisons clamp t into 0..1. For example, with the default heights 0 and 100, a camera at
    // 50 gives t = 0.5 and angles halfway between the minimum and maximum. Equal heights give an
    // infinite or NaN quotient, which also ends up at 0 or 1.
    float t = (camera_height - h.min_camera_z) / (h.max_camera_z - h.min_camera_z);
    t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;  // NaN too becomes 0
    const float angle = h.min_angle + (h.max_angle - h.min_angle) * t;
    const float top = angle + h.min_width + (h.max_width - h.min_width) * t;

    DomeMesh m;
    m.positions.reserve(65);
    m.texels.reserve(65);
    m.indices.reserve(279);
    auto ring = [&](float a, bool upper) {
        constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
        // -5 sin(a - pi/2) equals 5 cos a, and the height equals 5 sin a, so `a` is the elevation
        // on a sphere of radius 5. For example, a = 0 gives radius 5 at height 0.
        const float r = -5.0f * std::sin(a - kQuarter);
        const float height = 5.0f * std::cos(a - kQuarter);
        for (int u = 31; u >= 0; --u) {
            const Trig tr = azimuth(u);
            m.positions.push_back({r * tr.cos, r * tr.sin, height});
            // Both seam vertices of the upper ring (u = 31 and u = 0) take texel 960.
            m.texels.push_back(upper ? kHorizonAlphaTexels + static_cast<std::uint32_t>(u % 31)
                                     : static_cast<std::uint32_t>(kHorizonTexel));
        }
    };
    auto triangle = [&](int a, int b, int c) {
        m.indices.insert(m.indices.end(),
                         {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)});
    };

    m.positions.push_back({0.0f, 0.0f, -5.0f});
    m.texels.push_back(static_cast<std::uint32_t>(kHorizonTexel));
    // Vertex 0 is the point below, 1..32 is the lower ring at `angle` and 33..64 is the upper ring
    // at `top`: 65 vertices and 93 + 186 = 279 indices.
    ring(angle, false);
    for (int i = 1; i <= 31; ++i) triangle(0, i, i + 1);
    ring(top, true);
    for (int n = 33; n < 64; ++n) {
        // Each quad joins upper vertices n and n + 1 with lower vertices n - 32 and n - 31.
        triangle(n, n - 31, n + 1);
        triangle(n, n - 31, n - 32);
    }
    return m;
}

void color_vertices(const DomeMesh& mesh, const ColorMap& map, bool horizon_alpha, float brightness,
                    std::vector<Vertex>& out) {
    const std::size_t n = std::min(mesh.positions.size(), mesh.texels.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t k = mesh.texels[i];
        Vertex& v = out[i];
        v.position = mesh.positions[i];
        if (k >= map.texels.size()) {
            v.color = {0.0f, 0.0f, 0.0f, 0.0f};
            continue;
        }
        const Texel& t = map.texels[k];
        // The dome's texels stay below 960, so dome vertices keep alpha 1 even with
        // `horizon_alpha`. For example, texel (255, 128, 0) at brightness 0.5 gives about (0.5,
        // 0.25, 0).
        const float alpha = horizon_alpha && k >= kHorizonAlphaTexels ? static_cast<float>(t[3]) / 255.0f : 1.0f;
        v.color = {static_cast<float>(t[0]) * brightness / 255.0f, static_cast<float>(t[1]) * brightness / 255.0f,
                   static_cast<float>(t[2]) * brightness / 255.0f, alpha};
    }
}

// ---- Per-frame state ------------------------------------------------------------------------

ColorMap Weather::mix(const ZoneSky& zone, bool storm, float day_fraction, float frame_seconds) {
    // After `set_zone` the target is unset, so `from` equals `storm` and no fade runs. A change
    // during a fade restarts it from 0 seconds out of the previous target's track.
    if (!target || *target != storm) {
        // The first frame after a zone change starts no cross-fade.
        from = target ? *target : storm;
        target = storm;
        elapsed = 0.0f;
    }
    const float span = zone.transition_time;
    // Elapsed time is capped at the span. A span of 0 (or one already passed) returns `now`
    // without blending.
    elapsed = std::min(elapsed + std::max(frame_seconds, 0.0f), span);

    ColorMap now = (storm ? zone.storm_track : zone.clear_track).sample(day_fraction);
    if (storm == from || !(span > elapsed)) return now;
    const ColorMap before = (from ? zone.storm_track : zone.clear_track).sample(day_fraction);
    // For example, a 10 s span at 2.5 s gives 63.75, which is stored as weight 63.
    const float w = std::clamp(elapsed * 255.0f / span, 0.0f, 255.0f);
    const auto weight = saturate_cast<std::uint8_t>(w);
    if (weight == 0) return before;
    return ColorMap::blend(before, now, weight);
}

Matrices matrices(const glm::mat4& vp, const glm::vec3& eye, float day_fraction) {
    glm::mat4 at_eye = vp;
    // Column 3 becomes vp applied to the eye, which equals vp times a translation to the eye, so
    // the meshes stay centred on the camera.
    at_eye[3] = vp * glm::vec4(eye, 1.0f);

    const double theta = 2.0 * std::numbers::pi * static_cast<double>(reduced_day(day_fraction));
    const auto s = static_cast<float>(std::sin(theta));
    const auto c = static_cast<float>(std::cos(theta));
    // While the sine is negative (the second half of the day) the sign flips the images of x and
    // y. The zenith's image (0, -cos, -sin) changes smoothly through the day; for example, at
    // three quarters of a day it is +z.
    const float u = s < 0.0f ? -1.0f : 1.0f;
    // Turns once a day about world x; upright (zenith on +y) at half a day.
    const glm::mat4 rotation(glm::vec4(u, 0, 0, 0), glm::vec4(0, u * s, -u * c, 0), glm::vec4(0, -c, -s, 0),
                             glm::vec4(0, 0, 0, 1));
    // z up to y up.
    const glm::mat4 swap(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 0, 1));
    return {at_eye * rotation, at_eye * swap};
}

void SkyState::set_zone(std::string_view zone_name) {
    // The stored name is lowercased; `last_map` is left as it was.
    zone = ascii::to_lower(zone_name);
    weather.target.reset();
    active = false;
    ambient.reset();
    fog.reset();
}

const ZoneSky* SkyState::advance(bool storm, float day_fraction, float frame_seconds) {
    // These are cleared every frame, so a zone without a catalogue entry ends the frame with no
    // ambient or fog colour.
    active = false;
    ambient.reset();
    fog.reset();
    const ZoneSky* sky = catalog.find(zone);
    if (!sky) return nullptr;
    // While the sky is disabled the weather does not advance, and `last_map` keeps its old map,
    // which still supplies the ambient and fog colours.
    if (enabled) last_map = weather.mix(*sky, storm, day_fraction, frame_seconds);
    ambient = last_map.rgb(kAmbientTexel);
    if (const auto texel = fog_texel(day_fraction)) fog = last_map.rgb(*texel);
    return enabled ? sky : nullptr;
}

}  // namespace ov::sky
