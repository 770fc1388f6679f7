// The command interpreter: the one way every command line of the client takes effect. It takes
// the lines the player types, the key bindings' postures, the hot bar's and the abilities'
// commands, the steps of socials, the hail and the spell book's posture lines. A line is either
// a command of the vocabulary (a slash, a word of at most 15 letters matched without regard to
// ASCII case, then an argument) or speech (speech.hpp): plain text, the channel words, and every
// slash word the vocabulary lacks, which is said whole for the server to interpret.
//
// The vocabulary is one table of words and their handlers (commands.cpp, `kWords`): a new word
// is one row there.
//
// Each command checks its own preconditions, reports its refusals and results as chat lines,
// and sends its request unsequenced; a request counts as made only when it was queued, and a
// command that says it did something says so only then ("... could not be queued for the server."
// otherwise, with a pending invitation or resurrection offer kept for another try).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "actions/host.hpp"

namespace ov::db {
struct Db;
}

namespace ov::commands {

/// Opcodes the vocabulary sends (the ability messages are in the table of commands.cpp).
inline constexpr std::uint16_t kAppearanceOpcode = 0x7c32;
inline constexpr std::uint16_t kRandomOpcode = 0x5534;
inline constexpr std::uint16_t kInviteOpcode = 0x1b48;
inline constexpr std::uint16_t kJoinOpcode = 0x7bc7;
inline constexpr std::uint16_t kLeaveOpcode = 0x0e76;
inline constexpr std::uint16_t kAssistOpcode = 0x7709;
inline constexpr std::uint16_t kResurrectOpcode = 0x6219;
inline constexpr std::uint16_t kConsentOpcode = 0x1081;
inline constexpr std::uint16_t kSplitOpcode = 0x4848;

/// The appearance kind of a posture and its values.
inline constexpr std::uint16_t kPostureKind = 14;
inline constexpr std::uint32_t kStanding = 100, kSitting = 110, kCrouching = 111;

/// A camp takes this long, in seconds of the client clock.
inline constexpr double kCampSeconds = 30.0;

/// What the interpreter reads of the application besides the parts, this frame.
struct Context {
    double now_s = 0.0;               ///< client-clock seconds
    bool placed = false;              ///< the own spawn has been placed in the zone
    bool moving = false;              ///< the player is moving
    bool in_water = false;            ///< the player is in water
    bool mouse_looking = false;       ///< the pointer steers the camera
    std::array<float, 3> position{};  ///< the player's model origin, server axes
    float heading = 0.0f;             ///< the player's heading, as the location line logs it
    float origin_offset = 0.0f;       ///< the model origin's height above the server position
    const db::Db* db = nullptr;       ///< the game data, none without it
};

/// Interprets one command line (see the top of this file). Blank lines do nothing.
void send_chat(actions::Parts& p, const Context& c, std::string_view line);

/// One command as the word table hands it to its handler.
struct Command {
    actions::Parts& p;
    const Context& c;
    std::string_view line;      ///< the whole trimmed line, slash included
    std::string_view word;      ///< lower-cased, without the slash
    std::string_view argument;  ///< trimmed; empty when there is none
};

using Handler = void (*)(Command&);

struct Word {
    std::string_view word;
    Handler run;
};

/// The vocabulary, one row per word (aliases are rows of their own with the same handler).
std::span<const Word> words();

}  // namespace ov::commands
