/*
 * Builds the interface's vertex lists for one frame and routes pointer clicks to the widgets drawn
 * with them. Drawing calls append six-vertex clip-space quads to the current lists: skin, base,
 * named textures, foreground and serif. begin_window closes the current lists into a layer, so
 * later windows draw above earlier ones, and collect_draws returns the layers in order with the
 * current lists last. begin must come first each frame: it recycles the last frame's lists for
 * their capacity and keeps its window rectangles, which covered uses so that a click goes only to
 * the window on top.
 */
#include "ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include "common/utf8.hpp"

namespace ov::ui {

Color scale(const Color& c, float f) {
    return {std::min(c[0] * f, 1.0f), std::min(c[1] * f, 1.0f), std::min(c[2] * f, 1.0f), c[3]};
}

namespace {
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
Color with_alpha(const Color& c, float a) { return {c[0], c[1], c[2], a}; }
}  // namespace

Result<std::unique_ptr<UiRenderer>> UiRenderer::create_cpu_only() {
    auto atlases = build_interface_atlases();
    // The atlas builder's error is passed on; on success the new renderer takes both fonts' glyph
    // tables and metrics.
    if (!atlases) return fail(atlases.error());
    std::unique_ptr<UiRenderer> ui(new UiRenderer());
    ui->adopt_fonts(atlases->sans, atlases->serif);
    return ui;
}

void UiRenderer::adopt_fonts(Atlas& sans, Atlas& serif) {
    glyphs = std::move(sans.glyphs);
    serif_glyphs = std::move(serif.glyphs);
    ascent = sans.ascent;
    serif_ascent = serif.ascent;
    // The white texel is taken from the sans atlas; panel and bar point their whole quads at it to
    // draw flat colour.
    white_uv = sans.white_uv;
}

// ---- Frame and layers --------------------------------------------------------------------------

void UiRenderer::begin(std::uint32_t width, std::uint32_t height) { begin(width, height, own_pointer_); }

void UiRenderer::begin(std::uint32_t width, std::uint32_t height, input::Pointer& pointer) {
    pointer_ = &pointer;
    // Width and height are at least 1, so the 2/size factors in quad never divide by zero.
    surface = {static_cast<float>(std::max(width, 1u)), static_cast<float>(std::max(height, 1u))};
    hot_sources.clear();
    item_sources.clear();
    // Every list keeps its capacity for the next frame, layer k taking the lists of the last
    // frame's layer k: an interface draws much the same each frame, so after the first one no
    // quad allocates.
    UiLayer top;
    swap_lists(top);
    layers.push_back(std::move(top));
    for (UiLayer& l : layers) clear_lists(l.skin_verts, l.base_verts, l.fg_verts, l.serif_verts, l.textured);
    swap_lists(layers.front());
    // Spares are pushed from the last layer down, so the back of spare_layers_ holds last frame's
    // layer 1, and begin_layer, which takes from the back, hands layer k's lists to this frame's
    // k-th closed layer.
    for (std::size_t k = layers.size(); k-- > 1;) spare_layers_.push_back(std::move(layers[k]));
    layers.clear();
    panels.clear();
    // Last frame's windows are kept for covered, because this frame's windows are only known once
    // they are drawn.
    prev_windows = std::move(windows);
    windows.clear();
}

void UiRenderer::clear_lists(VertexList& skin, VertexList& base, VertexList& fg, VertexList& serif,
                             TexturedLists& tex) {
    skin.clear();
    base.clear();
    fg.clear();
    serif.clear();
    // The map keys are kept, so a texture drawn every frame does not rebuild its list.
    for (auto& [key, verts] : tex) verts.clear();  // the keys stay: empty lists are never drawn
}

void UiRenderer::begin_layer() {
    // The closed layer takes the current lists; the current lists take the (empty) lists of a
    // layer of an earlier frame, with their capacity.
    UiLayer closed;
    // Without a spare the current lists start fresh and empty, without any reserved capacity.
    if (!spare_layers_.empty()) {
        closed = std::move(spare_layers_.back());
        spare_layers_.pop_back();
    }
    swap_lists(closed);
    layers.push_back(std::move(closed));
}

void UiRenderer::swap_lists(UiLayer& other) {
    std::swap(other.skin_verts, skin_verts);
    std::swap(other.base_verts, base_verts);
    std::swap(other.fg_verts, fg_verts);
    std::swap(other.serif_verts, serif_verts);
    std::swap(other.textured, textured);
}

void UiRenderer::begin_window(float x, float y, float w, float h) {
    begin_layer();
    // The window records the layer count after closing, which is the position its own drawing
    // takes in layers once the next window closes it.
    windows.push_back(WindowRect{layers.size(), x, y, w, h});
}

std::vector<UiDraw> UiRenderer::collect_draws() const {
    std::vector<UiDraw> draws;
    auto add_layer = [&](const VertexList& skin, const VertexList& base, const TexturedLists& tex, const VertexList& fg,
                         const VertexList& serif) {
        // Within a layer the order is skin, base, named textures, foreground and serif, so text
        // drawn into the foreground lists lies over panels and images of the same layer; lists
        // whose texture is not loaded are skipped.
        if (!skin.empty() && has_texture("ui:atlas")) draws.push_back({DrawTexture::Skin, "ui:atlas", &skin});
        if (!base.empty()) draws.push_back({DrawTexture::Sans, {}, &base});
        for (const auto& [key, verts] : tex)
            if (!verts.empty() && has_texture(key)) draws.push_back({DrawTexture::Named, key, &verts});
        if (!fg.empty()) draws.push_back({DrawTexture::Sans, {}, &fg});
        if (!serif.empty()) draws.push_back({DrawTexture::Serif, {}, &serif});
    };
    for (const auto& l : layers) add_layer(l.skin_verts, l.base_verts, l.textured, l.fg_verts, l.serif_verts);
    // The current, still open lists are drawn last, on top of every closed layer.
    add_layer(skin_verts, base_verts, textured, fg_verts, serif_verts);
    return draws;
}

void UiRenderer::quad(VertexList& out, float x0, float y0, float x1, float y1, const std::array<float, 4>& uv,
                      const Color& top, const Color& bottom) {
    // Maps pixels to clip space with y flipped: at width 800, x 200 becomes -0.5, and y 0 becomes
    // +1 at the top.
    const float sx = 2.0f / surface[0], sy = 2.0f / surface[1];
    const float cx0 = x0 * sx - 1.0f, cx1 = x1 * sx - 1.0f;
    const float cy0 = 1.0f - y0 * sy, cy1 = 1.0f - y1 * sy;
    // The top colour goes on the top vertices and the bottom colour on the bottom ones, giving a
    // vertical gradient over the two triangles.
    const UiVertex tl{{cx0, cy0}, {uv[0], uv[1]}, top};
    const UiVertex bl{{cx0, cy1}, {uv[0], uv[3]}, bottom};
    const UiVertex tr{{cx1, cy0}, {uv[2], uv[1]}, top};
    const UiVertex br{{cx1, cy1}, {uv[2], uv[3]}, bottom};
    // No exact reserve here: it would reallocate at every quad, and a list of n quads would cost
    // n squared; the insert grows the list geometrically.
    out.insert(out.end(), {tl, bl, tr, tr, bl, br});
}

// ---- Named textures ----------------------------------------------------------------------------

void UiRenderer::image(const std::string& key, float x, float y, float w, float h) {
    // An unknown texture adds no entry to textured.
    if (!has_texture(key)) return;
    quad(textured[key], x, y, x + w, y + h, {0.0f, 0.0f, 1.0f, 1.0f}, kWhite, kWhite);
}

// ---- Text --------------------------------------------------------------------------------------

namespace {

// Walks the characters of a UTF-8 text; each malformed part reads as U+FFFD, as a server text
// repaired on arrival would.
template <class F>
void for_each_char(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // ASCII takes the fast path; other bytes go through utf8::step, which advances i.
        if (c < 0x80) {
            f(char32_t{c});
            ++i;
        } else {
            f(utf8::step(s, i));
        }
    }
}

// The glyph a character is drawn with: its own, else the replacement character's, so a letter
// the faces lack still shows and takes room. Control codes (line breaks, tabs) draw nothing and
// take no room: callers break lines themselves.
const Glyph* glyph_for(const GlyphTable& table, char32_t c) {
    if (auto it = table.find(c); it != table.end()) return &it->second;
    // A glyph the table holds is used even for a control code; only controls without one are
    // skipped.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return nullptr;
    if (auto it = table.find(kReplacementChar); it != table.end()) return &it->second;
    return nullptr;
}

float measure_with(const GlyphTable& table, std::string_view s, float size) {
    // Uses the same skip rules as text, so the width it returns equals what text returns for the
    // same string and size.
    const float k = size / kAtlasFontPx;
    float width = 0.0f;
    for_each_char(s, [&](char32_t c) {
        if (const Glyph* g = glyph_for(table, c)) width += g->advance * k;
    });
    return width;
}

}  // namespace

