// The pet window (window 12): the player's pet with its level and health,
// nine command buttons and the pet's active spell effects eight a page. The effects page is the
// pet state's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::entity {
struct Entity;
}
namespace ov::pet {
struct State;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

struct PetView {
    const entity::Entity* pet = nullptr;  ///< the player's pet actor (pet::State::primary), none without one
    const pet::State& state;
    const db::Db* db = nullptr;  ///< none without game data
    float w = 1, h = 1;
};

inline constexpr std::size_t kPetEffectsPerPage = 8;

/// The text's first `count` characters (UTF-8 code points; a character is never split).
std::string first_characters(std::string_view text, std::size_t count);

/// 420 x 420, centred: Close, PetCommand (the nine buttons) and PetEffectsPage.
std::optional<UiAction> pet_window(ui::UiRenderer& ui, const PetView& v);

}  // namespace ov::screens
