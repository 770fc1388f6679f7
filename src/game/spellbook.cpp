/*
 * Tracks spellbook edits awaiting the server and the progress of scribing and memorising. State
 * holds the selection, one pending Operation and a stale flag. deletion builds a Delete only from
 * a confirmed selection still matching the book, swapped and deleted apply the server's replies to
 * the Book and clear the pending operation, and reply_overdue marks it stale after kReplyTimeout.
 * Learning advances a scribe or memorise in steps, paced per action through a shared LastSteps
 * slot.
 */
#include "game/spellbook.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace ov::spellbook {

std::array<std::uint8_t, 8> Operation::packet() const {
    std::array<std::uint8_t, 8> out{};
    auto put_u32 = [&](std::size_t at, std::uint64_t v) {
        // Writes a value as 4 little-endian bytes, keeping only the low 32 bits of the slot.
        for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    if (const auto* swap = std::get_if<Swap>(&kind)) {
        put_u32(0, swap->from.slot);
        put_u32(4, swap->to.slot);
    } else {
        // A delete packs the slot's low 16 bits little-endian, slot 0x0102 giving bytes 02 01, and
        // leaves the other six bytes zero.
        const std::uint64_t slot = std::get<Delete>(kind).selection.slot;
        out[0] = static_cast<std::uint8_t>(slot);
        out[1] = static_cast<std::uint8_t>(slot >> 8);
    }
    return out;
}

std::string debug_text(const Operation& operation) {
    const auto selection = [](const Selection& s) {
        return "Selection { slot: " + std::to_string(s.slot) + ", spell: " + std::to_string(s.spell) + " }";
    };
    if (const auto* swap = std::get_if<Swap>(&operation.kind))
        return "Swap { from: " + selection(swap->from) + ", to: " + selection(swap->to) + " }";
    return "Delete(" + selection(std::get<Delete>(operation.kind).selection) + ")";
}

bool State::swapped(Book& book, std::uint64_t from, std::uint64_t to) {
    const auto* swap = pending ? std::get_if<Swap>(&pending->kind) : nullptr;
    if (!swap || swap->from.slot != from || swap->to.slot != to || from >= kSlots || to >= kSlots) return false;
    // The book no longer holds the spells the swap was sent for: it stays unchanged, and stale
    // blocks new deletions until a matching reply clears it.
    if (book[from] != swap->from.spell || book[to] != swap->to.spell) {
        stale = true;
        return false;
    }
    std::swap(book[from], book[to]);
    pending.reset();
    stale = false;
    return true;
}

bool State::deleted(Book& book, std::uint64_t slot, bool success) {
    if (slot >= kSlots) return false;
    // A successful delete empties the slot whether or not it was the pending one.
    if (success) book[slot] = 0;
    const auto* del = pending ? std::get_if<Delete>(&pending->kind) : nullptr;
    const bool matched = del && del->selection.slot == slot;
    if (matched) {
        pending.reset();
        stale = false;
    }
    // The selection is dropped only on success, so after a failed delete the same spell may be
    // tried again.
    if (success && selection && selection->slot == slot) {
        selection.reset();
        confirm_delete = false;
    }
    return matched;
}

std::optional<Operation> State::deletion(const Book& book) const {
    if (!selection || pending || stale || !confirm_delete || selection->spell == 0) return std::nullopt;
    // The book must still hold the selected spell, so a selection made before the book changed
    // yields nothing.
    if (selection->slot >= kSlots || book[selection->slot] != selection->spell) return std::nullopt;
    return Operation{Delete{*selection}};
}

bool State::reply_overdue(double now) {
    // The negated >= makes a NaN clock never overdue; once stale, later calls return false, so
    // each timeout is reported once.
    if (!pending || stale || !(now - sent_at >= kReplyTimeout)) return false;
    stale = true;
    return true;
}

Learning Learning::memorize(std::uint32_t slot, std::uint32_t spell, std::uint8_t spell_level,
                            std::uint8_t player_level, std::uint32_t skill,
                            std::optional<std::pair<std::uint32_t, std::uint32_t>> bard) {
    const std::int64_t above = static_cast<std::int64_t>(spell_level) - static_cast<std::int64_t>(player_level);
    // Spell 10 at player level 12 gives 500 - 200 = 300 ms; player 20 and spell 5 clamp at -400,
    // giving 100 ms; spell 15 at level 10 gives 1000 ms.
    const std::int64_t interval = 500 + std::max<std::int64_t>(100 * above, -400);
    std::uint32_t base = 3;
    if (bard) {
        const std::uint64_t sum = std::min<std::uint64_t>(std::uint64_t{bard->first} + bard->second, UINT32_MAX);
        // The pair's sum is capped at UINT32_MAX before dividing; 60 and 30 give 90 / 30 + 3 = 6.
        base = static_cast<std::uint32_t>(sum / 30 + 3);
    }
    // Skill below 20 adds 1 to the step (10 is the floor), skill 200 adds 20; action 1 marks
    // memorising and 0 scribing.
    return {.interval_ms = static_cast<std::uint64_t>(interval),
            .slot = slot,
            .spell = spell,
            .action = 1,
            .remaining = kProgress,
            .step = base + std::max<std::uint32_t>(skill, 10) / 10};
}

Learning Learning::scribe(std::uint32_t slot, std::uint32_t spell) {
    return {.interval_ms = 1, .slot = slot, .spell = spell, .action = 0, .remaining = kProgress, .step = 3};
}

bool Learning::tick(LastSteps& last_step, std::uint64_t now) {
    if (remaining == 0 || action >= last_step.size()) return false;
    std::optional<std::uint64_t>& last = last_step[action];
    // A step needs more than interval_ms since this action's last step; a clock that went
    // backwards counts as 0 elapsed, and the first step of an action never waits.
    if (last && (now > *last ? now - *last : 0) <= interval_ms) return false;
    last = now;
    const std::uint32_t before = remaining;
    // Remaining 5 with step 3 becomes 2 and returns false; the next due step reaches 0 and returns
    // true.
    remaining = step >= before ? 0 : before - step;
    if (step < before) return false;
    // Completion clears the slot so the next learning with the same action starts without waiting.
    last.reset();
    return true;
}

void clear_transient(State& book, Requests& requests) {
    // Only the selection, the delete confirmation and the pick request are cleared; a pending
    // operation and the stale flag stay.
    book.selection.reset();
    book.confirm_delete = false;
    requests.pick.reset();
}

}  // namespace ov::spellbook