float UiRenderer::text(const Color& color, std::string_view s, float x, float y, float size) {
    const float k = size / kAtlasFontPx;
    const float baseline = y + ascent * k;
    // The shadow's alpha is 55 % of the text's.
    const Color shadow{0.0f, 0.0f, 0.0f, color[3] * 0.55f};
    float pen = x;
    for_each_char(s, [&](char32_t c) {
        const Glyph* found = glyph_for(glyphs, c);
        if (!found) return;
        const Glyph& g = *found;
        // Zero-width glyphs such as a space draw nothing but still advance the pen.
        if (g.size[0] > 0.0f) {
            const float gx = pen + g.offset[0] * k, gy = baseline + g.offset[1] * k;
            const float gw = g.size[0] * k, gh = g.size[1] * k;
            // The shadow is offset 1.2 px down and right and goes in first, so the glyph covers
            // it.
            quad(fg_verts, gx + 1.2f, gy + 1.2f, gx + 1.2f + gw, gy + 1.2f + gh, g.uv_rect, shadow, shadow);
            quad(fg_verts, gx, gy, gx + gw, gy + gh, g.uv_rect, color, color);
        }
        pen += g.advance * k;
    });
    return pen - x;
}

float UiRenderer::text_serif(const Color& color, std::string_view s, float x, float y, float size) {
    const float k = size / kAtlasFontPx;
    // Works like text but without a shadow, into the serif list and using the serif ascent.
    const float baseline = y + serif_ascent * k;
    float pen = x;
    for_each_char(s, [&](char32_t c) {
        const Glyph* found = glyph_for(serif_glyphs, c);
        if (!found) return;
        const Glyph& g = *found;
        if (g.size[0] > 0.0f) {
            const float gx = pen + g.offset[0] * k, gy = baseline + g.offset[1] * k;
            quad(serif_verts, gx, gy, gx + g.size[0] * k, gy + g.size[1] * k, g.uv_rect, color, color);
        }
        pen += g.advance * k;
    });
    return pen - x;
}

