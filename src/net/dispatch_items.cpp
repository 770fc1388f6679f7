// Dispatch rows of items and money: the inventory, item messages and removals, loot, merchants,
// trade, coins, books, and the tradeskill and world containers (these only in world).
#include <fmt/format.h>

#include <array>

#include "common/ascii.hpp"
#include "net/crafting_records.hpp"
#include "net/dispatch_internal.hpp"
#include "net/inventory_item.hpp"
#include "net/records.hpp"

namespace ov::connect::dispatch {
namespace {

using K = Phase::Kind;
using Out = std::optional<Event>;

// Needs exactly 8 bytes; only the partner id, the u32 at 0, is read.
Out trade_partner_accepted(Message& m) {
    if (m.size() != 8) return std::nullopt;
    return Event::TradePartnerAccepted{m.at.u32(0)};
}

// A payload of any size ends the loot session.
Out loot_session_end(Message&) { return Event::LootSessionEnd{}; }

// Only an empty payload counts as a result, and its row accepts it only in world.
Out combine_result(Message& m) {
    if (m.size() != 0) return std::nullopt;
    return Event::CombineResult{};
}

Out merchant_stock_removed(Message& m) {
    // Two sizes, 12 and 16, are accepted. Both read the u32s at 0 and 8, so the extra four bytes
    // of the longer form are ignored.
    if (m.size() != 12 && m.size() != 16) return std::nullopt;
    return Event::MerchantStockRemoved{m.at.u32(0), m.at.u32(8)};
}

// One decoder for both directions: 0x0e13 is a sale, 0x221e a purchase.
Out shop_transaction(Message& m) {
    const bool sale = m.opcode == 0x0e13;
    // The direction flag goes both to the parser and into the event; a payload the parser refuses
    // gives nothing.
    if (auto t = net::parse_shop_transaction(m.p, sale)) return Event::ShopTransaction{sale, *t};
    return std::nullopt;
}

Out book_text(Message& m) {
    auto b = net::parse_book_text(m.p);
    // Blank text is dropped just like text that cannot be parsed.
    if (!b || ascii::blank(b->text)) return std::nullopt;
    return Event::BookText{std::move(*b)};
}

// Three opcodes, one shape: an item left the inventory (0x1c4a), the bank (0x420f) or another
// place (0x4d81); only the "removed" marker counts.
Out item_removed(Message& m) {
    if (m.size() != 12) return std::nullopt;
    const std::uint32_t marker = m.at.u32(4);
    // The u32 at offset 4 must be 0xffff or 0xffffffff, or the message is not a removal. The flags
    // mark bank (0x420f) and inventory (0x1c4a), and 0x4d81 sets neither.
    if (marker != 0xffffu && marker != 0xffffffffu) return std::nullopt;
    return Event::ItemRemoved{m.at.u32(0), m.opcode == 0x420f, m.opcode == 0x1c4a};
}

Out merchant_end(Message&) { return Event::MerchantEnd{}; }

Out world_container_cleared(Message& m) {
    // Needs exactly 8 bytes with a nonzero first byte.
    if (m.size() != 8 || m.p[0] == 0) return std::nullopt;
    return Event::WorldContainerCleared{};
}

Out money_update(Message& m) {
    // Four u32 values are read at 0, 4, 8 and 12; a longer payload is accepted and its extra bytes
    // are ignored.
    if (m.size() < 16) return std::nullopt;
    return Event::MoneyUpdate{{m.at.u32(0), m.at.u32(4), m.at.u32(8), m.at.u32(12)}};
}

Out trade_cancelled(Message& m) {
    if (m.size() != 8) return std::nullopt;
    // Cancellation and completion share TradeFinished: false here with exactly 8 bytes, true for
    // completion, which needs an empty payload.
    return Event::TradeFinished{false};
}

Out item_packet(Message& m) {
    auto header = net::parse_item_packet(m.p);
    // The size check guarantees at least 4 bytes, so subspan(4) stays in range; everything after
    // those four bytes is read as an inventory list.
    if (!header || m.size() < 4) return std::nullopt;
    return Event::ItemPacket{*header, net::parse_char_inventory(m.p.subspan(4))};
}

Out trade_coins(Message& m) {
    // Refused unless the payload is 12 bytes, byte 4 is at most 3 and the signed amount at 8 is
    // positive, so an amount of 0 or -5 gives nothing.
    if (m.size() != 12 || m.p[4] > 3 || m.at.i32(8) <= 0) return std::nullopt;
    return Event::TradeCoins{m.at.u32(0), m.at.i32(8), m.p[4]};
}

Out trade_request(Message& m) {
    // Needs at least 8 bytes; only the u32 at 4 is used.
    if (m.size() < 8) return std::nullopt;
    return Event::TradeRequest{m.at.u32(4)};
}

Out trade_started(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::TradeStarted{m.at.u32(4)};
}

Out merchant_open(Message& m) {
    if (m.size() < 16) return std::nullopt;
    // Reads two u32 values at 0 and 8 and a float at 12, so at least 16 bytes are needed.
    return Event::MerchantOpen{m.at.u32(0), m.at.u32(8), m.at.f32(12)};
}

Out char_inventory(Message& m) {
    // Never refused: whatever the parser returns, even an empty list, becomes the event and a
    // status line giving its count.
    auto items = net::parse_char_inventory(m.p);
    m.c.status(fmt::format("inventory: {} items", items.size()));
    return Event::CharInventory{std::move(items)};
}

Out trade_completed(Message& m) {
    if (m.size() != 0) return std::nullopt;
    return Event::TradeFinished{true};
}

Out trade_busy(Message& m) {
    if (m.size() != 12) return std::nullopt;
    return Event::TradeBusy{m.at.u32(0), m.at.u32(4)};
}

Out world_container_open(Message& m) {
    // Station::parse decides on its own; nothing is produced when it refuses.
    if (auto station = crafting::Station::parse(m.p)) return Event::WorldContainerOpen{std::move(*station)};
    return std::nullopt;
}

Out loot_item_echo(Message& m) {
    if (m.size() != 16) return std::nullopt;
    // Needs exactly 16 bytes: u32 values at 0 and 4, a u16 at 8 and a u32 at 12; bytes 10 and 11
    // are not read.
    return Event::LootItemEcho{m.at.u32(0), m.at.u32(4), m.at.u16(8), m.at.u32(12)};
}

Out loot_response(Message& m) {
    if (m.size() < 20) return std::nullopt;
    // Byte 0 and four u32 values from offset 4 are read, leaving bytes 1 to 3 unread; at least 20
    // bytes are needed.
    return Event::LootResponse{m.p[0], {m.at.u32(4), m.at.u32(8), m.at.u32(12), m.at.u32(16)}};
}

// Sorted by opcode.
constexpr std::array kItemRows{
    Row{0x0065, "trade partner accepted", kAnyPhase, &trade_partner_accepted},
    Row{0x0a94, "loot session end", kAnyPhase, &loot_session_end},
    Row{0x0b40, "combine result", Phases::only(K::InWorld), &combine_result},
    Row{0x0da9, "merchant stock removed", kAnyPhase, &merchant_stock_removed},
    Row{0x0e13, "shop sale", kAnyPhase, &shop_transaction},
    Row{0x1496, "book text", kAnyPhase, &book_text},
    Row{0x1c4a, "item removed (inventory)", kAnyPhase, &item_removed},
    Row{0x20b2, "merchant end", kAnyPhase, &merchant_end},
    Row{0x21ed, "world container cleared", Phases::only(K::InWorld), &world_container_cleared},
    Row{0x221e, "shop purchase", kAnyPhase, &shop_transaction},
    Row{0x267c, "money update", kAnyPhase, &money_update},
    Row{0x2dc1, "trade cancelled", kAnyPhase, &trade_cancelled},
    Row{0x3397, "item packet", kAnyPhase, &item_packet},
    Row{0x34c1, "trade coins", kAnyPhase, &trade_coins},
    Row{0x372f, "trade request", kAnyPhase, &trade_request},
    Row{0x4048, "trade started", kAnyPhase, &trade_started},
    Row{0x420f, "item removed (bank)", kAnyPhase, &item_removed},
    Row{0x45f9, "merchant open", kAnyPhase, &merchant_open},
    Row{0x4d81, "item removed", kAnyPhase, &item_removed},
    Row{0x5394, "character inventory", kAnyPhase, &char_inventory},
    Row{0x6014, "trade completed", kAnyPhase, &trade_completed},
    Row{0x6839, "trade busy", kAnyPhase, &trade_busy},
    Row{0x6937, "world container open", Phases::only(K::InWorld), &world_container_open},
    Row{0x7081, "loot item echo", kAnyPhase, &loot_item_echo},
    Row{0x7fe4, "loot response", kAnyPhase, &loot_response},
};

}  // namespace

// Like the other families, these rows are sorted for find_row. shop_transaction and item_removed
// each serve several rows and tell them apart by m.opcode.
std::span<const Row> item_rows() { return kItemRows; }

}  // namespace ov::connect::dispatch
