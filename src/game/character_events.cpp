/*
 * Applies each server event about the player's own character to the client states it touches: the
 * character, spell gems, spell book and its requests, casts, guild, discipline reuse and the chat
 * log. The profile handler rebuilds buffs, air, endurance and gem timers and clears skills,
 * requests and the cast bar; later handlers patch the stored profile only while one exists.
 * Several handlers end the player's own cast through end_own_cast, which logs before hiding the
 * bar. Spell names and timings come from the optional game database.
 */
#include "game/character_events.hpp"

#include <algorithm>
#include <string>

#include "common/ascii.hpp"
#include "common/convert.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "game/db.hpp"

namespace ov::character {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }
// The player's own cast bar coming and going (at debug level).
spdlog::logger& cast_log() { return log::get("ov_client::casting"); }

/// Ends the player's own cast, saying so when its bar showed.
void end_own_cast(casting::State& casting, std::uint16_t own_id) {
    if (casting.bar) cast_log().debug("player cast ends: spell={}", casting.bar->spell);
    casting.end_player_cast(own_id);
}

// Class id for which gem acknowledgements are passed to the gem timers with bard handling.
constexpr std::uint32_t kBardClass = 8;
// Spell id an acknowledgement carries for no spell; it is stored in the profile as 0.
constexpr std::uint32_t kNoSpell = 0xFFFFFFFFu;

// Sentences of a spell interruption by its client string id; any other id is a plain interrupt.
constexpr std::uint32_t kSongEnds = 12687;
constexpr std::uint32_t kSongEndsAbruptly = 12686;
constexpr std::uint32_t kFizzle = 173;
constexpr std::uint32_t kMissedNote = 180;

// Formats the profile's gem refresh times for the log; values starting 0 and 1500 give "[0, 1500,
// ...".
std::string join_ms(const std::array<std::uint32_t, profile::kGems>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

// Nothing when there is no database, no timing table, or no entry for the spell; the gem timers
// then get no timing.
std::optional<spell_ready::Timing> timing_of(const db::Db* db, std::uint32_t spell) {
    if (!db || !db->timings) return std::nullopt;
    auto it = db->timings->by_spell.find(spell);
    if (it == db->timings->by_spell.end()) return std::nullopt;
    return it->second;
}

// Used only to count the list for the log; ids 0, 0xFFFF and 0xFFFFFFFF are not counted.
bool usable_discipline(std::uint32_t id) { return id != 0 && id != 0xFFFF && id != 0xFFFFFFFFu; }

}  // namespace

std::optional<Look> apply(State& character, spell_ready::Gems& gems, spellbook::State& book,
                          spellbook::Requests& requests, casting::State& casting, guild::State& guild,
                          const connect::Event::PlayerProfile& e, const db::Db* db, std::uint64_t now_ms) {
    auto p = profile::Profile::parse(e.bytes);
    // A profile that does not decode leaves every state as it was.
    if (!p) {
        logger().warn("PlayerProfile parse failed (len {})", e.bytes.size());
        return std::nullopt;
    }
    logger().info("profile: {} L{} hp {} str {} race {} gender {} (zone {})", p->name, p->level, p->hp, p->stats[0],
                  p->race, p->gender, p->zone_id);
    guild.set_guild(p->guild_id);

    // The three buff tables are rebuilt from the profile's slots, keyed by slot index k, so later
    // Buff events can replace a slot; slots with spell 0 are skipped.
    character.buffs.clear();
    character.buff_levels.clear();
    character.buff_types.clear();
    for (std::uint32_t k = 0; k < profile::kBuffs; ++k) {
        const profile::BuffEntry& b = p->buffs[k];
        if (b.spell_id == 0) continue;
        // Durations above the int32 range are clamped by saturate_cast.
        character.buffs.push_back(Buff{k, b.spell_id, saturate_cast<std::int32_t>(b.duration)});
        character.buff_levels[k] = BuffLevel{p->buff_levels[k], p->buff_modifiers[k]};
        character.buff_types[k] = p->buff_effect_types[k];
    }
    // The air value is stamped with the arrival time; a profile without air clears the previous
    // one.
    character.air = p->air ? std::optional<Air>(Air{now_ms, *p->air}) : std::nullopt;
    character.endurance = p->endurance;
    // Skills hold only values received after a profile, so a new profile empties them.
    character.skills.clear();

    requests = spellbook::Requests{};
    book = spellbook::State{};
    gems.restore(p->memorized_spells, p->gem_refresh_ms, now_ms);
    // Spell groups are restored only when the database has its timing table.
    if (db && db->timings) gems.restore_groups(p->memorized_spells, p->gem_refresh_ms, *db->timings, now_ms);
    casting.bar.reset();
    logger().info("spell gem profile refresh ms: {}", join_ms(p->gem_refresh_ms));

    const Look look{p->race, p->gender, p->face};
    // The look is built before the move, since p is moved from here.
    character.profile = std::move(*p);
    return look;
}

