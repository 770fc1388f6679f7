// The sky without the GPU: the per-zone catalogue of colour tracks read from the sky directory,
// the 32x32 colour maps and their cross-fades, the day fraction of a zone, the dome and horizon
// meshes whose vertices index a colour map, and the per-frame state (zone, weather cross-fade,
// the colours handed to fog and lighting). The renderer (render/sky_renderer.hpp) owns one
// `SkyState` and turns its colour map of the moment into vertex colours.
//
// Coordinates of the meshes are z up; the sky's matrices turn them into the y-up world.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::sky {

using Texel = std::array<std::uint8_t, 4>;  ///< red, green, blue, alpha
using Rgb = std::array<std::uint8_t, 3>;

inline constexpr std::size_t kMapSide = 32;
inline constexpr std::size_t kMapTexels = kMapSide * kMapSide;
/// Texels of a colour map with a meaning of their own.
inline constexpr std::size_t kDayFogTexel = 31;
inline constexpr std::size_t kNightFogTexel = 63;
inline constexpr std::size_t kHorizonTexel = 95;
inline constexpr std::size_t kAmbientTexel = 127;
/// Upper-ring texels of the horizon band (row 30) carry the band's alpha.
inline constexpr std::uint32_t kHorizonAlphaTexels = 960;

/// The sky's colours for one moment: 32x32 texels, top row first (texel i is row i / 32,
/// column i mod 32). Loaded maps always hold 1024 texels; readers still check the index.
struct ColorMap {
    std::vector<Texel> texels;

    /// Exactly 4096 bytes, texel by texel; else "sky colour map must be 32x32 RGBA".
    static Result<ColorMap> from_rgba(std::span<const std::uint8_t> bytes);
    /// Per channel (a x (255 - weight) + b x weight) >> 8: divided by 256, so weight 255 on a
    /// channel of 255 gives 254. As many texels as the shorter input.
    static ColorMap blend(const ColorMap& a, const ColorMap& b, std::uint8_t weight);

    /// The texel's red, green and blue; nothing past the end of the map.
    std::optional<Rgb> rgb(std::size_t index) const;
    /// The texel's alpha; 0 past the end of the map.
    std::uint8_t alpha(std::size_t index) const { return index < texels.size() ? texels[index][3] : 0; }

    bool operator==(const ColorMap&) const = default;
};

/// Times are fractions of a day times 65536.
struct Key {
    ColorMap color_map;
    std::uint32_t time = 0;        ///< when the key begins
    std::uint32_t transition = 0;  ///< length of the cross-fade from the previous key

    bool operator==(const Key&) const = default;
};

/// 1 to 32 keys sorted by time, no two with the same time.
struct Track {
    std::vector<Key> keys;

    /// The map at a day fraction (reduced to 0..1; not finite: 0.5): the last key that began
    /// strictly before it (the last key of the track before the first one), cross-faded from
    /// the key before while within its transition. An empty track gives an empty map.
    ColorMap sample(float day_fraction) const;

    bool operator==(const Track&) const = default;
};

/// The horizon band's shape: angles and widths in radians, camera heights in world units.
struct Horizon {
    float min_angle = 0.0f;
    float max_angle = 0.0f;
    float min_width = 0.1f;
    float max_width = 0.1f;
    float min_camera_z = 0.0f;
    float max_camera_z = 100.0f;

    bool operator==(const Horizon&) const = default;
};

struct ZoneSky {
    Track clear_track;
    Track storm_track;  ///< a copy of the clear track when the weather pattern names no storm
    Horizon horizon;
    float transition_time = 0.0f;  ///< seconds a change of weather takes, 0..300

    bool operator==(const ZoneSky&) const = default;
};

/// Every zone's sky, by zone short name in ASCII lower case. Read once, read-only afterwards.
struct Catalog {
    std::map<std::string, ZoneSky> zones;

    /// Reads the manifest ("world-manifest.json", else "manifest.json"), the fragments of
    /// "catalog.d" and every colour map they name from `dir`. The first failure ends the load
    /// with its text; there is no partial catalogue.
    static Result<Catalog> load(const std::filesystem::path& dir);