void UiRenderer::text_centered(const Color& color, std::string_view s, float x, float y, float size) {
    // Centred horizontally on x only; y is still the top of the line.
    text(color, s, x - measure(s, size) / 2.0f, y, size);
}

float UiRenderer::measure(std::string_view s, float size) const { return measure_with(glyphs, s, size); }
float UiRenderer::measure_serif(std::string_view s, float size) const { return measure_with(serif_glyphs, s, size); }

// ---- Shapes and icons --------------------------------------------------------------------------

void UiRenderer::rect(const Color& color, float x, float y, float w, float h) {
    // Base-list shapes lie under the foreground text of the same layer, while rect_fg draws into
    // the foreground list.
    solid(base_verts, color, x, y, x + w, y + h);
}

void UiRenderer::rect_fg(const Color& color, float x, float y, float w, float h) {
    solid(fg_verts, color, x, y, x + w, y + h);
}

void UiRenderer::panel(const Color& fill, const Color& edge, float x, float y, float w, float h) {
    // The rectangle is recorded for pointer_over_ui. The panel is drawn back to front: two offset
    // shadows, a gradient fill, a dark rim one pixel outside, then a bevelled edge that is lighter
    // on top and left.
    panels.push_back({x, y, w, h});
    auto& v = base_verts;
    solid(v, {0.0f, 0.0f, 0.0f, 0.24f}, x + 3, y + 5, x + 3 + w, y + 5 + h);
    solid(v, {0.0f, 0.0f, 0.0f, 0.30f}, x + 1, y + 2, x + 1 + w, y + 2 + h);
    quad(v, x, y, x + w, y + h, {white_uv[0], white_uv[1], white_uv[0], white_uv[1]}, scale(fill, 1.16f),
         scale(fill, 0.72f));
    // The rim's alpha is at least 0.72, whatever the edge colour's alpha.
    const Color rim{0.006f, 0.007f, 0.01f, std::max(edge[3], 0.72f)};
    solid(v, rim, x - 1, y - 1, x + w + 1, y);
    solid(v, rim, x - 1, y + h, x + w + 1, y + h + 1);
    solid(v, rim, x - 1, y - 1, x, y + h + 1);
    solid(v, rim, x + w, y - 1, x + w + 1, y + h + 1);
    solid(v, scale(edge, 1.32f), x, y, x + w, y + 1);
    solid(v, scale(edge, 0.62f), x, y + h - 1, x + w, y + h);
    solid(v, scale(edge, 1.05f), x, y, x + 1, y + h);
    solid(v, scale(edge, 0.7f), x + w - 1, y, x + w, y + h);
    // The inset frame and the corner accents are drawn only on panels of at least 72 × 38.
    if (w >= 72.0f && h >= 38.0f) {
        const Color inset = with_alpha(edge, 0.3f * edge[3]);
        solid(v, inset, x + 3, y + 3, x + w - 3, y + 4);
        solid(v, inset, x + 3, y + h - 4, x + w - 3, y + h - 3);
        solid(v, inset, x + 3, y + 3, x + 4, y + h - 3);
        solid(v, inset, x + w - 4, y + 3, x + w - 3, y + h - 3);
        const Color accent = with_alpha(edge, 0.9f * edge[3]);
        // A 200 × 60 panel gets accents min(32, 11, 18) = 11 px long.
        const float len = std::min({w * 0.16f, 11.0f, h * 0.3f});
        solid(v, accent, x + 1, y + 1, x + 1 + len, y + 3);
        solid(v, accent, x + 1, y + 1, x + 3, y + 1 + len);
        solid(v, accent, x + w - len - 1, y + 1, x + w - 1, y + 3);
        solid(v, accent, x + w - 3, y + 1, x + w - 1, y + 1 + len);
    }
}