void apply(State& character, spell_ready::Gems& gems, spellbook::Requests& requests, casting::State& casting,
           chat_log::Log& chat, const connect::Event::SpellGemAck& e, const db::Db* db, std::uint16_t own_id,
           std::uint64_t now_ms) {
    const std::optional<spell_ready::Timing> timing = timing_of(db, e.spell_id);
    // Only an acknowledgement the gem timers accept is logged; remaining_ms is computed only when
    // info logging is on.
    auto acknowledge = [&](bool bard) {
        if (!gems.acknowledged(e.slot, e.spell_id, e.action, timing, bard, now_ms)) return;
        if (logger().should_log(spdlog::level::info)) {
            logger().info("spell gem readiness: action={} slot={} spell={} remaining_ms={}", e.action, e.slot,
                          e.spell_id, gems.remaining_ms(e.slot, e.spell_id, now_ms));
        }
    };

    if (character.profile) {
        profile::Profile& p = *character.profile;
        if (e.action == spell_ready::kRefresh) {
            // Only the refresh of the gem that still holds this spell counts; it ends the cast.
            if (e.slot < spell_ready::kGems && p.memorized_spells[e.slot] == e.spell_id) {
                if (casting.bar && casting.bar->spell == e.spell_id) end_own_cast(casting, own_id);
                acknowledge(p.class_ == kBardClass);
            }
        } else {
            acknowledge(p.class_ == kBardClass);
        }
        // Scribe and memorize store 0 for kNoSpell; a slot outside the book or gems leaves the
        // profile unchanged.
        const std::uint32_t v = e.spell_id == kNoSpell ? 0 : e.spell_id;
        if (e.action == spell_ready::kScribe && e.slot < profile::kBookSlots)
            p.spell_book[e.slot] = v;
        else if (e.action == spell_ready::kMemorize && e.slot < profile::kGems)
            p.memorized_spells[e.slot] = v;
        else if (e.action == spell_ready::kForget && e.slot < profile::kGems)
            p.memorized_spells[e.slot] = 0;
    } else if (e.action != spell_ready::kRefresh) {
        // Without a profile a refresh is dropped, since its gem cannot be checked; other actions
        // are acknowledged without bard handling.
        acknowledge(/*bard=*/false);
    }

    const auto& u = requests.update;
    // The pending request is answered only when slot and action match, and the spell too except
    // for a forget; answering also drops the picked spell.
    if (u && u->slot == e.slot && u->action == e.action &&
        (e.action == spell_ready::kForget || u->spell == e.spell_id)) {
        requests.update.reset();
        requests.pick.reset();
        // Any action other than scribe or memorize reads as a cleared gem.
        chat.push(e.action == spell_ready::kScribe     ? "Spell scribed."
                  : e.action == spell_ready::kMemorize ? "Spell memorized."
                                                       : "Spell gem cleared.");
    }
}

void apply(spell_ready::Gems& gems, const connect::Event::LinkedSpellReuse& e, std::uint64_t now_ms) {
    // The event keeps the message's words in (group, start, end) order: start is word2.
    const bool accepted = gems.linked_update(e.group, e.word2, e.word1, now_ms);
    // The reuse is only logged; a rejected update changes nothing else.
    logger().info("linked spell reuse: group={} start={} end={} accepted={}", e.group, e.word2, e.word1, accepted);
}

