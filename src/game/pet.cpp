/*
 * Turns a /pet argument into a command, encodes the 8-byte pet-command record, and tracks which
 * spawn is the player's pet. `parse_command` normalizes the argument and compares it whole, first
 * with "target" (which becomes `TargetPet`), then with each entry of the wording table. `State`
 * holds the recorded pet and the pet window's buff page. `update`, `charm` and `removed` set the
 * page back to 0 whenever the recorded pet changes or goes away. `primary` looks the pet up among
 * the zone's actors.
 */
#include "game/pet.hpp"

#include <string>
#include <utility>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "game/entity.hpp"

namespace ov::pet {
namespace {

// One accepted spelling of a command; several spellings can map to the same command.
struct Wording {
    std::string_view text;
    Command command;
};

// Texts are compared with the normalized argument, so an entry can only match if it is lower case
// with single spaces.
constexpr Wording kWordings[] = {
    {"back", Command::BackOff},        {"backoff", Command::BackOff},       {"back off", Command::BackOff},
    {"getlost", Command::Dismiss},     {"dismiss", Command::Dismiss},       {"get lost", Command::Dismiss},
    {"asyouwere", Command::AsYouWere}, {"as you were", Command::AsYouWere}, {"health", Command::Health},
    {"report", Command::Health},       {"report health", Command::Health},  {"guard", Command::Guard},
    {"guardhere", Command::Guard},     {"guard here", Command::Guard},      {"guardme", Command::GuardMe},
    {"guard me", Command::GuardMe},    {"kill", Command::Attack},           {"attack", Command::Attack},
    {"follow", Command::Follow},       {"follow me", Command::Follow},      {"sit", Command::Sit},
    {"sitdown", Command::Sit},         {"sit down", Command::Sit},          {"stand", Command::Stand},
    {"standup", Command::Stand},       {"stand up", Command::Stand},        {"taunt", Command::Taunt},
    {"hold", Command::Hold},           {"taunt on", Command::TauntOn},      {"notaunt", Command::TauntOff},
    {"no taunt", Command::TauntOff},   {"taunt off", Command::TauntOff},    {"leader", Command::Leader},
    {"feign", Command::Feign},         {"nocast", Command::NoCast},         {"no cast", Command::NoCast},
    {"focus", Command::Focus},
};

// The words of the text (split at any Unicode white space) joined by single spaces, in ASCII
// lower case.
std::string normalized(std::string_view text) {
    std::string out;
    // `gap` becomes true only after at least one word has been written. Leading spaces add
    // nothing, and trailing ones leave `gap` set with nothing following. For example, "  Back
    // Off " becomes "back off".
    bool gap = false;
    for (std::size_t i = 0; i < text.size();) {
        // `next` is the end of the code point that starts at `i`. A non-space code point is copied
        // byte by byte, so multi-byte characters stay whole.
        const std::size_t next = utf8::next(text, i);
        if (utf8::is_space(utf8::code_point(text, i))) {
            gap = !out.empty();
        } else {
            if (gap) out += ' ';
            gap = false;
            for (std::size_t k = i; k < next; ++k) out += ascii::to_lower(text[k]);
        }
        i = next;
    }
    return out;
}

// A living actor is neither a corpse nor dead.
bool living(const entity::Entity& e) { return !e.corpse && !e.dead; }

}  // namespace

std::optional<Choice> parse_command(std::string_view argument) {
    const std::string text = normalized(argument);
    // "target" is checked before the table and yields the `TargetPet` alternative, not a
    // `Command`.
    if (text == "target") return std::optional<Choice>(std::in_place, std::in_place_type<TargetPet>);
    for (const auto& w : kWordings) {
        if (w.text == text) return Choice{w.command};
    }
    // An empty argument normalizes to an empty text, which no table entry equals.
    return std::nullopt;
}

// Bytes 0–3 hold the code little-endian and bytes 4–5 the target little-endian. Bytes 6–7 stay
// zero from `out{}`. Example: Attack (7) at target 0x0102 gives 07 00 00 00 02 01 00 00.
std::array<std::uint8_t, 8> packet(Command command, std::uint16_t target) {
    std::array<std::uint8_t, 8> out{};
    const auto code = static_cast<std::uint32_t>(command);
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(code >> (8 * i));
    out[4] = static_cast<std::uint8_t>(target);
    out[5] = static_cast<std::uint8_t>(target >> 8);
    return out;
}

void State::update(BuffList list) {
    // The page is kept only when the same pet is reported again; the buffs are always replaced
    // whole.
    if (!pet || pet->spawn_id != list.pet_id) page = 0;
    pet = Pet{std::move(list.buffs), list.pet_id};
}

void State::charm(entity::World& actors, const Charm& record, std::uint16_t own_id) {
    // The actor's owner follows every charm message, not only the player's own. A release clears
    // the owner only while it still names the releasing owner.
    if (entity::Entity* actor = actors.find(record.pet)) {
        if (record.charmed)
            actor->owner_id = record.owner;
        else if (actor->owner_id == record.owner)
            actor->owner_id = 0;
    }
    // Only a charm whose owner is the player changes the recorded pet.
    if (record.owner != own_id) return;
    if (record.charmed) {
        if (!pet || pet->spawn_id != record.pet) page = 0;
        // A newly charmed pet starts with no buffs until a pet-buff message arrives.
        pet = Pet{{}, record.pet};
    } else {
        removed(record.pet);
    }
}

const entity::Entity* State::primary(const entity::World& actors, std::uint16_t player_id) const {
    // A player id of 0 always yields no pet.
    if (player_id == 0) return nullptr;
    auto owned_living = [&](const entity::Entity& e) { return e.owner_id == player_id && living(e); };
    // With a recorded pet there is no scan. If that actor is missing, dead or owned by someone
    // else, no pet is returned, even when another owned actor lives.
    if (pet) {
        const entity::Entity* actor = actors.find(pet->spawn_id);
        return actor && owned_living(*actor) ? actor : nullptr;
    }
    const entity::Entity* found = nullptr;
    for (const auto& [id, actor] : actors.actors) {
        if (!owned_living(actor)) continue;
        // A second owned living actor ends the scan with no result.
        if (found) return nullptr;  // several: none is the pet
        found = &actor;
    }
    return found;
}

void State::removed(std::uint16_t spawn_id) {
    if (pet && pet->spawn_id == spawn_id) {
        pet.reset();
        page = 0;
    }
}

void State::reset() { *this = State{}; }

}  // namespace ov::pet
