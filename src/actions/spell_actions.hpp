// Spell gems and spell learning: casting a gem, forgetting it, memorising a spell from the book
// into an empty gem, and scribing a scroll from the cursor into an empty book slot. The client
// refuses only on its own timers and rules and otherwise sends one request; the server's answers
// (applied by the game state) confirm the gem or the book, restart the timers and end the
// pending request.
//
// Learning is a local count-down: the player sits with the spell book open and keeps still;
// every step the learning makes progress, and when it is complete the memorise-spell request goes
// out. Moving, fighting, casting, swimming, standing up or closing the book interrupts it and
// nothing is sent.
#pragma once

#include <cstdint>
#include <string>

#include "actions/host.hpp"
#include "common/bytes.hpp"

namespace ov::db {
struct Db;
}

namespace ov::spell_actions {

/// Opcodes of the cast and the memorise-spell messages (both sent unsequenced).
inline constexpr std::uint16_t kCastOpcode = 0x304b;
inline constexpr std::uint16_t kMemorizeOpcode = 0x308e;
/// The spell book window's code.
inline constexpr std::uint8_t kSpellbookWindow = 2;

/// What the spell actions read of the world this frame besides the parts.
struct Context {
    const db::Db* db = nullptr;  ///< none without game data
    std::uint64_t now_ms = 0;    ///< client-clock milliseconds
    double now_s = 0.0;          ///< the same clock in seconds
    bool moving = false;         ///< the player is moving
    bool in_water = false;       ///< the player is in water
};

/// Milliseconds until `gem` may cast `spell`: the gem's own readiness and the global recovery,
/// and at least the remaining reuse of the spell's timer group when the tables name one.
std::uint64_t gem_remaining(const game::Session& session, const db::Db* db, std::uint64_t gem, std::uint32_t spell,
                            std::uint64_t now_ms);

/// Casts the spell memorised in `gem` at the target (or the player), or refuses: silently while
/// it cannot be asked at all, with a chat line for an empty or unready gem.
void cast_gem(actions::Parts& p, const Context& c, std::uint64_t gem);

/// Sends a cast message another action built (an item's click effect, a discipline) while the
/// player is in world and alive; once it is queued a camp countdown ends. False when it was not
/// sent, with nothing reported.
bool send_cast_request(actions::Parts& p, ByteSpan payload);

/// Sends the memorise-spell message (slot, spell, action) when connected; once it is queued it
/// is the one request awaiting the server and the chat log says so.
void send_spell_update(actions::Parts& p, std::uint32_t slot, std::uint32_t spell, std::uint32_t action,
                       std::uint64_t now_ms);

/// Forgets a gem at once (action 2), or starts memorising `spell` into gem `slot` (action 1) or
/// scribing the scroll on the cursor into book slot `slot` (action 0): the spell book opens, the
/// player sits and the learning begins. Refusals are chat lines; a combat skill tome on the
/// cursor is no scroll to scribe.
void request_spell_update(actions::Parts& p, const Context& c, std::uint32_t slot, std::uint32_t spell,
                          std::uint32_t action);

/// Ends a learning in progress without sending anything; true when there was one.
bool cancel_spell_learning(actions::Parts& p);

/// Keeps the player's posture and the spell book window consistent: opening the book sits the
/// player down (and refuses while moving or in some poses), getting up closes it, closing it
/// stands up a player this client sat down. `moving_keys`: movement keys are held this frame.
void sync_spellbook_posture(actions::Parts& p, const Context& c, bool moving_keys);

/// One frame of a learning in progress: interrupted when it may not go on, else one step; the
/// request is sent when it completes. `keys_moving`: movement keys are held or the keyboard is
/// blocked while a zone loads.
void learning_step(actions::Parts& p, const Context& c, bool keys_moving);

/// The chat lines of the spell actions.
inline constexpr const char* kNoSpell = "No spell memorized in that slot.";
inline constexpr const char* kNotReady = "Spell recovery time not yet met.";
inline constexpr const char* kUpdateNotQueued = "Spellbook or gem update could not be queued for the server.";
inline constexpr const char* kWaitingForServer = "Waiting for the server to update your spellbook or gem.";
inline constexpr const char* kWaitingForReply =
    "Waiting for the server's spellbook reply. Reconnect if the reply is lost.";
inline constexpr const char* kAlreadyMemorized = "That spell is already memorized.";
inline constexpr const char* kGemOccupied = "Right-click the occupied gem to forget it first.";
inline constexpr const char* kCannotLearn = "Your class or level cannot learn this spell.";
inline constexpr const char* kHoldStill = "Stop moving, fighting and casting before learning a spell.";
inline constexpr const char* kStopMoving = "Stop moving before opening your spellbook.";
inline constexpr const char* kTomeNotScroll =
    "This is a combat skill tome, not a spellbook scroll. Put it on your cursor and give it to your class "
    "guildmaster; the server confirms learning.";
inline constexpr const char* kWrongState = "You cannot open your spellbook in your current state.";

}  // namespace ov::spell_actions
