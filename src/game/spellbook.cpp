#include "game/spellbook.hpp"

#include <utility>

namespace ov::spellbook {

std::array<std::uint8_t, 8> Operation::packet() const {
    std::array<std::uint8_t, 8> out{};
    auto put_u32 = [&](std::size_t at, std::uint64_t v) {
        for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    if (const auto* swap = std::get_if<Swap>(&kind)) {
        put_u32(0, swap->from.slot);
        put_u32(4, swap->to.slot);
    } else {
        const std::uint64_t slot = std::get<Delete>(kind).selection.slot;
        out[0] = static_cast<std::uint8_t>(slot);
        out[1] = static_cast<std::uint8_t>(slot >> 8);
    }
    return out;
}

bool State::swapped(Book& book, std::uint64_t from, std::uint64_t to) {
    const auto* swap = pending ? std::get_if<Swap>(&pending->kind) : nullptr;
    if (!swap || swap->from.slot != from || swap->to.slot != to || from >= kSlots || to >= kSlots) return false;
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
    if (success) book[slot] = 0;
    const auto* del = pending ? std::get_if<Delete>(&pending->kind) : nullptr;
    const bool matched = del && del->selection.slot == slot;
    if (matched) {
        pending.reset();
        stale = false;
    }
    if (success && selection && selection->slot == slot) {
        selection.reset();
        confirm_delete = false;
    }
    return matched;
}

std::optional<Operation> State::deletion(const Book& book) const {
    if (!selection || pending || stale || !confirm_delete || selection->spell == 0) return std::nullopt;
    if (selection->slot >= kSlots || book[selection->slot] != selection->spell) return std::nullopt;
    return Operation{Delete{*selection}};
}

bool State::reply_overdue(double now) {
    if (!pending || stale || !(now - sent_at >= kReplyTimeout)) return false;
    stale = true;
    return true;
}

void clear_transient(State& book, Requests& requests) {
    book.selection.reset();
    book.confirm_delete = false;
    requests.pick.reset();
}

}  // namespace ov::spellbook
