// The interface renderer's drawing half: font atlases and text, batches and painter's order,
// shapes by their quads, and click routing. No GPU is needed for any of it.
#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace ov::ui;

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kHalf{0.5f, 0.5f, 0.5f, 0.8f};

class Ui : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        ui = std::move(*r);
        ui->begin(800, 600);
    }
    // Pixel coordinates of vertex i of a list (inverse of the clip mapping).
    std::array<float, 2> px(const VertexList& v, std::size_t i) const {
        return {(v[i].pos[0] + 1.0f) * ui->surface[0] / 2.0f, (1.0f - v[i].pos[1]) * ui->surface[1] / 2.0f};
    }
    std::unique_ptr<UiRenderer> ui;
};

// ---- Fonts ---------------------------------------------------------------------------------------

// Whether any texel of a glyph's rectangle has coverage.
bool has_ink(const Atlas& atlas, const Glyph& g) {
    const auto x0 = std::size_t(g.uv_rect[0] * 512), y0 = std::size_t(g.uv_rect[1] * 512);
    for (std::size_t y = y0; y < y0 + std::size_t(g.size[1]); ++y)
        for (std::size_t x = x0; x < x0 + std::size_t(g.size[0]); ++x)
            if (atlas.rgba[(y * 512 + x) * 4 + 3] > 0) return true;
    return false;
}

TEST(FontAtlas, BothFacesHoldTheirCharactersInsideTheAtlasAndAWhiteCorner) {
    auto faces = build_interface_atlases();
    ASSERT_TRUE(faces) << faces.error();
    for (const Atlas* atlas : {&faces->sans, &faces->serif}) {
        EXPECT_EQ(atlas->glyphs.size(), atlas_characters().size());
        EXPECT_TRUE(atlas->glyphs.contains(U' ') && atlas->glyphs.contains(U'~') && atlas->glyphs.contains(U'\u00ff'));
        EXPECT_FALSE(atlas->glyphs.contains(U'\n') || atlas->glyphs.contains(U'\u4e2d'));
        ASSERT_EQ(atlas->rgba.size(), 512u * 512u * 4u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::uint8_t* t = &atlas->rgba[(std::size_t(y) * 512 + std::size_t(x)) * 4];
                const bool corner = x < 4 && y < 4;
                EXPECT_EQ(t[3], corner ? 255 : 0) << x << "," << y;
                if (corner) {
                    EXPECT_EQ(t[0], 255);
                }
            }
        EXPECT_GT(atlas->ascent, 20.0f);
        EXPECT_LT(atlas->ascent, 40.0f);
        const Glyph& space = atlas->glyphs.at(U' ');
        EXPECT_EQ(space.size[0], 0.0f);
        EXPECT_GT(space.advance, 0.0f);
        // Every glyph lies whole inside the atlas: none was cut at its edge.
        for (const auto& [c, g] : atlas->glyphs) {
            EXPECT_LE(g.uv_rect[2], 1.0f) << std::uint32_t(c);
            EXPECT_LE(g.uv_rect[3], 1.0f) << std::uint32_t(c);
        }
    }
}

TEST(FontAtlas, EveryCharacterTheInterfaceWritesHasInkInBothFaces) {
    auto faces = build_interface_atlases();
    ASSERT_TRUE(faces) << faces.error();
    // The signs of the interface's own texts, some Latin-1 letters of players' and items' names,
    // and the replacement character.
    const char32_t drawn[] = {U'\u2014', U'\u2013', U'\u2026', U'\u00b7', U'\u2022', U'\u00b0',
                              U'\u2192', U'\u2190', U'\u2191', U'\u2193', U'\u25b6', U'\u25c0',
                              U'\u00e9', U'\u00df', U'\u00d1', U'\u00ff', U'\u00c5', U'\ufffd'};
    for (const Atlas* atlas : {&faces->sans, &faces->serif})
        for (char32_t c : drawn) {
            const auto it = atlas->glyphs.find(c);
            ASSERT_NE(it, atlas->glyphs.end()) << std::hex << std::uint32_t(c);
            EXPECT_GT(it->second.advance, 0.0f) << std::hex << std::uint32_t(c);
            EXPECT_TRUE(has_ink(*atlas, it->second)) << std::hex << std::uint32_t(c);
        }
    // Every character of the tables but the two spaces has ink.
    for (const Atlas* atlas : {&faces->sans, &faces->serif})
        for (char32_t c : atlas_characters())
            if (c != U' ' && c != U'\u00a0') {
                EXPECT_TRUE(has_ink(*atlas, atlas->glyphs.at(c))) << std::hex << std::uint32_t(c);
            }
    // The serif face writes its own dashes and letters, and borrows the arrows, the markers and
    // the replacement character from the sans face, at the same size.
    EXPECT_NE(faces->serif.glyphs.at(U'\u2014').advance, faces->sans.glyphs.at(U'\u2014').advance);
    EXPECT_NE(faces->serif.glyphs.at(U'\u00e9').advance, faces->sans.glyphs.at(U'\u00e9').advance);
    for (char32_t c : {U'\u2192', U'\u25b6', U'\ufffd'}) {
        const Glyph &serif = faces->serif.glyphs.at(c), &sans = faces->sans.glyphs.at(c);
        EXPECT_EQ(serif.size, sans.size) << std::hex << std::uint32_t(c);
        EXPECT_EQ(serif.offset, sans.offset) << std::hex << std::uint32_t(c);
        EXPECT_EQ(serif.advance, sans.advance) << std::hex << std::uint32_t(c);
    }
}

