/*
 * Turns presses on inventory item cells into item uses, inspections, slot clicks and hot-bar
 * drags. start_left_press and start_right_press record a press only over a source that
 * source_at_pointer accepts. The tick functions poll that press each frame with the pointer
 * position and the clock, and act on the gesture it reports. Each action first checks, through
 * item_still or source_current, that the slot still holds the item the cell showed, so an
 * inventory the server changed meanwhile turns the action into nothing. activate_inventory_item
 * chooses the use, handing casts to spell_actions and slot clicks to inventory_actions.
 */
#include "actions/item_use_actions.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "actions/spell_actions.hpp"
#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/item_inspection.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"
#include "settings/character_actions.hpp"
#include "settings/pointer_input.hpp"
#include "ui/interface_state.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"

namespace ov::item_use_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr std::uint8_t kContainerClass = 1;
constexpr std::uint8_t kBookClass = 2;

/// The inventory still holds what the source showed: its item at its slot, or nothing for id 0.
bool source_current(const actions::Parts& p, const item_use::Source& s) {
    // A missing slot maps to null. Id 0 stands for a cell shown empty and matches only a slot with
    // no item.
    const net::InvItem* item =
        p.session.inventory.items.contains(s.slot) ? &p.session.inventory.items.at(s.slot) : nullptr;
    return s.item == 0 ? item == nullptr : item && item->item_id == s.item;
}

/// A copy of the item at `slot` when it is still item `id`.
std::optional<net::InvItem> item_still(const actions::Parts& p, std::uint32_t slot, std::uint32_t id) {
    const auto it = p.session.inventory.items.find(slot);
    if (it == p.session.inventory.items.end() || it->second.item_id != id) return std::nullopt;
    // Returned by value, so later inventory changes do not reach the item being acted on.
    return it->second;
}

void drop_pending_clicks(actions::Parts& p) { p.input.pointer.clear_clicks(); }

std::array<float, 2> pointer(const actions::Parts& p) { return p.input.pointer.position; }

void read_book(actions::Parts& p, const Context& c, const net::InvItem& item) {
    game::Session& s = p.session;
    // Only one book request is outstanding at a time: a title still pending refuses the next one.
    if (s.books.pending_title) {
        s.chat.push(kBookWaiting);
        return;
    }
    // The pending title and request time are set only once the request from item.book is queued.
    if (!p.door.connection || !p.door.connection->send_raw(kReadBookOpcode, item.book->request())) {
        s.chat.push(kBookNotQueued);
        return;
    }
    s.books.pending_title = item.name;
    s.books.requested_at = c.now_s;
    s.chat.push(fmt::format("Requesting {} from the server.", item.name));
    app_log().info("book requested: slot={} item={} file={}", item.slot, item.item_id, item.book->file);
}

void cast_click_effect(actions::Parts& p, const net::InvItem& item) {
    game::Session& s = p.session;
    const auto& profile = s.character.profile;
    // With no character profile there is no level or class to build the request from, so nothing
    // happens.
    if (!profile) return;
    // Without a target the effect is cast at the player's own spawn.
    const std::uint16_t target = s.player.target.value_or(s.player.spawn_id);
    // A refused request carries an error text, which goes to the chat unchanged.
    const Result<Bytes> request = item_use::cast_request(item, profile->level, profile->class_, target);
    if (!request) {
        s.chat.push(request.error());
        return;
    }
    if (!spell_actions::send_cast_request(p, *request)) {
        s.chat.push(kCastNotQueued);
        return;
    }
    app_log().info("item cast requested: slot={} item={} target={}", item.slot, item.item_id, target);
}

}  // namespace

std::optional<item_use::Source> source_at_pointer(const actions::Parts& p, const Context& c) {
    const ui::Interface& i = p.interface;
    const game::Session& s = p.session;
    // There is no source while anything takes the pointer (quantity prompt, options, item details,
    // book view), while a combine is pending, while the interface is hidden, or while any window
    // other than the inventory is open.
    if (!c.ui || i.quantity_prompt || s.combine.pending || !p.door.in_world() ||
        i.open_window != window_code::kInventory || i.options_open || i.hidden || i.item_inspection || s.books.view ||
        s.player.dead || !p.door.connected_in_world())
        return std::nullopt;
    const auto [x, y] = pointer(p);
    // Gives the ids of the cell registered under the pointer in the last frame, or none.
    const auto ids = c.ui->item_source_at(x, y);
    if (!ids) return std::nullopt;
    const item_use::Source source{(*ids)[0], (*ids)[1]};
    if (!source_current(p, source)) return std::nullopt;
    return source;
}

