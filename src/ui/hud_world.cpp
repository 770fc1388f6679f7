/*
 * Draws the world view's chat box, compass strip, radar and zone map from values the caller passes
 * in, with fixed layouts anchored to the surface size. The chat box copies the newest log lines
 * and has chat::fold_log wrap them, then trims the typed line from the left by whole UTF-8 code
 * points. The compass places each of eight marks by its angular distance from the heading, and the
 * radar and map share one dot plotter that scales -1..1 offsets to each display's half-size.
 */
#include "ui/hud_world.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ui/chat_text.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/utf8_bytes.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr ui::Color kChatFill{0.035f, 0.04f, 0.052f, 0.82f};
constexpr ui::Color kChatLine{0.8f, 0.84f, 0.92f, 1.0f};
constexpr ui::Color kInputBox{0.1f, 0.16f, 0.26f, 0.96f};
constexpr ui::Color kRadarCross{0.42f, 0.34f, 0.2f, 0.42f};
constexpr ui::Color kMapField{0.03f, 0.04f, 0.06f, 0.95f};
constexpr ui::Color kMapGrid{0.18f, 0.22f, 0.3f, 0.6f};
constexpr ui::Color kCompassFill{0.025f, 0.028f, 0.036f, 0.76f};
constexpr ui::Color kCardinal{0.96f, 0.82f, 0.5f, 1.0f};

struct Mark {
    std::string_view text;
    float angle;
};
constexpr std::array<Mark, 8> kMarks{
    {{"N", 0}, {"NE", 45}, {"E", 90}, {"SE", 135}, {"S", 180}, {"SW", 225}, {"W", 270}, {"NW", 315}}};

/// The number of characters (code points) of a UTF-8 text, at least.
bool two_or_more_characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!continuation_byte(c) && ++n >= 2) return true;
    return false;
}

void dots_at(ui::UiRenderer& ui, std::span<const Dot> dots, float cx, float cy, float sx, float sy) {
    for (const Dot& d : dots) {
        // The negated test skips a NaN offset as well as one outside -1..1.
        if (!(std::fabs(d.dx) <= 1.0f && std::fabs(d.dy) <= 1.0f)) continue;
        ui.rect(d.npc ? hud_palette::kNpcDot : hud_palette::kPlayerDot, cx + sx * d.dx - 2, cy + sy * d.dy - 2, 4, 4);
    }
}

}  // namespace

std::string chat_input_text(const ui::UiRenderer& ui, std::string_view input) {
    std::string text = "> " + std::string(input);
    std::string_view shown = text;
    // Drops one code point at a time from the front, the "> " prompt first, until the text fits; a
    // last remaining code point is kept even when it is too wide.
    while (ui.measure(shown, 13) > 460.0f && two_or_more_characters(shown)) {
        std::size_t cut = 1;
        while (cut < shown.size() && continuation_byte(shown[cut])) ++cut;
        shown.remove_prefix(cut);
    }
    return std::string(shown);
}

void chat_window(ui::UiRenderer& ui, const chat_log::Log& log, std::optional<std::string_view> input, float /*w*/,
                 float h) {
    ui.panel(kChatFill, hud_palette::kPanelBorder, 14, h - 252, 480, 170);
    // One line fewer while typing leaves the row at h - 103 free for the input box.
    const std::size_t n = input ? 9 : 10;
    const std::size_t first = log.lines.size() - std::min(n, log.lines.size());
    const std::vector<std::string> newest(log.lines.begin() + static_cast<std::ptrdiff_t>(first), log.lines.end());
    const auto lines = chat::fold_log(newest, n, 460, [&ui](std::string_view s) { return ui.measure(s, 12); });
    for (std::size_t j = 0; j < lines.size(); ++j)
        ui.text(kChatLine, lines[j], 24, h - 245 + 15 * static_cast<float>(j), 12);
    if (input) {
        ui.rect(kInputBox, 18, h - 103, 472, 18);
        ui.text(kGold, chat_input_text(ui, *input), 24, h - 101, 13);
    }
}

