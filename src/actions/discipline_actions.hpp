// Using a discipline: the client checks that the player may act, that the server listed the
// discipline as learned and that its reuse group is ready, then sends the cast message with the
// discipline slot. Only the server's reuse message starts a group's timer. The disciplines
// window's "Hotkey" carries a discipline to a combat or hot-bar button.
#pragma once

#include <cstdint>

#include "actions/host.hpp"

namespace ov::db {
struct Db;
}

namespace ov::discipline_actions {

/// The cast message's opcode (a discipline is a cast in the discipline slot).
inline constexpr std::uint16_t kCastOpcode = 0x304b;
/// The open-window codes of the disciplines window and the combat abilities window.
inline constexpr std::uint8_t kDisciplinesWindow = 26;
inline constexpr std::uint8_t kCombatAbilitiesWindow = 27;

/// What the discipline actions read of the application besides the parts.
struct Context {
    const db::Db* db = nullptr;  ///< none without game data
    std::uint64_t now_ms = 0;    ///< client-clock milliseconds
    bool placed = false;         ///< the own spawn has been placed after zone entry
};

/// Uses discipline `id` on the target (or the player), or refuses with one chat line.
void use_discipline(actions::Parts& p, const Context& c, std::uint32_t id);

/// Carries a learned discipline as a button to be dropped on a combat or hot-bar button: the
/// combat abilities window opens and the chat log says how. Nothing for an unlearned id.
void place_discipline(actions::Parts& p, std::uint32_t id);

inline constexpr const char* kCannotUse = "No discipline request sent: you must be in world with a learned discipline.";
inline constexpr const char* kNotSent = "Not connected in world; no discipline request sent.";
inline constexpr const char* kPlaceHint =
    "Place the discipline in a combat button or ordinary hotbar slot. Escape cancels.";

}  // namespace ov::discipline_actions