TEST(FontAtlas, GlyphsArePackedFromTheWhiteBlockAndHoldCoverage) {
    auto atlas = build_atlas(sans_font());
    ASSERT_TRUE(atlas);
    const Glyph& bang = atlas->glyphs.at(U'!');
    EXPECT_FLOAT_EQ(bang.uv_rect[0], 6.0f / 512.0f);
    EXPECT_FLOAT_EQ(bang.uv_rect[1], 0.0f);
    EXPECT_LT(bang.offset[1], 0.0f);  // above the baseline
    // The rectangle spans the bitmap plus one texel, and some texel inside it is covered.
    EXPECT_FLOAT_EQ((bang.uv_rect[2] - bang.uv_rect[0]) * 512.0f, bang.size[0]);
    bool covered = false;
    for (int y = 0; y < int(bang.size[1]); ++y)
        for (int x = 6; x < 6 + int(bang.size[0]); ++x)
            covered |= atlas->rgba[(std::size_t(y) * 512 + x) * 4 + 3] > 200;
    EXPECT_TRUE(covered);
}

// The printable ASCII glyphs of both faces, bit for bit (metrics, place and coverage): any width
// the interface computes from ASCII text depends on them. The figures are those of the
// ASCII-only atlases.
std::uint64_t fnv1a(std::uint64_t h, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 0x100000001B3ull;
    return h;
}
std::uint64_t ascii_fingerprint(const Atlas& atlas) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char32_t c = 32; c <= 126; ++c) {
        const Glyph& g = atlas.glyphs.at(c);
        h = fnv1a(h, static_cast<std::uint32_t>(c));
        for (float f : {g.uv_rect[0], g.uv_rect[1], g.uv_rect[2], g.uv_rect[3], g.size[0], g.size[1], g.offset[0],
                        g.offset[1], g.advance})
            h = fnv1a(h, std::bit_cast<std::uint32_t>(f));
        const auto x0 = std::size_t(g.uv_rect[0] * 512), y0 = std::size_t(g.uv_rect[1] * 512);
        for (std::size_t y = y0; y < y0 + std::size_t(g.size[1]); ++y)
            for (std::size_t x = x0; x < x0 + std::size_t(g.size[0]); ++x)
                h = fnv1a(h, atlas.rgba[(y * 512 + x) * 4 + 3]);
    }
    return h;
}

TEST(FontAtlas, AsciiGlyphsAndMeasuresKeepTheirBits) {
    auto sans = build_atlas(sans_font());
    auto serif = build_atlas(serif_font());
    ASSERT_TRUE(sans && serif);
    EXPECT_EQ(ascii_fingerprint(*sans), 8321545573122698402ull);
    EXPECT_EQ(ascii_fingerprint(*serif), 1391150568608166941ull);
    auto ui = UiRenderer::create_cpu_only();
    ASSERT_TRUE(ui);
    constexpr std::string_view kLine =
        "Sphinx of black quartz, judge my vow! 0123456789 ({[<|>]}) ~`@#$%^&*_+=-;:'\\\"/?";
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*ui)->measure(kLine, 13.0f)), 1139968535u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*ui)->measure(kLine, 14.5f)), 1141326636u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*ui)->measure_serif(kLine, 22.0f)), 1142223449u);
}