void UiRenderer::bar(const Color& track, const Color& fill, float x, float y, float w, float h, float fraction) {
    auto& v = base_verts;
    const std::array<float, 4> white{white_uv[0], white_uv[1], white_uv[0], white_uv[1]};
    solid(v, {0.0f, 0.0f, 0.0f, 0.78f}, x - 1, y - 1, x + w + 1, y + h + 1);
    quad(v, x, y, x + w, y + h, white, scale(track, 0.58f), scale(track, 0.3f));
    // NaN compares false everywhere: it ends up as an empty bar.
    float f = w * (fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f);
    f = std::max(f, 0.0f);
    if (f > 0.5f) {
        quad(v, x, y, x + f, y + h, white, scale(fill, 1.28f), scale(fill, 0.67f));
        // The highlight line stops 2 px short of the fill's end.
        const float inner = std::max(f - 2.0f, 0.0f);
        solid(v, scale(fill, 1.75f), x + 1, y + 1, x + 1 + inner, y + 2);
        if (h >= 9.0f) solid(v, {1.0f, 1.0f, 1.0f, 0.07f}, x + 1, y + 0.48f * h, x + 1 + inner, y + 0.48f * h + 1);
    }
    const Color frame{0.0f, 0.0f, 0.0f, 0.66f};
    solid(v, frame, x, y, x + w, y + 1);
    solid(v, frame, x, y + h - 1, x + w, y + h);
    solid(v, frame, x, y, x + 1, y + h);
    solid(v, frame, x + w - 1, y, x + w, y + h);
}

void UiRenderer::tooltip(const std::vector<TooltipLine>& lines, float x, float y) {
    float widest = 0.0f;
    for (const auto& l : lines) widest = std::max(widest, measure(l.text, 13.0f));
    // Three lines whose widest measures 120 px give a box of 136 × 70, drawn into the foreground
    // list so that it covers the layer's base shapes.
    const float w = 16.0f + widest;
    const float h = 18.0f * static_cast<float>(lines.size()) + 16.0f;
    solid(fg_verts, {0.03f, 0.04f, 0.07f, 0.96f}, x, y, x + w, y + h);
    const Color border{0.5f, 0.6f, 0.85f, 0.95f};
    solid(fg_verts, border, x, y, x + w, y + 2);
    solid(fg_verts, border, x, y + h - 2, x + w, y + h);
    solid(fg_verts, border, x, y, x + 2, y + h);
    solid(fg_verts, border, x + w - 2, y, x + w, y + h);
    for (std::size_t i = 0; i < lines.size(); ++i)
        text(lines[i].color, lines[i].text, x + 8.0f, y + 8.0f + 18.0f * static_cast<float>(i), 13.0f);
}

