/*
 * Draws the three spectator displays with fixed pixel layouts: two header boxes at the top-left
 * and top-right corners, a party window under the left box, and a story box anchored to the bottom
 * edge. Each function draws its panel first and then the contents over it, and keeps no state.
 * Only the right header box and the story box depend on the surface size.
 */
#include "ui/hud_spectator.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ascii.hpp"
#include "ui/chat_text.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace ov::screens {
namespace {

constexpr ui::Color kLiveMark{0.88f, 0.2f, 0.16f, 1.0f};
constexpr ui::Color kLiveCaption{0.92f, 0.78f, 0.48f, 1.0f};
constexpr ui::Color kHeaderRule{0.62f, 0.48f, 0.24f, 0.68f};
constexpr ui::Color kStatusText{0.78f, 0.71f, 0.59f, 1.0f};
constexpr ui::Color kInCombat{0.94f, 0.34f, 0.22f, 1.0f};
constexpr ui::Color kOutOfCombat{0.33f, 0.74f, 0.46f, 1.0f};
constexpr ui::Color kStoryFill{0.025f, 0.03f, 0.039f, 0.74f};
constexpr ui::Color kStoryTitle{0.88f, 0.74f, 0.44f, 1.0f};
constexpr ui::Color kStoryRule{0.6f, 0.45f, 0.22f, 0.55f};
constexpr ui::Color kStoryLine{0.88f, 0.86f, 0.79f, 1.0f};

// The story box shows this many of the newest log lines, and as many wrapped lines.
constexpr std::size_t kStoryLines = 4;

}  // namespace

void spectator_hud(ui::UiRenderer& ui, std::string_view name, std::string_view zone, std::uint8_t level, float health,
                   float w, std::string_view class_name, std::string_view status) {
    // Left box, 302 by 98 at the top-left corner; the caption, name, level line and health bar
    // stack inside it from y 25 down to 104.
    ui.panel(hud_palette::kPanelFill, hud_palette::kPanelBorder, 16, 16, 302, 98);
    ui.rect(kLiveMark, 29, 29, 8, 8);
    ui.text(kLiveCaption, "LIVE  \u2022  MENTOR VIEW", 44, 25, 11);
    ui.text_serif(palette::kTitleWhite, name, 28, 43, 23);
    ui.text(palette::kMuted, "LEVEL " + std::to_string(level) + "  \u2022  " + upper_caption(class_name), 28, 70, 12);
    ui.bar(hud_palette::kBarTrack, hud_palette::kHealthRed, 28, 91, 276, 13, health);

    // The right box sits 16 pixels from the right edge: x = w - 254 with width 238 ends at w - 16.
    ui.panel(hud_palette::kPanelFill, hud_palette::kPanelBorder, w - 254, 16, 238, 63);
    ui.text_serif(palette::kTitleWhite, zone, w - 240, 24, 19);
    ui.rect(kHeaderRule, w - 240, 49, 210, 1);
    ui.text(kStatusText, status.empty() ? std::string_view("OBSERVING") : status, w - 240, 54, 11);
}

void spectator_party(ui::UiRenderer& ui, std::span<const PartyMember> members, float /*w*/) {
    if (members.empty()) return;
    // Members beyond kPartyRows are dropped; the window grows 29 pixels per row plus 34 for its
    // title, so three members give a height of 121.
    const std::size_t n = std::min(members.size(), kPartyRows);
    window(ui, "Fellowship", 16, 128, 224, 29.0f * static_cast<float>(n) + 34.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const PartyMember& m = members[i];
        const float y = 165.0f + 29.0f * static_cast<float>(i);
        ui.rect(m.in_combat ? kInCombat : kOutOfCombat, 29, y + 3, 6, 6);
        ui.text(palette::kCream, m.name, 43, y - 1, 13);
        // NaN compares false: it reads 0%, as its bar is empty.
        const double shown = m.health > 0.0f ? std::min(m.health, 1.0f) : 0.0f;
        char percent[16];
        // Health 0.456 prints as 46%, and values above 1 read 100%, while the bar below receives
        // m.health unchanged.
        std::snprintf(percent, sizeof percent, "%.0f%%", 100.0 * shown);
        // Right-aligns the percentage so that it ends at x 228, inside the 224-wide window that
        // starts at 16.
        ui.text(palette::kMuted, percent, 228 - ui.measure(percent, 10), y, 10);
        ui.bar(hud_palette::kBarTrack, hud_palette::kHealthRed, 43, y + 16, 184, 7, m.health);
    }
}

void spectator_chat(ui::UiRenderer& ui, const chat_log::Log& log, float /*w*/, float h) {
    const float y0 = h - 114;
    ui.panel(kStoryFill, hud_palette::kPanelBorder, 16, y0, 470, 98);
    ui.text_serif(kStoryTitle, "The Tale Unfolds", 29, y0 + 8, 14);
    ui.rect(kStoryRule, 29, y0 + 29, 444, 1);
    // Start index of the newest kStoryLines entries; with fewer lines, first is 0 and every line
    // is copied, and an empty log gives an empty copy.
    const std::size_t first = log.lines.size() - std::min(kStoryLines, log.lines.size());
    const std::vector<std::string> newest(log.lines.begin() + static_cast<std::ptrdiff_t>(first), log.lines.end());
    // Wrapping uses the same 12-point measure as the drawing below and the 444-pixel width of the
    // rule.
    const auto lines =
        chat::fold_log(newest, kStoryLines, 444, [&ui](std::string_view s) { return ui.measure(s, 12); });
    for (std::size_t j = 0; j < lines.size(); ++j)
        ui.text(kStoryLine, lines[j], 29, y0 + 36 + 14 * static_cast<float>(j), 12);
}

}  // namespace ov::screens
