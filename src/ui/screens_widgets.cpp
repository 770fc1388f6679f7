/*
 * Implements the shared immediate-mode widgets on top of `ui::UiRenderer`. `hovered` reads the
 * pointer position, and every clickable widget draws its frame and label and then returns
 * `clicked_in` for its rectangle. `window` opens a new layer before drawing its frame, and
 * `spinner` reports which arrow was pressed. `fit_text` and `wrap` measure text through the
 * renderer in the sans face. `gold_rule` and `serif_centered` are pure drawing helpers used by the
 * other screens.
 */
#include "ui/screens_widgets.hpp"

#include <algorithm>

#include "ui/chat_text.hpp"
#include "ui/utf8_bytes.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// U+2026. It lies outside the glyph tables, so it measures 0 and draws nothing: a cut text shows
// as its longest fitting prefix without a visible mark.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace

bool hovered(const ui::UiRenderer& ui, float x, float y, float w, float h) {
    // Both edges are inclusive, so a pointer exactly on the right or bottom edge still counts.
    const auto [px, py] = ui.pointer().position;
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

bool button(ui::UiRenderer& ui, std::string_view label, bool active, float x, float y, float w, float h) {
    const bool hover = hovered(ui, x, y, w, h);
    ui::Color fill = kPlainFill, edge = kBronze, text = kCream;
    if (active) {
        // An active button brightens its fill on hover; an inactive one changes only its fill and
        // keeps the bronze edge and cream text.
        fill = hover ? ui::Color{0.36f, 0.3f, 0.14f, 1.0f} : ui::Color{0.24f, 0.2f, 0.1f, 1.0f};
        edge = kGold;
        text = kGold;
    } else if (hover) {
        fill = {0.12f, 0.12f, 0.15f, 0.97f};
    }
    ui.panel(fill, edge, x, y, w, h);
    // The label is raised by 7, half its 14-pixel size, to sit near the vertical middle.
    ui.text_centered(text, label, x + w / 2.0f, y + h / 2.0f - 7.0f, 14.0f);
    return ui.clicked_in(x, y, w, h);
}

float window(ui::UiRenderer& ui, std::string_view title, float x, float y, float w, float h) {
    // Called before any drawing so the frame lands in the new layer and the rectangle is recorded.
    ui.begin_window(x, y, w, h);
    // The opaque rect under the translucent panel keeps what lies behind the window from showing
    // through.
    ui.rect({0.035f, 0.04f, 0.052f, 1.0f}, x, y, w, h);
    ui.panel({0.035f, 0.04f, 0.052f, 0.88f}, {0.55f, 0.43f, 0.22f, 0.92f}, x, y, w, h);
    // Every corner samples the same white texel, so the title bar's colour comes only from the two
    // colours passed to `quad`.
    const std::array<float, 4> white{ui.white_uv[0], ui.white_uv[1], ui.white_uv[0], ui.white_uv[1]};
    // The title bar runs from 4 to 29 pixels below the top, inset 4 on each side, and the 1-pixel
    // rule sits right under it.
    ui.quad(ui.base_verts, x + 4.0f, y + 4.0f, x + w - 4.0f, y + 29.0f, white, {0.205f, 0.155f, 0.082f, 0.96f},
            {0.072f, 0.064f, 0.06f, 0.96f});
    ui.rect({0.82f, 0.66f, 0.3f, 0.98f}, x + 5.0f, y + 29.0f, w - 10.0f, 1.0f);
    // Returns the title's drawn width so callers can place things after it.
    return ui.text_serif(kTitleWhite, title, x + 13.0f, y + 6.0f, 16.0f);
}

Spin spinner(ui::UiRenderer& ui, std::string_view label, std::string_view value, float x, float y, float w) {
    ui.text_serif(kMuted, label, x, y, 14.0f);
    // The value box is 30 high and starts 18 below the label, giving 48 pixels in all.
    const float r = y + 18.0f;
    ui.panel(kFieldFill, kDimEdge, x, r, w, 30.0f);
    serif_centered(ui, kCream, value, x + w / 2.0f, r + 6.0f, 16.0f);

    Spin result = Spin::None;
    ui.text_serif(hovered(ui, x, r, 30.0f, 30.0f) ? kGold : kMuted, "<", x + 10.0f, r + 6.0f, 16.0f);
    // Each arrow reacts over a 30 x 30 square at its end of the box.
    if (ui.clicked_in(x, r, 30.0f, 30.0f)) result = Spin::Previous;
    const float right = x + w - 30.0f;
    ui.text_serif(hovered(ui, right, r, 30.0f, 30.0f) ? kGold : kMuted, ">", x + w - 22.0f, r + 6.0f, 16.0f);
    // Tested after Previous, so if the squares overlap (w under 60) Next wins.
    if (ui.clicked_in(right, r, 30.0f, 30.0f)) result = Spin::Next;
    return result;
}

bool fd_field(ui::UiRenderer& ui, std::string_view label, std::string_view text, bool focused, float x, float y) {
    ui.text_serif(kMuted, label, x, y, 14.0f);
    const float b = y + 20.0f;
    // The box border turns gold while focused.
    ui.panel(kFieldFill, focused ? kGold : kDimEdge, x, b, kFieldWidth, kFieldHeight);
    // Not clipped: a long text runs past the box.
    std::string shown(text);
    if (focused) shown += '_';
    ui.text_serif(kCream, shown, x + 12.0f, b + 8.0f, 16.0f);
    return ui.clicked_in(x, b, kFieldWidth, kFieldHeight);
}

// h = 32 gives 14.72, raised to 15; h = 42 gives 19.32; h = 60 gives 27.6, capped at 22.
float fd_button_label_size(float h) { return std::min(std::max(0.46f * h, 15.0f), 22.0f); }

bool fd_button(ui::UiRenderer& ui, std::string_view label, bool primary, float x, float y, float w, float h) {
    const bool hover = hovered(ui, x, y, w, h);
    if (primary) {
        ui.panel(hover ? ui::Color{0.4f, 0.33f, 0.15f, 1.0f} : ui::Color{0.22f, 0.18f, 0.09f, 1.0f}, kGold, x, y, w, h);
        ui.rect({0.55f, 0.46f, 0.22f, 0.8f}, x + 2.0f, y + 2.0f, w - 4.0f, 1.0f);
    } else {
        ui.panel(hover ? ui::Color{0.13f, 0.13f, 0.16f, 0.98f} : kPlainFill, kBronze, x, y, w, h);
    }
    const float s = fd_button_label_size(h);
    // Centres the label and lifts it by a tenth of its size: h = 32 and s = 15 put it at y + 7.
    serif_centered(ui, primary ? kGold : kCream, label, x + w / 2.0f, y + (h - s) / 2.0f - 0.1f * s, s);
    return ui.clicked_in(x, y, w, h);
}

std::string fit_text(const ui::UiRenderer& ui, std::string_view text, float size, float max) {
    // Text that already fits is returned unchanged, with no ellipsis.
    if (ui.measure(text, size) <= max) return std::string(text);
    // Longest prefix, whole characters only, that still fits with the ellipsis after it.
    std::string best;
    std::string candidate;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        // Ends that fall inside a multi-byte character are skipped; the full length is always
        // tried.
        if (end < text.size() && continuation_byte(text[end])) continue;
        candidate.assign(text.substr(0, end));
        candidate += kEllipsis;
        // Stops at the first prefix that no longer fits and keeps the last one that did.
        if (ui.measure(candidate, size) > max) break;
        best.assign(text.substr(0, end));
    }
    // If not even the first character fits, `best` is empty and only the ellipsis is returned.
    return best + std::string(kEllipsis);
}

std::vector<std::string> wrap(const ui::UiRenderer& ui, std::string_view text, float size, float width) {
    // Line breaking is left to `chat::wrap_text`, which measures candidates at this size.
    return chat::wrap_text(text, width, [&ui, size](std::string_view s) { return ui.measure(s, size); });
}

void gold_rule(ui::UiRenderer& ui, float x, float y, float w) {
    // The 1-pixel line in the rule colour; the two squares follow just outside its ends.
    ui.rect(kRule, x, y, w, 1.0f);
    ui.rect(kGold, x - 4.0f, y - 1.0f, 3.0f, 3.0f);
    ui.rect(kGold, x + w + 1.0f, y - 1.0f, 3.0f, 3.0f);
}

void serif_centered(ui::UiRenderer& ui, const ui::Color& color, std::string_view s, float cx, float y, float size) {
    // Shifts left by half the serif width measured at the same size.
    ui.text_serif(color, s, cx - ui.measure_serif(s, size) / 2.0f, y, size);
}

}  // namespace ov::screens
