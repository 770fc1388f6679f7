/*
 * Draws the pet window. Without a pet it shows only a notice; with one it shows the pet's name,
 * level, a health bar, nine command buttons, and the pet's effects from pet::State, but only when
 * that record's spawn id matches the pet's. Effects are paged eight at a time through the shared
 * pager. The close box does not return early: later button clicks overwrite out, so the last
 * action in drawing order wins.
 */
#include "windows/pet.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/db.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "game/pet.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// The code is what PetCommand sends for that button.
struct CommandButton {
    std::string_view label;
    std::uint32_t code;
};
/// In drawing order: three rows of three.
constexpr std::array<CommandButton, 9> kCommands{{{"Attack", 7},
                                                  {"Back Off", 1},
                                                  {"Follow", 8},
                                                  {"Guard", 5},
                                                  {"Sit", 9},
                                                  {"Stand", 10},
                                                  {"Taunt", 11},
                                                  {"Health", 4},
                                                  {"Target", 0}}};

constexpr ui::Color kHealthFill{0.882f, 0.29f, 0.247f, 1.0f};
constexpr ui::Color kHealthFrame{0.1f, 0.1f, 0.13f, 0.92f};

// The effect's spell name from the game data, or "Spell" followed by its id, cut to 48 characters
// either way.
std::string effect_name(const db::Db* db, std::uint32_t spell_id) {
    if (db)
        if (const auto it = db->spells_by_id.find(spell_id); it != db->spells_by_id.end())
            return first_characters(it->second.n, 48);
    return first_characters("Spell " + std::to_string(spell_id), 48);
}

}  // namespace

std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    // Each step takes one lead byte and then every continuation byte (top bits 10) after it, so a
    // two-byte character counts as one; a count of 0 gives an empty string.
    for (std::size_t n = 0; end < text.size() && n < count; ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

std::optional<UiAction> pet_window(ui::UiRenderer& ui, const PetView& v) {
    const WindowBox box = WindowBox::centred(420, 420, v.w, v.h);
    std::optional<UiAction> out;
    if (window_with_close(ui, "Pet", box)) out = UiAction::Close{};
    const float x0 = box.x, y0 = box.y;
    if (!v.pet) {
        ui.text(kMuted, "No active pet.", x0 + 16, y0 + 48, 15);
        ui.text(kMuted, "Summon or charm a pet to view its status.", x0 + 16, y0 + 78, 12);
        return out;
    }
    const entity::Entity& pet = *v.pet;
    // The name is cleaned, then cut to 42 characters.
    ui.text(kGold, first_characters(entity::clean_name(pet.name), 42), x0 + 16, y0 + 40, 16);
    ui.text(kCream, "Level " + std::to_string(pet.level) + "    Health " + std::to_string(pet.hp_pct) + "%", x0 + 16,
            y0 + 64, 12);
    // The fill is capped at full even when the health is above 100%.
    ui.bar(kHealthFrame, kHealthFill, x0 + 16, y0 + 86, 388, 12, std::min(1.0f, pet.hp_pct / 100.0f));

    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        // Button i goes in column i % 3 and row i / 3: Guard (i = 3) lands at x0 + 16, y0 + 138.
        const float x = x0 + 16 + 130 * static_cast<float>(i % 3), y = y0 + 110 + 28 * static_cast<float>(i / 3);
        if (button(ui, kCommands[i].label, false, x, y, 124, 24)) out = UiAction::PetCommand{kCommands[i].code};
    }

    ui.text(kGold, "Pet effects", x0 + 16, y0 + 203, 12);
    const auto& record = v.state.pet;
    // A missing record, or one that still belongs to an earlier pet, shows the waiting line
    // instead of effects.
    if (!record || record->spawn_id != pet.spawn_id) {
        ui.text(kMuted, "Waiting for pet effect data.", x0 + 16, y0 + 229, 12);
        return out;
    }
    const Paging p = paging(v.state.page, record->buffs.size(), kPetEffectsPerPage);
    if (record->buffs.empty()) ui.text(kMuted, "No active effects reported.", x0 + 16, y0 + 229, 12);
    const std::size_t first = static_cast<std::size_t>(p.shown) * kPetEffectsPerPage;
    // The last page may hold fewer than eight effects.
    const std::size_t last = std::min(record->buffs.size(), first + kPetEffectsPerPage);
    for (std::size_t i = first; i < last; ++i)
        ui.text(kCream, effect_name(v.db, record->buffs[i].spell_id), x0 + 16,
                y0 + 225 + 19 * static_cast<float>(i - first), 12);
    const PagerLayout layout{.prev_x = 16,
                             .next_x = 324,
                             .y = 383,
                             .button_w = 80,
                             .button_h = 24,
                             .label_x = 165,
                             .label_y = 389,
                             .with_word = false};
    // The pager returns the page asked for by Previous or Next.
    if (const auto page = pager(ui, box, p, layout)) out = UiAction::PetEffectsPage{*page};
    return out;
}

}  // namespace ov::screens