void UiRenderer::icon(std::string key, std::uint8_t cell, float x, float y, float size) {
    if (!has_texture(key)) return;
    // The texture is a grid of 40 px cells, 6 per row, on 256 px; cell 13 is row 2, column 1, so u
    // runs from 0.15625 to 0.3125.
    const float row = static_cast<float>(cell / 6), column = static_cast<float>(cell % 6);
    const std::array<float, 4> uv{40.0f * column / 256.0f, 40.0f * row / 256.0f, (40.0f * column + 40.0f) / 256.0f,
                                  (40.0f * row + 40.0f) / 256.0f};
    quad(textured[std::move(key)], x, y, x + size, y + size, uv, kWhite, kWhite);
}

void UiRenderer::item_icon(std::uint32_t id, float x, float y, float size) {
    if (id < 500) return;
    // Ids below 500 draw nothing, and each "item:n" texture holds 36 ids; the cell is transposed
    // so that ids run down the columns, and id 502 lands in "item:1", cell 12 (row 2, column 0).
    const std::uint32_t c = (id - 500) % 36, n = (id - 500) / 36 + 1;
    icon("item:" + std::to_string(n), static_cast<std::uint8_t>((c % 6) * 6 + c / 6), x, y, size);
}

// ---- Pointer routing ---------------------------------------------------------------------------

namespace {
bool inside(float px, float py, float x, float y, float w, float h) {
    return x <= px && px <= x + w && y <= py && py <= y + h;
}
// Half-open bounds, so two slots that share an edge never both claim the point.
bool inside_half_open(float px, float py, float x, float y, float w, float h) {
    return x <= px && px < x + w && y <= py && py < y + h;
}
// Returns the highest layer among this frame's windows that contain the point, or 0 when none
// does.
std::size_t top_layer(const std::vector<WindowRect>& windows, float px, float py) {
    std::size_t top = 0;
    for (const auto& r : windows)
        if (inside(px, py, r.x, r.y, r.w, r.h)) top = std::max(top, r.layer);
    return top;
}
}  // namespace

bool UiRenderer::covered(float px, float py) const {
    // Uses last frame's windows: a point is covered when a window recorded above layer_count()
    // contains it.
    return std::any_of(prev_windows.begin(), prev_windows.end(), [&](const WindowRect& r) {
        return r.layer > layer_count() && inside(px, py, r.x, r.y, r.w, r.h);
    });
}

namespace {
// A successful hit consumes the click, so a later widget at the same spot does not see it; covered
// points are refused first.
bool take_click(const UiRenderer& ui, std::optional<std::array<float, 2>>& click, float x, float y, float w, float h) {
    if (!click) return false;
    const auto [px, py] = *click;
    if (ui.covered(px, py)) return false;
    if (!inside(px, py, x, y, w, h)) return false;
    click.reset();
    return true;
}
}  // namespace

bool UiRenderer::clicked_in(float x, float y, float w, float h) {
    return take_click(*this, pointer_->left_click, x, y, w, h);
}

bool UiRenderer::right_clicked_in(float x, float y, float w, float h) {
    return take_click(*this, pointer_->right_click, x, y, w, h);
}

std::optional<HotbarSource> UiRenderer::hot_source_at(float px, float py) const {
    const std::size_t top = top_layer(windows, px, py);
    // The most recently registered sources are checked first, and only those at or above the
    // topmost window under the point.
    for (auto it = hot_sources.rbegin(); it != hot_sources.rend(); ++it)
        if (it->layer >= top && inside_half_open(px, py, it->x, it->y, it->w, it->h)) return it->source;
    return std::nullopt;
}

std::optional<std::array<std::uint32_t, 2>> UiRenderer::item_source_at(float px, float py) const {
    const std::size_t top = top_layer(windows, px, py);
    for (auto it = item_sources.rbegin(); it != item_sources.rend(); ++it)
        if (it->layer >= top && inside_half_open(px, py, it->x, it->y, it->w, it->h)) return it->ids;
    return std::nullopt;
}

bool UiRenderer::pointer_over_ui(float px, float py) const {
    // Only the panels drawn so far this frame count.
    return std::any_of(panels.begin(), panels.end(),
                       [&](const std::array<float, 4>& r) { return inside(px, py, r[0], r[1], r[2], r[3]); });
}

}  // namespace ov::ui
