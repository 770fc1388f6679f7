// A trade with another player: who the partner is, whether the server opened the trade, another
// player's request waiting to be accepted, the coins the player puts in and what the partner
// offers. Also the coin-offer plan, the busy answer to a second request, and the removal of the
// player's offered items when a trade ends. The trade events are in trade_events.hpp.
//
// Life of a trade: no partner → (the player's request, or another player's accepted request)
// partner set → the server starts it: session open → finished or cancelled → no partner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "common/bytes.hpp"
#include "game/coins.hpp"
#include "game/inventory.hpp"
#include "game/outgoing.hpp"
#include "net/inventory_item.hpp"

namespace ov::chat_log {
struct Log;
}

namespace ov::trade {

inline constexpr std::uint16_t kBusyOpcode = 0x6839;
inline constexpr std::uint16_t kAcknowledgeOpcode = 0x4048;
inline constexpr std::uint16_t kCancelOpcode = 0x2dc1;
/// The open-window code of the trade window.
inline constexpr std::uint8_t kTradeWindow = 7;
/// The partner offers items in trade slots 0..7.
inline constexpr std::uint32_t kTradeSlots = 8;

/// What the trade partner puts into the trade. Any change clears both acceptances.
struct PartnerOffer {
    coins::ByCode coins{};
    std::unordered_map<std::uint32_t, net::InvItem> items;  ///< by trade slot 0..7
    bool partner_accepted = false;
    bool own_accepted = false;

    /// Stores an item under its trade slot (replacing); refused for slot 8 and up or item id 0.
    bool item(net::InvItem offered);
    /// Adds to the partner's coins of a denomination; refused for a code above 3, an amount of
    /// 0, or a count that would pass coins::kMaxCount.
    bool add_coins(std::size_t denomination, std::uint32_t amount);
};

struct State {
    std::optional<std::uint32_t> partner;           ///< the player a trade was requested or is open with
    std::optional<std::uint32_t> incoming_request;  ///< another player's request the player may accept
    coins::ByCode own_coins{};                      ///< what the player puts in, by denomination code
    PartnerOffer offer;
    bool session_open = false;  ///< the server started the trade

    /// Back to no trade: no partner, no request, no coins, an empty offer.
    void reset();
};

/// Coins into the trade window: from the pocket (1) to the trade (3), with the pocket's and the
/// offer's new counts; the rules of coins::plan_move.
std::optional<coins::Plan> plan_coin_offer(bool enabled, const coins::ByCode& pocket, const coins::ByCode& offered,
                                           std::size_t denomination, std::uint32_t amount);

/// The 12-byte busy answer (0x6839) to a request while trading:
///   [0] u32 requester  [4] u32 own spawn id  [8] u32 0xFFFFEF01
Bytes busy(std::uint32_t requester, std::uint32_t own_id);

/// Removes the player's offered items: slots 3000..3007 and the bag contents 3031..3110.
void clear_trade_items(inventory::Items& inventory);

/// Accepts another player's request: nothing while a trade exists; "No one is trying to trade
/// with you." without a request; else the acknowledgement (0x4048) is sent and, once it went,
/// the requester becomes the partner of an open session and the trade window opens.
void accept(State& trade, chat_log::Log& chat, std::uint8_t& open_window, std::uint16_t own_id, outgoing::Send send);
/// What the player is told when the cancel could not be queued: the trade is still open.
inline constexpr const char* kCancelNotQueued = "Trade cancel could not be queued for the server.";

/// Cancels the trade: only with a partner and once the cancel (0x2dc1) went; then everything is
/// reset, the offered items leave the inventory (the server returns them), the trade window
/// closes and the player is told. When the cancel cannot be queued the whole trade stays, and
/// the player is told that (kCancelNotQueued).
void cancel(State& trade, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
            std::uint16_t own_id, outgoing::Send send);

}  // namespace ov::trade
