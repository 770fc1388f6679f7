// The night sky's starfield: 10,000 twinkling point stars and 200 sprite stars cut from a
// 128x128 star atlas, generated once from a seed as directions around the viewer. The sky
// creates the renderer when it loads, updates it every frame with its camera, its colour map of
// the moment (whose alpha says where stars may show), the time and a visibility factor, and draws
// it inside its own pass between the dome and the horizon band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "world/sky.hpp"

struct WGPUQueueImpl;
struct WGPURenderPassEncoderImpl;

namespace ov::gpu {
struct Context;
}

namespace ov::stars {

inline constexpr std::size_t kPointStars = 10'000;
inline constexpr std::size_t kSpriteStars = 200;
inline constexpr std::size_t kSpriteIndices = kSpriteStars * 6;
/// The seed the sky generates its starfield with.
inline constexpr std::uint32_t kSkySeed = 1;

/// The generator: s = s x 214013 + 2531011 (mod 2^32); each draw gives (s >> 16) & 0x7FFF.
struct Random {
    std::uint32_t state = 0;

    std::uint32_t next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFFu;
    }
};

struct PointStar {
    std::uint32_t cell = 0;               ///< colour-map texel whose alpha gates the star
    std::array<float, 3> direction{};     ///< unit direction around the viewer
    std::array<std::uint8_t, 3> color{};  ///< red, green, blue, 200..255
    std::uint8_t magnitude = 0;           ///< 0..127
};

struct SpriteStar {
    std::array<std::array<float, 2>, 4> uv{};       ///< one of 4x4 atlas cells
    std::array<std::array<float, 3>, 4> corners{};  ///< a quad two units wide, 150..170 away
    std::uint32_t cell = 0;
};

struct Starfield {
    std::vector<PointStar> points;    ///< 10,000
    std::vector<SpriteStar> sprites;  ///< 200, drawn after the points from the same generator

    static Starfield generate(std::uint32_t seed);
};

/// 36 bytes on the GPU: position, colour, texture coordinate.
struct Vertex {
    std::array<float, 3> position{};
    std::array<float, 4> color{};
    std::array<float, 2> uv{};
};
static_assert(sizeof(Vertex) == 36, "stars::Vertex is uploaded as 36-byte records");

namespace point_color {
/// The twinkle brightness of phase k: floor(clamp(sin(k pi / 60) x 240 + 15, 0, 255)).
const std::array<std::uint8_t, 60>& twinkle();
}  // namespace point_color

/// The frame's vertices: point star i twinkles with phase (time / 100 + i) mod 60; a star
/// shows where the map's alpha at its cell allows (a cell past the map's end hides it); the
/// visibility scales the colour, not the alpha. Reuses the vectors' storage.
void build_vertices(const Starfield& field, const sky::ColorMap& map, std::uint32_t time_ms, float visibility,
                    std::vector<Vertex>& points, std::vector<Vertex>& sprites);

/// Index list of the sprites: 4i, 4i + 1, 4i + 2, 4i + 1, 4i + 2, 4i + 3 for each sprite i.
std::vector<std::uint16_t> sprite_indices();

struct StarGpu;

class StarRenderer {
public:
    /// The starfield of `seed` and its GPU objects; `atlas` holds width x height RGBA pixels.
    static Result<StarRenderer> create(const gpu::Context& gpu, std::span<const std::uint8_t> atlas,
                                       std::uint32_t width, std::uint32_t height, std::uint32_t seed);

    StarRenderer(StarRenderer&&) noexcept;
    StarRenderer& operator=(StarRenderer&&) noexcept;
    ~StarRenderer();

    /// Writes the camera and both vertex buffers for this frame.
    void update(WGPUQueueImpl* queue, const glm::mat4& camera, const sky::ColorMap& map, std::uint32_t time_ms,
                float visibility);
    /// Points, then sprites, into the sky's pass.
    void draw(WGPURenderPassEncoderImpl* pass) const;

    const Starfield& field() const { return field_; }

private:
    StarRenderer() = default;

    Starfield field_;
    std::vector<Vertex> point_vertices_;
    std::vector<Vertex> sprite_vertices_;
    std::unique_ptr<StarGpu> gpu_;
};

}  // namespace ov::stars