void apply(State& character, const connect::Event::DisciplineList& e) {
    if (character.profile) {
        auto& ids = character.profile->disciplines;
        // Zeroing first keeps old ids from surviving past a shorter list; a longer list is cut to
        // the profile's size.
        ids.fill(0);
        std::copy_n(e.ids.begin(), std::min(e.ids.size(), ids.size()), ids.begin());
    }
    // Counts every id in the event, including any beyond what the profile holds.
    const auto known = std::count_if(e.ids.begin(), e.ids.end(), usable_discipline);
    logger().info("discipline list: {} server-known entries", known);
}

void apply(discipline::Reuse& reuse, const connect::Event::DisciplineReuse& e, std::uint64_t now_ms) {
    reuse.start(e.group, e.seconds, now_ms);
    logger().info("discipline reuse: group={} remaining_seconds={}", e.group, e.seconds);
}

void apply(State& character, spellbook::State& book, chat_log::Log& chat, const connect::Event::SpellbookSwapped& e) {
    // Nothing is said when there is no profile or the spellbook state does not accept the swap.
    if (!character.profile || !book.swapped(character.profile->spell_book, e.first, e.second)) return;
    chat.push("Spellbook arrangement saved by the server.");
    logger().info("spellbook swap acknowledged: {} -> {}", e.first, e.second);
}

void apply(State& character, spellbook::State& book, spellbook::Requests& requests, chat_log::Log& chat,
           const connect::Event::SpellDeleted& e) {
    if (character.profile) {
        auto& spells = character.profile->spell_book;
        // The spellbook state decides whether this reply answers a delete; the sentence follows
        // the success flag.
        if (book.deleted(spells, e.slot, e.success))
            chat.push(e.success ? "Spell removed from your spellbook." : "The server did not delete that spell.");
        // A picked spell no longer anywhere in the book is dropped.
        if (requests.pick && std::find(spells.begin(), spells.end(), *requests.pick) == spells.end())
            requests.pick.reset();
    }
    logger().info("spellbook delete reply: slot={} success={}", e.slot, e.success);
}

void apply(casting::State& casting, chat_log::Log& chat, const connect::Event::BeginCast& e, const db::Db* db,
           std::uint16_t own_id, float now_s, const std::function<void()>& cancel_camp) {
    // Milliseconds to seconds: 2500 ms gives 2.5 s.
    const float duration = static_cast<float>(e.cast_time_ms) / 1000.0f;
    // Every caster's record is kept, a new cast replacing that caster's previous one.
    casting.records[e.caster_id] = casting::Record{e.spell_id, now_s, duration};
    if (e.caster_id != own_id) return;
    // The camp is cancelled before the bar shows, and only for the player's own cast.
    if (cancel_camp) cancel_camp();
    casting.bar = casting::Bar{now_s, e.spell_id, duration};
    cast_log().debug("player cast begins: spell={} cast_ms={}", e.spell_id, e.cast_time_ms);
    chat.push("You begin casting " + db::spell_name(db, e.spell_id) + ".");
}

void apply(casting::State& casting, chat_log::Log& chat, const connect::Event::SpellInterrupted& e,
           std::uint16_t own_id) {
    // The message carries a 32-bit word; spawn ids are its low 16 bits.
    const auto spawn = static_cast<std::uint16_t>(e.spawn_id);
    // Any caster's record goes; only the player's own interruption hides the bar and writes a
    // sentence.
    casting.records.erase(spawn);
    if (spawn != own_id) return;
    if (casting.bar) cast_log().debug("player cast ends: spell={} (interrupted)", casting.bar->spell);
    casting.bar.reset();
    switch (e.message_id) {
        case kSongEnds:
            chat.push("Your song ends.");
            break;
        case kSongEndsAbruptly:
            chat.push("Your song ends abruptly.");
            break;
        case kFizzle:
            chat.push("Your spell fizzles!");
            break;
        case kMissedNote:
            chat.push("You miss a note, bringing your song to a close!");
            break;
        default:
            chat.push("Your spell is interrupted.");
            break;
    }
    logger().info("player cast interrupted: message_id={}", e.message_id);
}

