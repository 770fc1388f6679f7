/*
 * Draws the fixed HUD panels from values the caller prepared: the player panel with four resource
 * bars and the zone box, the target panel, the group window, the casting bar and the row of window
 * buttons. Positions are fixed pixel offsets. Only the placement of the right-hand and centred
 * panels depends on w, and that of the bottom ones on h. Every bar fraction passes through unit,
 * so out-of-range or NaN values draw as an empty or full bar. environment_status and endurance_row
 * only build text, and button_bar alone returns a choice.
 */
#include "ui/hud_panels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// Clamps to 0..1. A NaN fails the > test and gives 0, as do negatives and negative infinity, while
// positive infinity gives 1.
float unit(float f) { return f > 0.0f ? std::min(f, 1.0f) : 0.0f; }  // NaN gives 0

// One resource row: its label, the label's y, and the bar's rectangle and colour.
struct ResourceRow {
    std::string_view label;
    ui::Color label_color;
    float label_y;
    float x, y, w, h;
    ui::Color fill;
};

// Rows in the order HP, MP, END, XP, matched by index to the fractions in hud_with_resources.
constexpr std::array<ResourceRow, 4> kRows{{
    {"HP", {0.94f, 0.74f, 0.67f, 1.0f}, 66, 52, 67, 236, 13, hud_palette::kHealthRed},
    {"MP", {0.64f, 0.78f, 1.0f, 1.0f}, 84, 52, 85, 236, 8, hud_palette::kManaBlue},
    {"END", {0.94f, 0.78f, 0.38f, 1.0f}, 99, 56, 101, 232, 12, {0.86f, 0.65f, 0.18f, 1.0f}},
    {"XP", {0.9f, 0.78f, 0.45f, 1.0f}, 118, 52, 119, 236, 8, {0.78f, 0.6f, 0.16f, 1.0f}},
}};

// The first eleven buttons with the window codes they open; window_button supplies the twelfth.
constexpr std::array<WindowButton, kWindowButtons - 1> kButtons{{{"Inv", 1},
                                                                 {"Spells", 2},
                                                                 {"Skills", 8},
                                                                 {"Actions", 18},
                                                                 {"Pet", 12},
                                                                 {"Map", 9},
                                                                 {"Track", 16},
                                                                 {"Guild", 17},
                                                                 {"Raid", 22},
                                                                 {"Friends", 10},
                                                                 {"Inspect", 15}}};

}  // namespace

EnduranceRow endurance_row(const std::optional<Endurance>& endurance) {
    // With no endurance the bar is empty and shows "--"; with an unknown maximum it is empty and
    // shows "? ".
    if (!endurance) return {0.0f, "--"};
    const std::string current = std::to_string(endurance->current);
    if (!endurance->maximum) return {0.0f, current + " / ?"};
    const std::uint32_t max = *endurance->maximum;
    // A maximum of 0 gives 0 instead of dividing by zero. For example, 50 of 200 gives 0.25 and
    // "50 / 200". A current above the maximum gives more than 1, which unit clamps when drawn.
    const float fraction = max == 0 ? 0.0f : static_cast<float>(endurance->current) / static_cast<float>(max);
    return {fraction, current + " / " + std::to_string(max)};
}

void hud_with_resources(ui::UiRenderer& ui, const PlayerPanel& p, float w) {
    ui.panel(hud_palette::kPanelFill, hud_palette::kPanelBorder, 14, 14, 288, 130);
    ui.text_serif(kTitleWhite, p.name, 28, 23, 20);
    ui.text(kMuted, "LEVEL " + std::to_string(p.level) + "  \xE2\x80\xA2  " + upper_caption(p.class_name), 28, 48, 12);

    const EnduranceRow end = endurance_row(p.endurance);
    // This order must match kRows.
    const std::array<float, 4> fractions{p.health, p.mana, end.fraction, p.experience};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const ResourceRow& r = kRows[i];
        ui.text(r.label_color, r.label, 28, r.label_y, 10);
        ui.bar(hud_palette::kBarTrack, r.fill, r.x, r.y, r.w, r.h, unit(fractions[i]));
    }
    // The endurance text sits on the END bar, which spans x 56..288 and y 101..113.
    ui.text({1.0f, 0.95f, 0.8f, 1.0f}, end.text, 180, 100, 10);

    ui.panel(hud_palette::kPanelFill, hud_palette::kPanelBorder, w - 244, 14, 230, 58);
    ui.text_serif(kTitleWhite, p.zone_label, w - 230, 22, 18);
    ui.rect({0.62f, 0.48f, 0.24f, 0.65f}, w - 230, 47, 202, 1);
    ui.text(kMuted, p.status, w - 230, 52, 11);
}