TEST(FontAtlas, BytesThatAreNoFontFailWithFont) {
    std::vector<std::uint8_t> junk(4096, 0x5A);
    for (std::span<const std::uint8_t> bytes : {std::span<const std::uint8_t>(junk), std::span<const std::uint8_t>()}) {
        auto atlas = build_atlas(bytes);
        ASSERT_FALSE(atlas);
        EXPECT_EQ(atlas.error(), "font");
    }
}

// ---- Text ----------------------------------------------------------------------------------------

TEST_F(Ui, TextDrawsAShadowUnderEachGlyphAndReturnsItsMeasure) {
    const float w = ui->text(kHalf, "A", 10.0f, 20.0f, 40.0f);
    EXPECT_FLOAT_EQ(w, ui->measure("A", 40.0f));
    ASSERT_EQ(ui->fg_verts.size(), 12u);
    auto shadow = px(ui->fg_verts, 0), body = px(ui->fg_verts, 6);
    EXPECT_NEAR(shadow[0] - body[0], 1.2f, 1e-3f);
    EXPECT_NEAR(shadow[1] - body[1], 1.2f, 1e-3f);
    EXPECT_FLOAT_EQ(ui->fg_verts[0].color[3], 0.8f * 0.55f);
    EXPECT_EQ(ui->fg_verts[0].color[0], 0.0f);
    EXPECT_EQ(ui->fg_verts[6].color, kHalf);
    // The glyph sits on the baseline at y + ascent.
    const Glyph& g = ui->glyphs.at(U'A');
    EXPECT_NEAR(body[0], 10.0f + g.offset[0], 1e-3f);
    EXPECT_NEAR(body[1], 20.0f + ui->ascent + g.offset[1], 1e-3f);
}

TEST_F(Ui, MeasureScalesWithSizeAndSkipsControlCodes) {
    EXPECT_EQ(ui->measure("", 20.0f), 0.0f);
    EXPECT_FLOAT_EQ(ui->measure("Hello", 20.0f) * 2.0f, ui->measure("Hello", 40.0f));
    EXPECT_FLOAT_EQ(ui->measure_serif("Title", 20.0f) * 2.0f, ui->measure_serif("Title", 40.0f));
    // Line breaks and tabs neither draw nor advance; a space moves the pen without vertices.
    EXPECT_FLOAT_EQ(ui->measure("a\n\tb\r", 20.0f), ui->measure("ab", 20.0f));
    ui->text(kRed, "\n\t ", 0.0f, 0.0f, 20.0f);
    EXPECT_TRUE(ui->fg_verts.empty());
    EXPECT_FLOAT_EQ(ui->text(kRed, "a b", 0.0f, 0.0f, 13.0f), ui->measure("a b", 13.0f));
    EXPECT_EQ(ui->fg_verts.size(), 24u);
}

TEST_F(Ui, AccentsAndMarksDrawAndTakeRoom) {
    for (std::string_view s : {"\u00e9", "\u2014", "\u2026", "\u25b6", "\u00b0"}) {
        ui->begin(800, 600);
        const float w = ui->text(kRed, s, 0.0f, 0.0f, 20.0f);
        EXPECT_GT(w, 3.0f) << s;
        EXPECT_FLOAT_EQ(w, ui->measure(s, 20.0f)) << s;
        EXPECT_EQ(ui->fg_verts.size(), 12u) << s;
        EXPECT_GT(ui->text_serif(kRed, s, 0.0f, 0.0f, 20.0f), 3.0f) << s;
        EXPECT_EQ(ui->serif_verts.size(), 6u) << s;
    }
}

TEST_F(Ui, ACharacterWithoutAGlyphDrawsTheReplacementAndTakesItsRoom) {
    const Glyph& sans_r = ui->glyphs.at(kReplacementChar);
    const Glyph& serif_r = ui->serif_glyphs.at(kReplacementChar);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"another script", "a\u4e2d"},          {"an emoji", "a\U0001F642"},
        {"a lone invalid byte", "a\xFF"},       {"a sequence cut at the end", "a\xE2\x82"},
        {"a private-use character", "a\uE000"},
    };
    for (const auto& c : cases) {
        ui->begin(800, 600);
        EXPECT_GT(ui->measure(c.text, 20.0f), ui->measure("a", 20.0f)) << c.name;
        EXPECT_FLOAT_EQ(ui->measure(c.text, 20.0f), ui->measure("a", 20.0f) + sans_r.advance * 0.5f) << c.name;
        EXPECT_FLOAT_EQ(ui->measure_serif(c.text, 20.0f), ui->measure_serif("a", 20.0f) + serif_r.advance * 0.5f)
            << c.name;
        EXPECT_FLOAT_EQ(ui->text(kRed, c.text, 0.0f, 0.0f, 20.0f), ui->measure(c.text, 20.0f)) << c.name;
        // The second glyph's quad (after its shadow) samples the replacement character.
        ASSERT_EQ(ui->fg_verts.size(), 24u) << c.name;
        EXPECT_EQ(ui->fg_verts[18].uv[0], sans_r.uv_rect[0]) << c.name;
        EXPECT_EQ(ui->fg_verts[18].uv[1], sans_r.uv_rect[1]) << c.name;
    }
    // Two stray bytes in a row are two characters, each shown.
    EXPECT_FLOAT_EQ(ui->measure("\xFF\xFE", 40.0f), 2.0f * sans_r.advance);
}