    /// The zone's sky, looked up in ASCII lower case.
    const ZoneSky* find(std::string_view zone) const;
};

/// The text itself when it is non-empty and only A-Z, a-z, 0-9, '-' and '_'; else
/// "invalid sky identifier".
Result<std::string> identifier(std::string_view text);

/// A day fraction reduced to 0..1 (plus 1 when negative); 0.5 when it is not finite.
float reduced_day(float day_fraction);

/// The day fraction a zone's sky shows: fixed for a few zones, from the world clock's minute
/// for sky types 1, 2 and 5 (0.5 when the minute is not finite), 0 for every other type.
float zone_day_fraction(std::string_view zone, std::uint8_t sky_type, float minutes);

/// The fog texel of a day fraction within 0..1: 31 by day (5:55 to before 18:20), else 63;
/// nothing for a fraction outside 0..1 or not finite.
std::optional<std::size_t> fog_texel(float day_fraction);

// ---- Meshes ---------------------------------------------------------------------------------

/// A mesh whose vertices carry a colour-map index instead of a colour.
struct DomeMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::uint32_t> texels;   ///< one per position
    std::vector<std::uint16_t> indices;  ///< triangle list
};

/// The unit sphere around the camera: 962 vertices, 5580 indices, texels 0..956.
DomeMesh dome_mesh();
/// The horizon band for a camera height: 65 vertices, 279 indices, texels 95 and 960..990.
DomeMesh horizon_mesh(const Horizon& horizon, float camera_height);

/// 28 bytes on the GPU: position, then colour.
struct Vertex {
    std::array<float, 3> position{};
    std::array<float, 4> color{};
};
static_assert(sizeof(Vertex) == 28, "sky::Vertex is uploaded as 28-byte records");

/// The vertices of `mesh` coloured from `map`: each texel's colour times `brightness` / 255,
/// alpha 1 except upper horizon texels (960 and above) with `horizon_alpha`, which take the
/// texel's alpha. An index past the map gives transparent black. Reuses `out`'s storage.
void color_vertices(const DomeMesh& mesh, const ColorMap& map, bool horizon_alpha, float brightness,
                    std::vector<Vertex>& out);

// ---- Per-frame state ------------------------------------------------------------------------

/// The weather cross-fade: which track shows, and how far a change has come.
struct Weather {
    std::optional<bool> target;  ///< unset, clear (false) or storm (true)
    bool from = false;           ///< the weather a change comes from
    float elapsed = 0.0f;        ///< seconds into the current change

    /// The map of the moment for `zone` at a day fraction, advancing the change by the frame
    /// time (a negative time never moves it back).
    ColorMap mix(const ZoneSky& zone, bool storm, float day_fraction, float frame_seconds);
};

/// The dome's and the horizon's matrices for a view-projection, the eye and a day fraction.
struct Matrices {
    glm::mat4 dome{1.0f};     ///< view-projection at the eye, turned once a day about world x
    glm::mat4 horizon{1.0f};  ///< view-projection at the eye, z up turned to y up
};
Matrices matrices(const glm::mat4& view_projection, const glm::vec3& eye, float day_fraction);

/// The sky's state between frames, without GPU objects.
struct SkyState {
    Catalog catalog;
    std::string zone;            ///< current zone, ASCII lower case; empty at start
    ColorMap last_map;           ///< the map of the last update; the default day map at start
    std::optional<Rgb> ambient;  ///< this frame's ambient colour (texel 127)
    std::optional<Rgb> fog;      ///< this frame's fog colour (texel 31 or 63)
    Weather weather;
    bool enabled = false;  ///< whether the zone is to show a sky (the zone environment says)
    bool active = false;   ///< whether a sky was prepared this frame and is to be drawn

    /// A new zone: no weather, nothing active, no colours.
    void set_zone(std::string_view zone_name);
    /// One frame's colours: nothing (and no colours) for a zone without a catalogue entry; the
    /// last map's colours, but nothing to draw, while not enabled; else the weather's map
    /// becomes `last_map` and the zone's sky is returned for drawing. `active` is left to the
    /// caller, which sets it once the map is uploaded.
    const ZoneSky* advance(bool storm, float day_fraction, float frame_seconds);
};

}  // namespace ov::sky