bool alt_inspect(actions::Parts& p, const Context& c) {
    if (!p.input.modifiers().alt) return false;
    const auto source = source_at_pointer(p, c);
    if (!source) return false;
    const auto item = item_still(p, source->slot, source->item);
    if (!item) return false;
    inspect_item_details(p, item_details::Inspection::of_item(*item));
    return true;
}

bool start_left_press(actions::Parts& p, const Context& c) {
    // With an item on the cursor, a left press is left to the windows as an ordinary click.
    if (p.session.inventory.cursor) return false;
    const auto source = source_at_pointer(p, c);
    if (!source) return false;
    // Cancelling transient input and dropping pending clicks keeps the same press from also
    // reaching the windows as a click.
    p.host.cancel_input();
    drop_pending_clicks(p);
    const auto [x, y] = pointer(p);
    p.interface.item_left_press = item_use::LeftPress{*source, x, y, c.now_s};
    return true;
}

bool start_right_press(actions::Parts& p, const Context& c) {
    const auto source = source_at_pointer(p, c);
    if (!source) return false;
    p.host.cancel_input();
    drop_pending_clicks(p);
    const auto [x, y] = pointer(p);
    p.interface.item_press = item_use::Press{*source, x, y, c.now_s};
    return true;
}

void tick_item_press(actions::Parts& p, const Context& c, bool released) {
    // The hovered source is read every tick so poll can tell whether the pointer has left the
    // cell.
    const auto hovered = source_at_pointer(p, c);
    auto& press = p.interface.item_press;
    if (!press) return;
    const auto [x, y] = pointer(p);
    const item_use::Gesture g = press->poll(hovered, released, x, y, c.now_s);
    const item_use::Source source = press->source;
    // A release always ends the press whatever the gesture; the source was copied first, so it
    // survives the reset.
    if (released) press.reset();
    if (g == item_use::Gesture::Click) {
        activate_inventory_item(p, c, source.slot, source.item);
    } else if (g == item_use::Gesture::Held) {
        if (const auto item = item_still(p, source.slot, source.item))
            inspect_item_details(p, item_details::Inspection::of_item(*item));
    }
}

void tick_item_left_press(actions::Parts& p, const Context& c, bool released) {
    auto& press = p.interface.item_left_press;
    if (!press) return;
    const ui::Interface& i = p.interface;
    // The left press stays valid only while the inventory view is unobstructed and the slot still
    // holds its item; poll decides what an invalid press becomes.
    const bool valid = i.open_window == window_code::kInventory && !i.options_open && !i.hidden && !i.item_inspection &&
                       source_current(p, press->source);
    const auto [x, y] = pointer(p);
    const item_use::Gesture g = press->poll(valid, released, x, y, c.now_s);
    // Waiting keeps the press for the next tick; any other gesture consumes it.
    if (g == item_use::Gesture::Waiting) return;
    const item_use::Source source = press->source;
    press.reset();
    if (g == item_use::Gesture::Click) {
        inventory_actions::inventory_click(p, c.inventory, source.slot);
    } else if (g == item_use::Gesture::Held) {
        // A hold makes an item button for the slot the hot-bar drag, with no hot-bar place as its
        // origin.
        p.input.hot_drag = hotbar::Source{std::nullopt, hotbar::Button{hotbar::ButtonKind::Item, source.slot}};
    }
}

void inspect_item_details(actions::Parts& p, item_details::Inspection inspection) {
    p.host.cancel_input();
    // The book reader closes and the new subject replaces any inspection already shown.
    p.session.books.view.reset();
    p.interface.item_inspection = std::move(inspection);
}

void activate_inventory_item(actions::Parts& p, const Context& c, std::uint32_t slot, std::uint32_t id) {
    const std::optional<net::InvItem> found = item_still(p, slot, id);
    if (!found) return;
    const net::InvItem& item = *found;
    game::Session& s = p.session;
    // The first match wins, so a bag with slots opens even if it also carries a book. A cursor
    // item blocks only scrolls, inspections and click effects; books stay readable.
    if (item.item_class == kContainerClass && item.bag_slots > 0) {
        p.interface.open_window = window_code::kInventory;
        p.interface.open_bag = slot;
    } else if (item.book) {
        read_book(p, c, item);
    } else if (item.item_class == kBookClass) {
        s.chat.push(kNoBookReference);
    } else if (s.inventory.cursor) {
        s.chat.push(kCursorFirst);
    } else if (item.body154) {
        p.interface.open_bag.reset();
        p.host.open_scroll(slot);
    } else if (!item_use::has_click(item)) {
        inspect_item_details(p, item_details::Inspection::of_item(item));
    } else {
        cast_click_effect(p, item);
    }
}

}  // namespace ov::item_use_actions
