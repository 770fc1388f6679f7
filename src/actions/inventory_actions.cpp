/*
 * Carries out left clicks on inventory slots. inventory_click first checks readiness and the
 * slot's range rules, then picks a direction: slot to cursor when the cursor is empty, otherwise
 * cursor to slot. It then checks container placement, bag fit and the count from stack_quantity,
 * sends one move-item message and only then predicts the result locally. A stack of two or more
 * opens a quantity prompt instead, and commit_stack later resolves it by rechecking access and
 * replanning against the item the slot holds now. The range helpers carry the slot numbering that
 * every check here shares.
 */
#include "actions/inventory_actions.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include "common/log.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "settings/pointer_input.hpp"
#include "ui/interface_state.hpp"
#include "ui/stack_quantity.hpp"

namespace ov::inventory_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr std::uint32_t kCursor = net::kCursorSlot;
constexpr std::uint8_t kBankerClass = 40;
// Compared against the squared distance so near_banker needs no square root: a reach of 200 units
// gives 40000.
constexpr float kBankerReachSquared = 200.0f * 200.0f;
constexpr std::uint8_t kContainerClass = 1;

bool trade_slot(std::uint32_t s) { return s >= 3000 && s <= 3007; }
bool world_container_slot(std::uint32_t s) { return s >= 4000 && s <= 4009; }

/// Where a container may stand: a general slot, the cursor, a bank or shared-bank slot.
bool container_slot(std::uint32_t s) {
    return (s >= 22 && s <= 30) || (s >= 2000 && s <= 2015) || s == 2500 || s == 2501;
}

/// The bag slot and the index within it of a bag sub-slot; none for any other slot.
std::optional<std::pair<std::uint32_t, std::uint32_t>> bag_parent(std::uint32_t s) {
    // Each bag parent owns ten sub-slots: slot 275 gives bag 22 + 24 / 10 = 24 and index 24 % 10 =
    // 4. The same scheme maps 331..340 to the cursor's bag, 2031..2190 to bank slots 2000..2015
    // and 2531..2550 to shared-bank slots 2500..2501.
    if (s >= 251 && s <= 330) return std::pair{22 + (s - 251) / 10, (s - 251) % 10};
    if (s >= 331 && s <= 340) return std::pair{kCursor, s - 331};
    if (s >= 2031 && s <= 2190) return std::pair{2000 + (s - 2031) / 10, (s - 2031) % 10};
    if (s >= 2531 && s <= 2550) return std::pair{2500 + (s - 2531) / 10, (s - 2531) % 10};
    return std::nullopt;
}

bool own_actor_alive(const actions::Parts& p) {
    // A spawn missing from the actors counts as not alive, so nothing runs before the own spawn is
    // placed.
    return p.session.actors.find(p.session.player.spawn_id) != nullptr && !p.session.player.dead;
}

/// In world, placed and alive, no prompt open, no combine waiting, connected in world.
bool ready(const actions::Parts& p) {
    // A pending quantity prompt or combine blocks every click, so no new move can be sent while
    // either waits.
    return p.door.in_world() && own_actor_alive(p) && !p.interface.quantity_prompt && !p.session.combine.pending &&
           p.door.connected_in_world();
}

/// Whether the click may go on for the slot's range; a refusal is said here.
bool slot_open(actions::Parts& p, const Context& c, std::uint32_t slot) {
    game::Session& s = p.session;
    // A trade slot needs the trade window open with a partner, and it only takes the cursor's
    // item: clicking one with an empty cursor is refused with the cancel-trade sentence.
    if (trade_slot(slot)) {
        if (p.interface.open_window != trade::kTradeWindow || !s.trade.partner) return false;
        if (!s.inventory.cursor) {
            s.chat.push(kCancelTradeFirst);
            return false;
        }
        return true;
    }
    // Bank slots need a banker within reach; this refusal goes on the status line, not the chat.
    if (bank_area(slot)) {
        if (!near_banker(s.actors, c.banker_position)) {
            p.door.status_line = kNeedBanker;
            return false;
        }
        return true;
    }
    // Clicking the cursor slot itself is never a move.
    if (slot == kCursor) return false;
    // World container slots need the container open, no close requested, and the player in range
    // at the server-side position.
    if (world_container_slot(slot)) {
        const crafting::WorldState& w = s.world_container;
        return w.open && !w.close_requested && w.in_range(c.position[0], c.position[1], c.position[2]);
    }
    return true;
}