TEST_F(Ui, SerifTextHasNoShadowAndGoesToItsOwnBatch) {
    const float w = ui->text_serif(kRed, "Ab", 0.0f, 0.0f, 30.0f);
    EXPECT_FLOAT_EQ(w, ui->measure_serif("Ab", 30.0f));
    EXPECT_EQ(ui->serif_verts.size(), 12u);
    EXPECT_TRUE(ui->fg_verts.empty());
}

// ---- Quads, layers, painter's order -------------------------------------------------------------

TEST_F(Ui, ARectIsSixVerticesInClipSpaceWithTheWhiteTexel) {
    ui->begin(200, 100);
    ui->rect(kRed, 50.0f, 25.0f, 100.0f, 50.0f);
    ASSERT_EQ(ui->base_verts.size(), 6u);
    // top-left, bottom-left, top-right, top-right, bottom-left, bottom-right
    const float expect[6][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                                {0.5f, 0.5f},  {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int i = 0; i < 6; ++i) {
        float bytes[8];
        std::memcpy(bytes, &ui->base_verts[std::size_t(i)], 32);
        const float want[8] = {expect[i][0], expect[i][1], 1.0f / 256, 1.0f / 256, 1, 0, 0, 1};
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(bytes[k], want[k]) << "vertex " << i << " float " << k;
    }
}

TEST_F(Ui, AZeroSurfaceIsTakenAsOnePixel) {
    ui->begin(0, 0);
    EXPECT_EQ(ui->surface, (std::array<float, 2>{1.0f, 1.0f}));
    ui->rect(kRed, 0.0f, 0.0f, 1.0f, 1.0f);
    for (const auto& v : ui->base_verts) EXPECT_TRUE(std::isfinite(v.pos[0]) && std::isfinite(v.pos[1]));
}

TEST_F(Ui, DrawsFollowPainterOrderWithinAndAcrossLayers) {
    EXPECT_TRUE(ui->collect_draws().empty());
    ui->textures["item:1"] = nullptr;
    ui->text_serif(kRed, "T", 0, 0, 20);  // serif first, still drawn last in its layer
    ui->text(kRed, "t", 0, 0, 20);
    ui->item_icon(500, 0, 0, 40);
    ui->icon("spell:1", 0, 0, 0, 40);  // not registered: nothing
    ui->rect(kRed, 0, 0, 10, 10);
    ui->skin_verts.resize(6);  // no skin atlas registered: skipped
    ui->begin_window(5, 5, 50, 50);
    ui->rect(kRed, 5, 5, 50, 50);
    const auto draws = ui->collect_draws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].verts, &ui->layers[0].base_verts);
    EXPECT_EQ(draws[1].texture, DrawTexture::Named);
    EXPECT_EQ(draws[1].key, "item:1");
    EXPECT_EQ(draws[2].verts, &ui->layers[0].fg_verts);
    EXPECT_EQ(draws[3].texture, DrawTexture::Serif);
    EXPECT_EQ(draws[4].verts, &ui->base_verts);
    EXPECT_EQ(ui->windows.at(0).layer, 1u);
    ui->textures["ui:atlas"] = nullptr;
    EXPECT_EQ(ui->collect_draws().front().texture, DrawTexture::Skin);
}

