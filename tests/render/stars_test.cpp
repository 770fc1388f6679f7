// The starfield without the GPU: the seeded generator, the twinkle table, the frame's vertex
// colours gated by the colour map's alpha, and the sprite index order.
#include "render/stars.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::stars {
namespace {

// Every texel is black with the given alpha; the star tests use it as the map whose alpha gates
// each star's cell.
sky::ColorMap alpha_map(std::uint8_t alpha) {
    sky::ColorMap m;
    m.texels.assign(sky::kMapTexels, sky::Texel{0, 0, 0, alpha});
    return m;
}

TEST(Starfield, SeedOneGeneratesTheSameStarsFromOneGenerator) {
    Random r{1};
    // Pins the generator: seed 1 yields 41 as its first output and leaves the state at 2,745,024.
    EXPECT_EQ(r.next(), 41u);
    EXPECT_EQ(r.state, 2'745'024u);

    const Starfield a = Starfield::generate(kSkySeed), b = Starfield::generate(kSkySeed);
    ASSERT_EQ(a.points.size(), kPointStars);
    ASSERT_EQ(a.sprites.size(), kSpriteStars);
    EXPECT_EQ(a.points[123].direction, b.points[123].direction);
    EXPECT_NE(Starfield::generate(2).points[0].direction, a.points[0].direction);

    // The sprites continue the points' generator: 10,000 x 4 draws come first.
    Random skip{1};
    // Skips the 40,000 draws the points consume; the next two draws, scaled by 32767 to 0..1, pick
    // the first sprite's cell as row floor(29 fa) and column floor(30 fb), each clamped to 31.
    for (int i = 0; i < 40'000; ++i) skip.next();
    const float fa = static_cast<float>(skip.next()) / 32767.0f, fb = static_cast<float>(skip.next()) / 32767.0f;
    const auto row = std::min(31u, static_cast<std::uint32_t>(std::floor(29.0f * fa)));
    const auto col = std::min(31u, static_cast<std::uint32_t>(std::floor(30.0f * fb)));
    EXPECT_EQ(a.sprites[0].cell, row * 32 + col);

    for (const PointStar& s : a.points) {
        // Point cells stay in rows 0..29 and columns 0..30 of the 32-wide map.
        ASSERT_LT(s.cell / 32, 30u);
        ASSERT_LT(s.cell % 32, 31u);
        ASSERT_LE(s.magnitude, 127);
        ASSERT_GE(s.color[0], 200);
        const float len = std::hypot(s.direction[0], s.direction[1], s.direction[2]);
        ASSERT_NEAR(len, 1.0f, 1e-5f);
    }
    for (const SpriteStar& s : a.sprites) {
        float cx = 0, cy = 0, cz = 0;
        for (const auto& c : s.corners) cx += c[0] / 4, cy += c[1] / 4, cz += c[2] / 4;
        const float d = std::hypot(cx, cy, cz);
        // Each sprite's corner centroid lies 150 to 170 units from the origin, with 0.1 of slack,
        // and its quad spans a quarter of the atlas width in u.
        ASSERT_GE(d, 149.9f);
        ASSERT_LE(d, 170.1f);
        ASSERT_FLOAT_EQ(s.uv[3][0] - s.uv[0][0], 0.25f);
    }
}

TEST(Starfield, TwinkleTable) {
    const auto& t = point_color::twinkle();
    EXPECT_EQ(t[0], 15);
    EXPECT_EQ(t[1], 27);
    EXPECT_EQ(t[15], 184);
    EXPECT_EQ(t[30], 255);
    EXPECT_EQ(t[59], 27);
}

TEST(StarVertices, AlphaComesFromTheMapTheMagnitudeAndTheTwinkle) {
    const Starfield field = Starfield::generate(kSkySeed);
    std::vector<Vertex> points, sprites;
    const auto& twinkle = point_color::twinkle();

    build_vertices(field, alpha_map(255), 0, 1.0f, points, sprites);
    ASSERT_EQ(points.size(), kPointStars);
    ASSERT_EQ(sprites.size(), kSpriteStars * 4);
    for (std::size_t i : {0u, 61u, 9999u}) {
        const PointStar& s = field.points[i];
        // At map alpha 255 the alpha is 255 x magnitude x twinkle >> 16; magnitude 127 and twinkle
        // 255 give 8,258,175 >> 16 = 126, so 126/255.
        const std::uint32_t want = (255u * s.magnitude * twinkle[i % 60]) >> 16;
        EXPECT_FLOAT_EQ(points[i].color[3], static_cast<float>(want) / 255.0f) << i;
        EXPECT_FLOAT_EQ(points[i].color[0], static_cast<float>(s.color[0]) / 255.0f);
        EXPECT_EQ(points[i].position, s.direction);
    }
    // 100 ms later every star is one step further in its twinkle.
    build_vertices(field, alpha_map(255), 100, 1.0f, points, sprites);
    // Star 0 now uses twinkle[1] instead of twinkle[0].
    const std::uint32_t shifted = (255u * field.points[0].magnitude * twinkle[1]) >> 16;
    EXPECT_FLOAT_EQ(points[0].color[3], static_cast<float>(shifted) / 255.0f);
    // sprites[5] is corner 1 of sprite 1, at four vertices per sprite; at full map alpha sprites
    // are white and opaque.
    EXPECT_EQ(sprites[5].color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(sprites[5].uv, field.sprites[1].uv[1]);

    // Visibility 0: black, alpha kept. A map with alpha 0 hides every star.
    build_vertices(field, alpha_map(255), 0, 0.0f, points, sprites);
    EXPECT_EQ(points[0].color[0], 0.0f);
    EXPECT_EQ(sprites[0].color[3], 1.0f);
    build_vertices(field, alpha_map(0), 0, 1.0f, points, sprites);
    for (const Vertex& v : points) ASSERT_EQ(v.color[3], 0.0f);
    for (const Vertex& v : sprites) ASSERT_EQ(v.color[3], 0.0f);
}

TEST(StarVertices, AMapWithoutTheCellHidesTheStarInsteadOfBeingReadPastItsEnd) {
    const Starfield field = Starfield::generate(kSkySeed);
    sky::ColorMap short_map = alpha_map(255);
    // Only 100 texels remain; any star whose cell is 100 or more must get alpha 0.
    short_map.texels.resize(100);
    std::vector<Vertex> points, sprites;
    build_vertices(field, short_map, 0, 1.0f, points, sprites);
    for (std::size_t i = 0; i < field.points.size(); ++i)
        if (field.points[i].cell >= 100) {
            ASSERT_EQ(points[i].color[3], 0.0f) << i;
        }
    // A default ColorMap has no texels, so every sprite is hidden.
    build_vertices(field, sky::ColorMap{}, 0, 1.0f, points, sprites);
    for (const Vertex& v : sprites) ASSERT_EQ(v.color[3], 0.0f);
}

TEST(StarVertices, SpriteIndicesHaveOppositeWindings) {
    const auto idx = sprite_indices();
    ASSERT_EQ(idx.size(), kSpriteIndices);
    // The second sprite's six indices form triangles 4,5,6 and 5,6,7 over its four vertices, which
    // wind in opposite directions.
    EXPECT_EQ((std::vector<std::uint16_t>(idx.begin() + 6, idx.begin() + 12)),
              (std::vector<std::uint16_t>{4, 5, 6, 5, 6, 7}));
    // The last index is 799, the highest vertex index in the buffer.
    EXPECT_EQ(idx.back(), 799);
}

}  // namespace
}  // namespace ov::stars