/// A player (not an NPC) known to be the trade partner.
bool partner_is_player(const game::Session& s) {
    // Spawn ids are 16 bits wide, so a partner id above 0xffff names no actor and counts as not a
    // player; an unknown actor also counts as not a player.
    if (!s.trade.partner || *s.trade.partner > 0xffff) return false;
    const entity::Entity* partner = s.actors.find(static_cast<std::uint16_t>(*s.trade.partner));
    return partner && !partner->npc;
}

/// The local result of a queued move.
void predict(actions::Parts& p, std::uint32_t from, std::uint32_t to, std::uint32_t count) {
    // Applies locally what the queued move is expected to do; the server's later item messages may
    // overwrite it.
    inventory::State& inv = p.session.inventory;
    // Any change to the own offer clears both sides' acceptance.
    if (trade_slot(to)) {
        p.session.trade.offer.own_accepted = false;
        p.session.trade.offer.partner_accepted = false;
    }
    // Pickup: the slot's item moves to the cursor, and the contents of a bag at `from` follow it
    // to the cursor's sub-slots. An empty `from` leaves everything untouched.
    if (to == kCursor) {
        auto node = inv.items.extract(from);
        if (node.empty()) return;
        net::InvItem item = std::move(node.mapped());
        net::swap_bag_contents(inv.items, from, kCursor);
        item.slot = kCursor;
        p.session.chat.push(fmt::format("Picked up {}.", entity::clean_name(item.name)));
        inv.cursor = std::move(item);
        return;
    }
    // Putting down needs a cursor item; without one there is nothing to predict.
    if (!inv.cursor) return;
    net::InvItem& held = *inv.cursor;
    const auto target = inv.items.find(to);
    // Merges only when both items are stackable with the same id. For example, moving 5 from a
    // cursor stack of 5 onto a stack of 10 gives 15 and leaves the cursor at 0, which clears it.
    if (target != inv.items.end() && held.stackable && target->second.stackable &&
        held.item_id == target->second.item_id) {
        target->second.count += static_cast<std::int32_t>(count);
        held.count -= static_cast<std::int32_t>(count);
        if (held.count <= 0) inv.cursor.reset();
    } else {
        // The displaced item and the put-down one change places; their bags' contents follow.
        std::optional<net::InvItem> displaced;
        if (target != inv.items.end()) {
            displaced = std::move(target->second);
            inv.items.erase(target);
        }
        // Bag contents are exchanged between the cursor and the target before the items are
        // placed, so the sub-slots follow their bags.
        net::swap_bag_contents(inv.items, kCursor, to);
        net::InvItem put = std::move(held);
        put.slot = to;
        inv.items.insert_or_assign(to, std::move(put));
        inv.cursor.reset();
        if (displaced) {
            displaced->slot = kCursor;
            inv.cursor = std::move(displaced);
        }
    }
    // The cursor may be empty again now, so the next cursor batch queued by the server is stored.
    inv.reveal_cursor_queue();
}

}  // namespace

bool bank_area(std::uint32_t s) { return (s >= 2000 && s <= 2190) || (s >= 2500 && s <= 2550); }

// Scans every actor and stops at the first living class-40 NPC in reach. The distance is
// three-dimensional, so height counts toward the 200 units.
bool near_banker(const entity::World& actors, const std::array<float, 3>& at) {
    for (const auto& [id, e] : actors.actors) {
        if (!e.npc || e.dead || e.class_id != kBankerClass) continue;
        const float dx = e.x - at[0], dy = e.y - at[1], dz = e.z - at[2];
        if (dx * dx + dy * dy + dz * dz <= kBankerReachSquared) return true;
    }
    return false;
}