std::optional<float> compass_offset(float angle, float heading_deg) {
    // fmod keeps the sign of its first argument, so d lies in (-360, 360) and the two steps below
    // fold it into [-180, 180]; mark 0 at heading 350 gives -350, then 10, and an offset of about
    // 15.3.
    float d = std::fmod(angle - heading_deg, 360.0f);  // NaN for a heading that is not finite
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    // A mark exactly 90 degrees off is kept at the ±138 edge, inside the strip's 150-pixel
    // half-width; NaN fails this test and is dropped.
    if (!(std::fabs(d) <= 90.0f)) return std::nullopt;
    return 138.0f * d / 90.0f;
}

void compass(ui::UiRenderer& ui, float heading_deg, float w) {
    const float x = w / 2.0f - 150.0f;
    ui.panel(kCompassFill, hud_palette::kPanelBorder, x, 8, 300, 22);
    const float c = x + 150.0f;
    for (const Mark& m : kMarks) {
        const auto offset = compass_offset(m.angle, heading_deg);
        if (!offset) continue;
        if (m.text.size() == 1)
            ui.text_centered(kCardinal, m.text, c + *offset, 13, 13);
        else
            ui.text_centered(kMuted, m.text, c + *offset, 13, 11);
    }
    ui.rect(kGold, c - 1, 9, 2, 5);
    ui.rect(kGold, c - 1, 24, 2, 5);
}

void radar(ui::UiRenderer& ui, std::span<const Dot> dots, std::size_t shown, float w) {
    const float x = w - 158.0f;
    window(ui, "Nearby", x, 92, 142, 142);
    // The radar centre is the middle of the 142-wide window; dots span ±63 across and ±49 down.
    const float cx = x + 71.0f, cy = 177.0f;
    ui.rect(kRadarCross, cx - 0.5f, 126, 1, 100);
    ui.rect(kRadarCross, x + 8, 176.5f, 126, 1);
    dots_at(ui, dots, cx, cy, 63, 49);
    ui.rect(kGold, cx - 2.5f, 174.5f, 5, 5);
    const std::string count = std::to_string(shown) + " nearby";
    ui.text(kMuted, count, x + 133 - ui.measure(count, 10), 101, 10);
}

std::optional<std::array<float, 2>> map_facing_tick(float facing) {
    if (!std::isfinite(facing)) return std::nullopt;
    // A facing of 0 puts the tick 11 pixels straight up the screen, at (0, -11).
    return std::array{-11.0f * std::sin(facing), -11.0f * std::cos(facing)};
}

void map_window(ui::UiRenderer& ui, std::string_view zone, std::span<const Dot> dots, std::size_t total, float facing,
                float w, float h) {
    const float X = w / 2.0f - 220.0f, Y = h / 2.0f - 235.0f;
    window(ui, "Map \xE2\x80\x94 " + std::string(zone), X, Y, 440, 470);
    ui.panel(kMapField, kBronze, X + 16, Y + 44, 408, 366);
    // Seven lines on each axis cut the 408 by 366 field into 8 columns of 51 and 8 rows of 45.75.
    for (int k = 1; k <= 7; ++k) {
        ui.rect(kMapGrid, X + 16 + 51.0f * static_cast<float>(k), Y + 44, 1, 366);
        ui.rect(kMapGrid, X + 16, Y + 44 + 45.75f * static_cast<float>(k), 408, 1);
    }
    ui.text_centered(kMuted, "N", X + 220, Y + 46, 11);
    // The centre of the field: X + 16 + 204 across and Y + 44 + 183 down.
    const float cx = X + 220.0f, cy = Y + 227.0f;
    dots_at(ui, dots, cx, cy, 196, 175);
    ui.rect(kGold, cx - 3, cy - 3, 6, 6);
    if (const auto tick = map_facing_tick(facing)) ui.rect(kGold, cx + (*tick)[0] - 1, cy + (*tick)[1] - 1, 2, 2);
    ui.text(kMuted, std::to_string(total) + " entities in zone", X + 16, Y + 420, 12);
    ui.text(kMuted, "red NPC \xE2\x80\xA2 blue PC \xE2\x80\xA2 gold you", X + 16, Y + 442, 12);
}

}  // namespace ov::screens
