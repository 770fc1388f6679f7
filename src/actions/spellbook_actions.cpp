/*
 * Handles the spell book window's clicks and the scroll use that feeds them, all working on the
 * session's spellbook state and spell requests. Left clicks either pick a learned spell for the
 * next gem click or check a cursor scroll and hand it to spell_actions::request_spell_update to
 * scribe. Right clicks build a selection and turn a second click into a Swap for
 * send_book_operation, which only records the pending operation and never edits the profile's book
 * itself.
 */
#include "actions/spellbook_actions.hpp"

#include <algorithm>
#include <variant>

#include "common/log.hpp"
#include "game/discipline.hpp"
#include "game/front_door.hpp"
#include "game/inventory.hpp"
#include "game/session.hpp"
#include "game/spellbook.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"

namespace ov::spellbook_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

bool in_book(const spellbook::Book& book, std::uint32_t spell) { return std::ranges::find(book, spell) != book.end(); }

/// A scribe or memorise request, or a swap or delete, awaits the server, or a reply is overdue.
bool book_busy(const game::Session& s) { return s.spell_requests.update || s.spellbook.pending || s.spellbook.stale; }

// Drops the right-click selection and any delete confirmation together, so no confirmation
// outlives the selection it was for.
void clear_selection(spellbook::State& book) {
    book.selection.reset();
    book.confirm_delete = false;
}

}  // namespace

void spellbook_click(actions::Parts& p, const spell_actions::Context& c, std::uint64_t slot) {
    game::Session& s = p.session;
    if (s.spell_requests.learning) return;
    if (book_busy(s)) {
        s.chat.push(kWaitingForReply);
        return;
    }
    // The selection is dropped on every left click that gets this far, even one then refused for a
    // bad slot.
    clear_selection(s.spellbook);
    const auto& profile = s.character.profile;
    if (!profile || slot >= spellbook::kSlots) return;
    const std::uint32_t held = profile->spell_book[slot];
    const auto& cursor = s.inventory.cursor;
    if (!cursor) {
        // With an empty cursor an empty slot does nothing; a learned spell's id is kept as the
        // pick for the next gem click.
        if (held == 0) return;
        s.spell_requests.pick = held;
        s.chat.push(kChooseGem);
        app_log().info("spellbook pick for a gem: slot={} spell={}", slot, held);
        return;
    }
    // The checks run in this order, so the message names the first problem: a tome, an item with
    // no scroll spell in body154, an occupied slot, a spell already in another slot, then a stack
    // of two or more.
    if (discipline::is_tome(*cursor)) {
        s.chat.push(spell_actions::kTomeNotScroll);
    } else if (!cursor->body154) {
        s.chat.push(kNotAScroll);
    } else if (held != 0) {
        s.chat.push(kChooseEmptySlot);
    } else if (in_book(profile->spell_book, *cursor->body154)) {
        s.chat.push(kAlreadyInBook);
    } else if (cursor->count >= 2) {
        s.chat.push(kSeparateStack);
    } else {
        spell_actions::request_spell_update(p, c, static_cast<std::uint32_t>(slot), *cursor->body154,
                                            spell_ready::kScribe);
    }
}

void open_scroll(actions::Parts& p, std::uint32_t slot) {
    game::Session& s = p.session;
    const net::InvItem* item = s.inventory.find(slot);
    if (item && discipline::is_tome(*item)) {
        s.chat.push(spell_actions::kTomeNotScroll);
        return;
    }
    if (s.inventory.cursor) {
        s.chat.push(kPutDownFirst);
        return;
    }
    if (!item || !item->body154) return;
    // The pickup goes through the host's inventory handling; the cursor is read again because the
    // click may not have landed a scroll on it, and the book opens only if it did.
    p.host.inventory_click(slot);
    if (!s.inventory.cursor || !s.inventory.cursor->body154) return;
    p.interface.open_window = spell_actions::kSpellbookWindow;
    s.spell_requests.pick.reset();
    s.chat.push(kScribeThisScroll);
}

void arrange_spell(actions::Parts& p, const spell_actions::Context& c, std::uint64_t slot) {
    game::Session& s = p.session;
    spellbook::State& book = s.spellbook;
    if (s.spell_requests.learning) return;
    if (s.inventory.cursor) {
        s.chat.push(kCursorBusy);
        return;
    }
    if (s.spell_requests.update) {
        s.chat.push(kWaitingForReply);
        return;
    }
    s.spell_requests.pick.reset();
    const auto& profile = s.character.profile;
    if (!profile) return;
    if (book.pending || book.stale) {
        s.chat.push(kWaitingForReply);
        return;
    }
    if (slot >= spellbook::kSlots) {
        s.chat.push(kInvalidSlot);
        return;
    }
    const std::uint32_t held = profile->spell_book[slot];
    // A stored selection is checked against the current profile first: if slot 3 was selected
    // holding spell 200 and now holds 0, the selection is cleared with a message instead of
    // swapping the wrong spell.
    if (const auto chosen = book.selection) {
        if (chosen->slot >= spellbook::kSlots || profile->spell_book[chosen->slot] != chosen->spell) {
            clear_selection(book);
            s.chat.push(kSelectionChanged);
        } else if (chosen->slot == slot) {
            clear_selection(book);
        } else {
            // Both ends are taken as they read now; an empty target gives held 0, making the swap
            // a move. Every branch returns, so a second click never also starts a new selection.
            send_book_operation(p, c, spellbook::Operation{spellbook::Swap{*chosen, {slot, held}}});
        }
        return;
    }
    if (held == 0) {
        s.chat.push(kSelectFirst);
        return;
    }
    book.selection = spellbook::Selection{slot, held};
    app_log().info("spellbook selection: slot={} spell={}", slot, held);
}

void send_book_operation(actions::Parts& p, const spell_actions::Context& c, const spellbook::Operation& operation) {
    game::Session& s = p.session;
    spellbook::State& book = s.spellbook;
    if (s.player.dead || s.spell_requests.learning || book_busy(s)) return;
    const std::uint16_t opcode =
        std::holds_alternative<spellbook::Delete>(operation.kind) ? kDeleteOpcode : kSwapOpcode;
    const auto payload = operation.packet();
    if (!p.door.connected_in_world() || !p.door.connection->send_raw(opcode, payload)) {
        s.chat.push(kNotQueued);
        return;
    }
    app_log().info("spellbook operation requested: {}", spellbook::debug_text(operation));
    clear_selection(book);
    // Storing the operation makes book_busy true until it is cleared; sent_at, in seconds, is what
    // the overdue check measures from.
    book.pending = operation;
    book.sent_at = c.now_s;
}

}  // namespace ov::spellbook_actions