void inventory_click(actions::Parts& p, const Context& c, std::uint32_t slot) {
    if (!ready(p) || !slot_open(p, c, slot)) return;
    game::Session& s = p.session;
    inventory::State& inv = s.inventory;

    // The default is cursor to slot; an empty cursor flips it to slot to cursor below.
    std::uint32_t from = kCursor, to = slot;
    const net::InvItem* moving = nullptr;
    if (!inv.cursor) {
        const net::InvItem* item = inv.find(slot);
        // Clicking an empty slot with an empty cursor does nothing.
        if (!item) return;
        // A stack with at least two to take opens the prompt instead of a direct pickup. Control
        // commits a quantity of one, Shift commits the prompt as opened, and a plain click cancels
        // transient input and shows the prompt.
        if (auto prompt = stack_quantity::Request::open(*item, p.interface.open_window);
            prompt && prompt->maximum >= 2) {
            const input::Modifiers held = p.input.modifiers();
            if (held.control) {
                prompt->set(1);
                commit_stack(p, c, std::move(*prompt));
            } else if (held.shift) {
                commit_stack(p, c, std::move(*prompt));
            } else {
                p.host.cancel_input();
                app_log().info("quantity prompt: slot={} item={} count={}", slot, prompt->item, prompt->maximum);
                p.interface.quantity_prompt = std::move(*prompt);
            }
            return;
        }
        from = slot;
        to = kCursor;
        moving = item;
    } else {
        moving = &*inv.cursor;
        // NO DROP items go into a trade slot only when the partner is not a known player, such as
        // an NPC.
        if (trade_slot(slot) && !moving->droppable && partner_is_player(s)) {
            s.chat.push(kNoDropTrade);
            return;
        }
    }

    // The container rule tests only the destination, and the cursor slot is among the container
    // slots, so a bag can always be picked up.
    if (moving->item_class == kContainerClass && !container_slot(to)) {
        s.chat.push(kContainerPlacement);
        return;
    }
    // Moving into a bag sub-slot needs the parent bag to exist, the index to be below its slot
    // count, and the item's size to be at most the bag's size limit. For example, index 7 in a bag
    // with 6 slots is refused.
    if (const auto parent = bag_parent(to)) {
        const net::InvItem* bag = inv.find(parent->first);
        if (!bag || parent->second >= bag->bag_slots || moving->size > bag->bag_size) {
            s.chat.push(kDoesNotFit);
            return;
        }
    }
    // move_count gives how many units move between the two slots, or none when the target refuses
    // the item or the stack.
    const std::optional<std::uint32_t> count = stack_quantity::move_count(from, to, *moving, inv.find(to));
    if (!count) {
        s.chat.push(kSlotRefuses);
        return;
    }
    // Without a connection nothing happens, before any local change.
    if (!p.door.connection) return;
    if (!p.door.connection->send_raw(kMoveItemOpcode, net::build_move_item(from, to, *count))) {
        s.chat.push(kMoveNotQueued);
        return;
    }
    app_log().info("item move queued: from={} to={} count={} item={}", from, to, *count, moving->item_id);
    // Prediction runs only after the send is queued, so a refused send leaves the inventory as it
    // was.
    predict(p, from, to, *count);
}

// Rechecks what may have changed while the prompt was open: being in world, being alive and banker
// reach first, then the stack itself, through request.plan, against the current item and whether
// the cursor is empty.
void commit_stack(actions::Parts& p, const Context& c, stack_quantity::Request request) {
    game::Session& s = p.session;
    inventory::State& inv = s.inventory;
    if (!p.door.in_world() || !own_actor_alive(p) ||
        (bank_area(request.slot) && !near_banker(s.actors, c.banker_position))) {
        s.chat.push(kStackAccessChanged);
        return;
    }
    const auto it = inv.items.find(request.slot);
    std::optional<stack_quantity::Plan> plan;
    if (it != inv.items.end()) plan = request.plan(it->second, !inv.cursor);
    if (!plan) {
        s.chat.push(kStackChanged);
        return;
    }
    // The plan is applied only after a queued send: the source keeps its remainder or is erased
    // when everything was taken, and the taken part becomes the cursor.
    if (!p.door.connected_in_world() || !p.door.connection->send_raw(kMoveItemOpcode, plan->move)) {
        s.chat.push(kStackNotQueued);
        return;
    }
    // Read here because plan->cursor is moved into the inventory below.
    const std::uint32_t taken = static_cast<std::uint32_t>(plan->cursor.count);
    if (plan->remainder)
        it->second = std::move(*plan->remainder);
    else
        inv.items.erase(it);
    inv.cursor = std::move(plan->cursor);
    s.chat.push(fmt::format("Picked up {} {}.", taken, request.name));
    // For example, a maximum of 20 with 5 taken logs remaining=15.
    app_log().info("stack pickup queued: source={} item={} count={} remaining={}", request.slot, request.item, taken,
                   request.maximum - taken);
}

void reveal_cursor_queue(actions::Parts& p) { p.session.inventory.reveal_cursor_queue(); }

}  // namespace ov::inventory_actions
