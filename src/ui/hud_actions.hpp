// The player's quick actions on the HUD: the column of eight memorized spell gems at the right
// edge and the ten-button hot bar at the bottom centre with its page selector, and the art of
// discipline buttons (icon, learned mark, reuse countdown, tooltip) that the discipline windows
// share. Every gem and hot-bar button is registered as a hot source, so the window event handler
// can press, drag and drop them between frames; the gems also report clicks themselves, the hot
// bar only page changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "game/discipline_reuse.hpp"
#include "game/inventory.hpp"
#include "settings/character_actions.hpp"
#include "ui/ui.hpp"
#include "ui/ui_action.hpp"

namespace ov::db {
struct Db;
}
namespace ov::profile {
struct Profile;
}

namespace ov::screens {

inline constexpr std::size_t kSpellGems = 8;

/// Per gem: the icon number of its memorized spell, or nothing for an empty gem.
using GemIcons = std::span<const std::optional<std::uint32_t>>;
/// Per gem: milliseconds until it is ready (0 = ready).
using GemCooldowns = std::span<const std::uint64_t>;

enum class GemClickKind : std::uint8_t { Left, Right };

struct GemClick {
    std::size_t gem = 0;
    GemClickKind kind = GemClickKind::Left;
    bool operator==(const GemClick&) const = default;
};

/// The gem column's side m and left edge x; gem i stands at y = 250 + (m + 4) i.
struct GemLayout {
    float m = 0, x = 0;
    static GemLayout of(float w, float h);
    float y(std::size_t gem) const { return 250.0f + (m + 4.0f) * static_cast<float>(gem); }
};

/// The gem column: the last gem that took a left or right click this frame, with the kind.
std::optional<GemClick> spell_gem_bar(ui::UiRenderer& ui, GemIcons gems, std::size_t count, GemCooldowns cooldowns,
                                      float w, float h);

/// A cooling gem's dark cover and its whole seconds left, rounded up; nothing when ready.
void gem_cooldown(ui::UiRenderer& ui, std::uint64_t remaining_ms, float x, float y, float size);

/// The hot bar's button side P, pitch p, first button's left edge x0 and top y.
struct HotbarLayout {
    float P = 0, p = 0, x0 = 0, y = 0;
    static HotbarLayout of(float w, float h);
    float button_x(std::size_t k) const { return x0 + static_cast<float>(k) * p; }
};

/// What the hot bar draws from.
struct HotbarView {
    const hotbar::CharacterActions& actions;
    GemIcons gems;
    GemCooldowns cooldowns;
    const inventory::Items& items;
    std::optional<std::uint64_t> held_slot;     ///< the slot under a held left button
    std::optional<std::uint64_t> dragged_slot;  ///< the slot being dragged
    bool social_running = false;
};

/// The ten buttons of the current page with the page selector; `UiAction::HotbarPage` with the
/// new page (0..9) when a page box took the click. Presses on the buttons go through their hot
/// sources between frames.
std::optional<UiAction> hotbar(ui::UiRenderer& ui, const HotbarView& view, float w, float h);

/// What discipline art reads: the spell data, the learned disciplines, the reuse times.
struct DisciplineArt {
    const profile::Profile* profile = nullptr;  ///< none before the profile arrives
    const db::Db* db = nullptr;                 ///< none without game data
    const discipline::Reuse& reuse;
    std::uint64_t now_ms = 0;  ///< on the reuse times' clock
};

/// The art of every Discipline button on the current hot-bar page.
void discipline_hotbar_art(ui::UiRenderer& ui, const hotbar::CharacterActions& actions, const DisciplineArt& art,
                           float w, float h);

/// One discipline button's art in the square (x, y, S).
void discipline_button_art(ui::UiRenderer& ui, std::uint32_t spell_id, const DisciplineArt& art, float x, float y,
                           float S);

/// The countdown text of a discipline: "{}d", "{}h", "{}m" or "{}s", each rounded up.
std::string reuse_countdown(std::uint64_t remaining_ms);

}  // namespace ov::screens
