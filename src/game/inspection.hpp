// Inspections in both directions: another player asks to see the player's equipment (answered
// with the worn items and the player's note for that character), and the answer to the
// player's own inspection of an actor, kept for the inspect window while it is the actor the
// player asked about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/records.hpp"

namespace ov::inspection {

inline constexpr std::uint16_t kAnswerOpcode = 0x2403;
/// The open-window code of the inspect window.
inline constexpr std::uint8_t kInspectWindow = 15;

struct State {
    std::optional<std::uint16_t> target;      ///< the actor the player asked to inspect
    std::vector<net::InspectItem> equipment;  ///< the last answer's rows (an empty name: an empty slot)
    std::string note;                         ///< the last answer's note
};

/// Who the player is, for the key of the inspection notes: "{endpoint}/{account}/{character}"
/// in lower case.
struct Identity {
    std::string_view login_endpoint;
    std::string_view account;
    std::string_view character;
};
std::string note_key(const Identity& who);

}  // namespace ov::inspection