std::string environment_status(float minutes, bool known, std::optional<std::uint32_t> weather) {
    std::string time = "--:--";
    if (known && std::isfinite(minutes)) {
        // fmod keeps the sign of `minutes`, so a negative remainder is raised by a day. For
        // example, -30 gives 1410 and shows 23:30, and 1500 gives 60 and shows 01:00.
        float m = std::fmod(minutes, 1440.0f);
        if (m < 0.0f) m += 1440.0f;
        // A remainder of -0.0001 plus 1440 rounds to 1440 in floats: it is the last minute.
        const int whole = std::clamp(static_cast<int>(std::floor(std::max(m, 0.0f))), 0, 1439);
        time = fmt::format("{:02}:{:02}", whole / 60, whole % 60);
    }
    std::string_view sky = "UNKNOWN";
    // Only weather kinds 0, 2 and 49 have names; an absent or any other kind shows UNKNOWN.
    if (weather == 0u)
        sky = "CLEAR";
    else if (weather == 2u)
        sky = "SNOW";
    else if (weather == 49u)
        sky = "RAIN";
    return time + " / " + std::string(sky);
}

void target_frame(ui::UiRenderer& ui, std::string_view name, std::string_view detail, const ui::Color& name_color,
                  float health, float w) {
    // The 284-wide panel is centred on w.
    const float x = w / 2.0f - 142.0f;
    ui.panel(hud_palette::kPanelFill, hud_palette::kPanelBorder, x, 34, 284, 64);
    ui.text_serif(name_color, name, x + 14, 42, 18);
    // The detail is right-aligned to x + 270.
    if (!detail.empty()) ui.text(kMuted, detail, x + 270 - ui.measure(detail, 11), 46, 11);
    ui.bar(hud_palette::kBarTrack, hud_palette::kHealthRed, x + 14, 75, 256, 13, unit(health));
}

void group_window(ui::UiRenderer& ui, std::span<const GroupMember> members) {
    if (members.empty()) return;
    const float n = static_cast<float>(members.size());
    // Grows 30 pixels per member: three members give a window 120 tall from y = 140.
    window(ui, "Group", 16, 140, 220, 30 + 30 * n);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const float row = 30.0f * static_cast<float>(i);
        ui.text(kCream, members[i].name, 28, 172 + row, 13);
        ui.bar(hud_palette::kBarTrack, hud_palette::kHealthRed, 28, 186 + row, 196, 8, unit(members[i].health));
    }
}

void cast_bar(ui::UiRenderer& ui, std::string_view spell, float progress, float w, float h) {
    // The 300-wide bar is centred, 116 pixels above the bottom, which is above the button row at h
    // - 92.
    const float x = w / 2.0f - 150.0f, y = h - 116.0f;
    ui.panel({0.051f, 0.051f, 0.063f, 0.92f}, kBronze, x, y, 300, 32);
    ui.text_centered(kGold, spell, x + 150, y + 4, 13);
    ui.bar(hud_palette::kBarTrack, hud_palette::kManaBlue, x + 8, y + 19, 284, 9, unit(progress));
}

WindowButton window_button(std::size_t k, bool trade_open) {
    // k 0..10 come from the table, and any larger k gives the twelfth button.
    if (k < kButtons.size()) return kButtons[k];
    return trade_open ? WindowButton{"Trade", 7} : WindowButton{"Help", 21};
}

std::optional<std::uint8_t> button_bar(ui::UiRenderer& ui, std::uint8_t open_code, bool trade_open, float w, float h) {
    // 12 buttons at pitch 62 less the last 4-pixel gap make 744 - 4 = 740, the width button_bar_x0
    // centres.
    const float x0 = button_bar_x0(w), y = h - 92.0f;
    std::optional<std::uint8_t> pressed;
    for (std::size_t k = 0; k < kWindowButtons; ++k) {
        const WindowButton b = window_button(k, trade_open);
        // The button whose code equals open_code is drawn active.
        if (button(ui, b.label, b.code == open_code, x0 + 62.0f * static_cast<float>(k), y, 58, 22)) pressed = b.code;
    }
    return pressed;
}

}  // namespace ov::screens
