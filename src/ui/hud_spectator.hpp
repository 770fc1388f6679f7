// The spectator HUD: while the client observes another character, these three displays replace
// the player panel, the group panel and the chat window. A header names the observed character
// with its level, class, health, zone and the group's status line; a party panel lists the
// observed group from its status file; a story box shows the newest lines of the chat log.
// Read-only: they draw and return nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "game/chat_log.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

/// One row of the party panel.
struct PartyMember {
    std::string_view name;
    float health = 1.0f;  ///< fraction, nominally 0..1
    bool in_combat = false;
};

/// The party panel shows at most this many members.
inline constexpr std::size_t kPartyRows = 6;

/// The header: the observed character (left box) and the zone with the status line (right box,
/// against the surface width `w`); an empty status shows "OBSERVING".
void spectator_hud(ui::UiRenderer& ui, std::string_view name, std::string_view zone, std::uint8_t level, float health,
                   float w, std::string_view class_name, std::string_view status);

/// The party panel, a "Fellowship" window of the first six members; nothing for an empty list.
void spectator_party(ui::UiRenderer& ui, std::span<const PartyMember> members, float w);

/// The story box at the bottom left: the last four wrapped lines of the four newest log lines.
void spectator_chat(ui::UiRenderer& ui, const chat_log::Log& log, float w, float h);

}  // namespace ov::screens
