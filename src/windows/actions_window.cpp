/*
 * This draws the Actions window, which has four tabs. actions_tab_buttons maps the selected tab,
 * and for Socials the stored page, to a list of hotbar buttons. actions_window lays that list out
 * in two columns and registers each button as a hot source so the hot bar can drag or use it. A
 * right click on an ability or social button asks for its editor. Tab clicks, paging and the extra
 * buttons come back as UiActions for the caller to apply.
 */
#include "windows/actions_window.hpp"

#include <array>
#include <string>
#include <string_view>

#include "ui/ui.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

using hotbar::Button;
using hotbar::ButtonKind;

constexpr std::array<std::string_view, 4> kTabs{"Combat", "Socials", "Abilities", "Main"};
// These values are the indices of the matching names in kTabs.
constexpr std::uint64_t kCombat = 0, kSocials = 1, kAbilities = 2, kMain = 3;
constexpr std::uint64_t kSocialsPerPage = 12;
// Ten pages of 12 give social values 0..119.
constexpr std::uint64_t kSocialPages = 10;
constexpr ui::Color kSelectedTab{0.24f, 0.2f, 0.1f, 1.0f};

// A tab button: the selected one dark gold with a gold label, the others plain with a muted one.
bool tab_button(ui::UiRenderer& ui, std::string_view label, bool selected, float x, float y) {
    constexpr float w = 91, h = 26;
    const bool hover = hovered(ui, x, y, w, h);
    const ui::Color fill = selected ? kSelectedTab : hover ? window_colors::kButtonHover : window_colors::kButtonIdle;
    ui.panel(fill, window_colors::kButtonEdge, x, y, w, h);
    ui.text_centered(selected ? kGold : kMuted, label, x + w / 2, y + h / 2 - 6.5f, 13);
    return ui.clicked_in(x, y, w, h);
}

}  // namespace

// Socials clamps the page to 9: page 3 yields Social 36..47. Abilities yields Ability 0..5, and
// Main yields Action 0..8. Combat, or any unknown tab, yields Ability 6..9.
std::vector<Button> actions_tab_buttons(std::uint64_t tab, std::uint64_t social_page) {
    std::vector<Button> out;
    auto range = [&](ButtonKind kind, std::uint64_t first, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) out.push_back({kind, first + i});
    };
    switch (tab) {
        case kSocials:
            range(ButtonKind::Social, kSocialsPerPage * std::min(social_page, kSocialPages - 1), kSocialsPerPage);
            break;
        case kAbilities:
            range(ButtonKind::Ability, 0, 6);
            break;
        case kMain:
            range(ButtonKind::Action, 0, 9);
            break;
        default:
            range(ButtonKind::Ability, 6, 4);
            break;
    }
    return out;
}

std::optional<UiAction> actions_window(ui::UiRenderer& ui, const ActionsView& v) {
    // Without a record, nothing is drawn and no click is taken.
    if (!v.record) return std::nullopt;
    const hotbar::CharacterActions& record = *v.record;
    const WindowBox b = WindowBox::centred(420, 355, v.w, v.h);
    if (window_with_close(ui, "Actions", b)) return UiAction::Close{};
    // Tabs are 91 wide at a 95 step, leaving a 4-pixel gap. A click returns immediately, before
    // the buttons are drawn.
    for (std::uint64_t k = 0; k < kTabs.size(); ++k)
        if (tab_button(ui, kTabs[k], v.tab == k, b.x + 20 + 95 * static_cast<float>(k), b.y + 34))
            return UiAction::ShowActionsTab{k};

    const auto buttons = actions_tab_buttons(v.tab, record.social_page);
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        const Button& button_n = buttons[n];
        const float x = b.x + 20 + 194 * static_cast<float>(n % 2);
        const float y = b.y + 72 + 32 * static_cast<float>(n / 2);
        // The hot bar's pointer runs and carries the entry; the window only keeps its left click
        // from reaching what lies beneath.
        ui.hot_sources.push_back({x, y, 182, 28, ui.layer_count(), hotbar::Source{std::nullopt, button_n}});
        // The button's return value is ignored here, since the hot source handles its use.
        button(ui, record.label(button_n), false, x, y, 182, 28);
        // Only Ability and Social buttons can be edited by a right click.
        if (button_n.kind != ButtonKind::Ability && button_n.kind != ButtonKind::Social) continue;
        if (!ui.right_clicked_in(x, y, 182, 28)) continue;
        if (button_n.kind == ButtonKind::Ability) return UiAction::EditAbilitySlot{button_n.value};
        return UiAction::EditSocial{button_n.value};
    }

    if (v.tab == kCombat || v.tab == kAbilities) {
        const bool combat = v.tab == kCombat;
        ui.text(kMuted, combat ? "/doability 7-10: four combat slots" : "/doability 1-6: six ability slots", b.x + 20,
                b.y + 218, 12);
        ui.text(kMuted, "Hotbuttons linked to a slot follow its current assignment.", b.x + 20, b.y + 241, 11);
        if (combat && button(ui, "Combat abilities", false, b.x + 20, b.y + 272, 180, 28))
            return UiAction::OpenCombatAbilities{};
    } else if (v.tab == kSocials) {
        // The page is clamped again, so a stored page above 9 is shown and stepped from page 10.
        const std::uint64_t s = std::min(record.social_page, kSocialPages - 1);
        if (button(ui, "<", false, b.x + 20, b.y + 280, 55, 24))
            return UiAction::SocialsPage{(s + kSocialPages - 1) % kSocialPages};
        if (button(ui, ">", false, b.x + 345, b.y + 280, 55, 24)) return UiAction::SocialsPage{(s + 1) % kSocialPages};
        ui.text(kCream, "Social page " + std::to_string(s + 1) + " / 10", b.x + 90, b.y + 285, 13);
    }
    ui.text(kMuted, "Click to use; drag to hotbar. Right-click a slot to edit.", b.x + 20, b.y + 315, 12);
    ui.text(kMuted, "The server validates training, class, range and reuse.", b.x + 20, b.y + 332, 11);
    return std::nullopt;
}

}  // namespace ov::screens