void apply(State& character, chat_log::Log& chat, const connect::Event::Buff& e, const db::Db* db,
           std::uint16_t own_id) {
    // Buffs on other spawns are ignored.
    if (e.spawn_id != own_id) return;
    const std::uint32_t slot = e.word24;
    const std::uint32_t spell = e.word8;
    const std::uint32_t fade = e.word28;
    // The slot's old entries go first, so this path leaves at most one buff per slot, and an
    // ending buff simply stays removed.
    std::erase_if(character.buffs, [&](const Buff& b) { return b.slot == slot; });
    character.buff_levels.erase(slot);
    character.buff_types.erase(slot);
    if (fade == 1 || spell == 0 || e.kind == 0) return;  // the buff ended
    character.buffs.push_back(Buff{slot, spell, saturate_cast<std::int32_t>(e.word12)});
    // Bytes 5 and 6 of the message: the caster's level and the instrument modifier.
    character.buff_levels[slot] =
        BuffLevel{static_cast<std::uint8_t>(e.word5 & 0xFF), static_cast<std::uint8_t>(e.word5 >> 8)};
    character.buff_types[slot] = e.kind;
    chat.push("You feel the effects of " + db::spell_name(db, spell) + ".");
}

void apply(State& character, spell_ready::Gems& gems, casting::State& casting, const connect::Event::PlayerResources& e,
           std::uint16_t own_id, std::uint64_t now_ms) {
    const std::uint32_t mana = e.word0;
    character.endurance = e.word1;
    // A pending memorization is written to its gem as ready now, with recovery ending now.
    if (gems.pending && gems.pending->gem < spell_ready::kGems) {
        spell_ready::Gem& gem = gems.gems[gems.pending->gem];
        gem.spell = gems.pending->spell;
        gem.ready_at = now_ms;
        gems.recovery_until = now_ms;
    }
    // A zero flag means casting does not continue: the pending gem is dropped and the player's
    // cast ends.
    if (!e.flag) {
        gems.pending.reset();
        end_own_cast(casting, own_id);
    }
    logger().debug("player resources: mana={} endurance={} spell={} keepcasting={}", mana, e.word1, e.word2, e.flag);
    character.mana = saturate_cast<std::int32_t>(mana);
    // While the maximum is unknown, the first mana value becomes it, at least 1: mana 0 gives a
    // maximum of 1.
    if (character.mana_max < 0) character.mana_max = std::max(character.mana, 1);
}

void apply(State& character, const connect::Event::CappedPair& e) {
    // Each value is capped at the scale: 400 is stored as 330.
    character.experience = {std::min(e.word0, kExperienceScale), std::min(e.word1, kExperienceScale)};
}

void apply(State& character, chat_log::Log& chat, const connect::Event::LevelUp& e) {
    const auto [level, old_level, experience] = e.words;
    // The profile keeps only the low byte of the level.
    if (character.profile) character.profile->level = static_cast<std::uint8_t>(level & 0xFF);
    // Experience above the scale is ignored, leaving the old value.
    if (experience <= kExperienceScale) character.experience[0] = experience;
    // No sentence when the old level is 0 or the level did not rise.
    if (level > old_level && old_level != 0)
        chat.push("You have gained a level! You are now level " + std::to_string(level) + "!");
}

void apply(State& character, const connect::Event::SkillUpdate& e) {
    character.skills[e.skill_id] = e.value;
    // Every skill id is kept in the skills map; the profile's table takes only ids below kSkills.
    if (character.profile && e.skill_id < profile::kSkills) character.profile->skills[e.skill_id] = e.value;
}

void apply(State& character, const connect::Event::FoodAndWater& e) {
    character.food = e.food;
    character.water = e.water;
}

void apply(State& character, const connect::Event::MoneyUpdate& e) {
    if (!character.profile) return;
    // The amounts are signed on the wire; a negative one means none.
    for (std::size_t i = 0; i < e.coins.size(); ++i)
        character.profile->coins[i] = static_cast<std::int32_t>(e.coins[i]) < 0 ? 0 : e.coins[i];
}

void apply(State& character, const connect::Event::Surname& e, std::string_view character_name) {
    std::string_view name = e.surname.name;
    while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
    const std::string own_name = utf8::lossy(character_name);
    // The comparison ignores ASCII case and the own name's surrounding space; another character's
    // surname is kept only while none is stored.
    if (ascii::iequals(name, utf8::trim(own_name)) || character.surname.empty()) character.surname = e.surname.surname;
}

}  // namespace ov::character