// A list grows geometrically, and the lists of layers and windows keep their capacity from one
// frame to the next: thousands of quads in a window once took seconds.
TEST_F(Ui, VertexListsGrowGeometricallyAndKeepTheirCapacityAcrossFrames) {
    std::size_t moves = 0;
    const UiVertex* at = nullptr;
    ui->begin_window(0, 0, 800, 600);
    for (int i = 0; i < 16'000; ++i) {
        ui->rect(kRed, float(i % 80), float(i / 80), 1, 1);
        if (ui->base_verts.data() != at) ++moves;
        at = ui->base_verts.data();
    }
    EXPECT_LE(moves, 40u);
    EXPECT_EQ(ui->base_verts.size(), 96'000u);

    for (int frame = 0; frame < 3; ++frame) {
        ui->begin(800, 600);
        ui->text(kRed, "x", 0, 0, 14);
        ui->begin_window(0, 0, 100, 100);
        EXPECT_GE(ui->base_verts.capacity(), 96'000u) << frame;  // the window layer's list of the last frame
        for (int i = 0; i < 16'000; ++i) ui->rect(kRed, 0, 0, 1, 1);
        ui->begin_window(0, 0, 50, 50);
        ASSERT_EQ(ui->layers.size(), 2u);
        EXPECT_EQ(ui->layers[0].base_verts.size(), 0u);
        EXPECT_EQ(ui->layers[0].fg_verts.size(), 12u);
        EXPECT_EQ(ui->layers[1].base_verts.size(), 96'000u);
    }
}

TEST_F(Ui, ImageStretchesTheWholeNamedTexture) {
    ui->image("char:preview", 0, 0, 10, 10);
    EXPECT_TRUE(ui->textured.empty());
    ui->textures["char:preview"] = nullptr;
    ui->image("char:preview", 10, 20, 256, 320);
    const auto& v = ui->textured.at("char:preview");
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].uv, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(v[5].uv, (std::array<float, 2>{1, 1}));
    EXPECT_NEAR(px(v, 5)[0], 266.0f, 1e-3f);
    EXPECT_NEAR(px(v, 5)[1], 340.0f, 1e-3f);
}

// ---- Shapes ----------------------------------------------------------------------------------

TEST_F(Ui, PanelGetsInsetAndAccentsFrom72By38) {
    struct Case {
        float w, h;
        std::size_t quads;
    };
    for (Case c : {Case{71, 38, 11}, Case{72, 37, 11}, Case{72, 38, 19}}) {
        ui->begin(800, 600);
        ui->panel(kHalf, kRed, 100, 50, c.w, c.h);
        EXPECT_EQ(ui->base_verts.size(), c.quads * 6) << c.w << "x" << c.h;
        ASSERT_EQ(ui->panels.size(), 1u);
        EXPECT_EQ(ui->panels[0], (std::array<float, 4>{100, 50, c.w, c.h}));
    }
    // The top-left accent of the 72 x 38 panel is 11 pixels long (min(11.52, 11, 11.4)).
    const auto& v = ui->base_verts;
    const std::size_t accent = 15 * 6;
    EXPECT_NEAR(px(v, accent + 5)[0] - px(v, accent)[0], 11.0f, 1e-3f);
    // The body is a gradient: top brighter than the fill, bottom darker, alpha untouched.
    EXPECT_FLOAT_EQ(v[12].color[0], 0.5f * 1.16f);
    EXPECT_FLOAT_EQ(v[13].color[0], 0.5f * 0.72f);
    EXPECT_FLOAT_EQ(v[13].color[3], 0.8f);
    // Edge colours are capped at 1.
    EXPECT_FLOAT_EQ(v[7 * 6].color[0], 1.0f);
}

TEST_F(Ui, BarQuadsDependOnFillAndHeight) {
    struct Case {
        float w, h, fraction;
        std::size_t quads;
    };
    const float nan = std::nanf("");
    for (Case c : {Case{100, 10, 0.005f, 6}, Case{100, 10, 0.0051f, 9}, Case{100, 8, 1.0f, 8}, Case{100, 9, 2.0f, 9},
                   Case{100, 10, -1.0f, 6}, Case{100, 10, nan, 6}}) {
        ui->begin(800, 600);
        ui->bar(kHalf, kRed, 10, 10, c.w, c.h, c.fraction);
        EXPECT_EQ(ui->base_verts.size(), c.quads * 6) << c.w << " " << c.h << " " << c.fraction;
    }
    // An over-full bar fills exactly the track.
    EXPECT_NEAR(px(ui->base_verts, 2 * 6 + 5)[0], 110.0f, 1e-3f);
}

TEST_F(Ui, TooltipBoxFitsItsLines) {
    ui->tooltip({{"one", kRed}, {"two", kRed}, {"three", kRed}}, 10, 10);
    const auto& v = ui->fg_verts;
    auto br = px(v, 5);
    EXPECT_NEAR(br[1] - 10.0f, 70.0f, 1e-3f);
    EXPECT_NEAR(br[0] - 10.0f, 16.0f + ui->measure("three", 13.0f), 1e-3f);
    ui->begin(800, 600);
    ui->tooltip({}, 0, 0);
    EXPECT_EQ(ui->fg_verts.size(), 30u);
    EXPECT_NEAR(px(ui->fg_verts, 5)[0], 16.0f, 1e-3f);
}

TEST_F(Ui, ItemIconsRunDownTheColumnsOfNumberedSheets) {
    ui->textures["item:1"] = nullptr;
    ui->textures["item:2"] = nullptr;
    struct Case {
        std::uint32_t id;
        const char* key;
        float u0, v0;
    };
    for (Case c : {Case{500, "item:1", 0, 0}, Case{501, "item:1", 0, 40}, Case{506, "item:1", 40, 0},
                   Case{535, "item:1", 200, 200}, Case{536, "item:2", 0, 0}}) {
        ui->begin(800, 600);
        ui->item_icon(c.id, 0, 0, 32);
        ASSERT_EQ(ui->textured.count(c.key), 1u) << c.id;
        const auto& v = ui->textured.at(c.key);
        EXPECT_FLOAT_EQ(v[0].uv[0] * 256.0f, c.u0) << c.id;
        EXPECT_FLOAT_EQ(v[0].uv[1] * 256.0f, c.v0) << c.id;
        EXPECT_FLOAT_EQ(v[5].uv[0] * 256.0f, c.u0 + 40.0f) << c.id;
    }
    ui->begin(800, 600);
    ui->item_icon(499, 0, 0, 32);
    ui->item_icon(500 + 36 * 40, 0, 0, 32);  // sheet 41 does not exist
    EXPECT_TRUE(ui->collect_draws().empty());
}

// ---- Pointer routing ---------------------------------------------------------------------------

TEST_F(Ui, FirstOverlappingButtonTakesTheClickOnce) {
    ui->pointer().left_click = std::array<float, 2>{110, 110};
    EXPECT_FALSE(ui->clicked_in(0, 0, 50, 50));
    EXPECT_TRUE(ui->clicked_in(100, 100, 10, 10));  // bottom-right edge included
    EXPECT_FALSE(ui->clicked_in(100, 100, 50, 50));
    EXPECT_FALSE(ui->pointer().left_click);
}

TEST_F(Ui, AWindowOfThePreviousFrameShieldsWidgetsBelowIt) {
    // Frame 1: HUD button, then a window over it.
    ui->panel(kHalf, kRed, 0, 0, 100, 40);
    ui->begin_window(50, 0, 200, 200);
    const HotbarSource seven{7, ov::hotbar::Button{ov::hotbar::ButtonKind::Action, 2}};
    ui->hot_sources.push_back({60, 10, 20, 20, ui->layers.size(), seven});
    // Between frames: the window's own source wins; the HUD under the window is not found.
    EXPECT_EQ(ui->hot_source_at(65, 15), std::optional<HotbarSource>(seven));
    EXPECT_FALSE(ui->hot_source_at(80, 30));    // right/bottom edge excluded
    EXPECT_TRUE(ui->pointer_over_ui(100, 40));  // panel edge included
    EXPECT_FALSE(ui->pointer_over_ui(300, 300));

    // Frame 2: the click on the overlap is refused to the HUD button and taken by the window.
    ui->begin(800, 600);
    ui->pointer().left_click = std::array<float, 2>{60, 20};
    EXPECT_FALSE(ui->clicked_in(0, 0, 100, 40));
    EXPECT_TRUE(ui->pointer().left_click);
    ui->begin_window(50, 0, 200, 200);
    EXPECT_TRUE(ui->clicked_in(50, 0, 200, 200));
}

TEST_F(Ui, SourcesUnderNoWindowQualifyByPositionAlone) {
    ui->item_sources.push_back({0, 0, 10, 10, 0, {1, 2}});
    ui->item_sources.push_back({5, 5, 10, 10, 0, {3, 4}});
    EXPECT_EQ(ui->item_source_at(6, 6), (std::optional<std::array<std::uint32_t, 2>>({3, 4})));
    EXPECT_EQ(ui->item_source_at(1, 1), (std::optional<std::array<std::uint32_t, 2>>({1, 2})));
    EXPECT_FALSE(ui->item_source_at(15, 15));
    EXPECT_FALSE(ui->pointer_over_ui(1, 1));
}

}  // namespace
