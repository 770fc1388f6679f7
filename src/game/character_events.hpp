// The server events that keep the player's own character up to date: the profile of each zone
// entry, the spell gems and spell book with their acknowledgements, discipline lists and reuse,
// casts and their interruptions, buffs, mana and endurance, experience and level, skills, food
// and water, coins and the surname. One handler per event kind; each takes only the states it
// changes, then the chat log when it writes sentences, the event, and what it reads (game data,
// own spawn id, clock). What an event asks of modules above this folder (the player model, the
// camp) leaves as the handler's result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "game/casting.hpp"
#include "game/character.hpp"
#include "game/chat_log.hpp"
#include "game/discipline_reuse.hpp"
#include "game/guild.hpp"
#include "game/spell_ready.hpp"
#include "game/spellbook.hpp"
#include "net/event.hpp"

namespace ov::db {
struct Db;
}  // namespace ov::db

namespace ov::character {

/// The player model a newly accepted profile asks for.
struct Look {
    std::uint32_t race = 0;
    std::uint32_t gender = 0;
    std::uint8_t face = 0;
    bool operator==(const Look&) const = default;
};

/// A new profile replaces the old one with its buffs, air and endurance, restores the gem
/// timers, ends the spell requests and the cast bar and sets the guild. Nothing (and a warning)
/// when the bytes do not decode; else the look for the player model.
std::optional<Look> apply(State& character, spell_ready::Gems& gems, spellbook::State& book,
                          spellbook::Requests& requests, casting::State& casting, guild::State& guild,
                          const connect::Event::PlayerProfile& e, const db::Db* db, std::uint64_t now_ms);
/// A gem or book acknowledgement: gem timers, the profile's gem or book slot, and the answer
/// to the pending request ("Spell scribed.", "Spell memorized.", "Spell gem cleared.").
void apply(State& character, spell_ready::Gems& gems, spellbook::Requests& requests, casting::State& casting,
           chat_log::Log& chat, const connect::Event::SpellGemAck& e, const db::Db* db, std::uint16_t own_id,
           std::uint64_t now_ms);
void apply(spell_ready::Gems& gems, const connect::Event::LinkedSpellReuse& e, std::uint64_t now_ms);
void apply(State& character, const connect::Event::DisciplineList& e);
void apply(discipline::Reuse& reuse, const connect::Event::DisciplineReuse& e, std::uint64_t now_ms);
void apply(State& character, spellbook::State& book, chat_log::Log& chat, const connect::Event::SpellbookSwapped& e);
void apply(State& character, spellbook::State& book, spellbook::Requests& requests, chat_log::Log& chat,
           const connect::Event::SpellDeleted& e);
/// Any actor's cast. The player's own first cancels a running camp (`cancel_camp`), then shows
/// the cast bar and "You begin casting {}.".
void apply(casting::State& casting, chat_log::Log& chat, const connect::Event::BeginCast& e, const db::Db* db,
           std::uint16_t own_id, float now_s, const std::function<void()>& cancel_camp);
void apply(casting::State& casting, chat_log::Log& chat, const connect::Event::SpellInterrupted& e,
           std::uint16_t own_id);
/// The player's own buffs only; "You feel the effects of {}." for a buff that starts.
void apply(State& character, chat_log::Log& chat, const connect::Event::Buff& e, const db::Db* db,
           std::uint16_t own_id);
void apply(State& character, spell_ready::Gems& gems, casting::State& casting, const connect::Event::PlayerResources& e,
           std::uint16_t own_id, std::uint64_t now_ms);
void apply(State& character, const connect::Event::CappedPair& e);
void apply(State& character, chat_log::Log& chat, const connect::Event::LevelUp& e);
void apply(State& character, const connect::Event::SkillUpdate& e);
void apply(State& character, const connect::Event::FoodAndWater& e);
void apply(State& character, const connect::Event::MoneyUpdate& e);
/// Taken for the character `character_name`, or whoever it names while no surname is stored.
void apply(State& character, const connect::Event::Surname& e, std::string_view character_name);

}  // namespace ov::character
