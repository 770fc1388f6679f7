// The client's side of one shop visit: which merchant is open, the stock it announced with the
// prices as the server reported them, the item records of that stock, the merchant window's
// selection, quantity, list offset and mode, and the one buy or sell that waits for the
// server's answer. The application holds one session for the whole run; the merchant actions
// begin and clear it and set the pending transaction, the server events fill and confirm it
// (merchant_events.hpp), the merchant window reads it.
//
// The pending transaction outlives the session on purpose: a sale answered after the window
// closed must still find it. A reply that never comes would lock buying and selling with every
// merchant, so a transaction older than kReplyTimeoutMs is given up (expire_transaction); it is
// remembered, and a reply that comes for it after all is still applied, so the pack and purse keep
// matching the server's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bytes.hpp"
#include "game/inventory.hpp"
#include "net/inventory_item.hpp"

namespace ov::chat_log {
struct Log;
}

namespace ov::merchant {

inline constexpr std::uint16_t kBuyOpcode = 0x221e;

/// A merchant's offers, one per slot; slots come from the server, so the list is bounded.
inline constexpr std::size_t kMaxStock = 1000;

/// How long a buy or sell may wait for the server's answer before the client gives it up.
inline constexpr std::uint64_t kReplyTimeoutMs = 15000;
inline constexpr std::string_view kReplyDelayedText = "Merchant reply delayed; you may try again.";
/// Given-up transactions whose late replies are still applied; beyond this many the oldest is
/// forgotten (each one was a request the player made, so the list grows only by the player's hand).
inline constexpr std::size_t kMaxGivenUp = 16;

/// The wire values of a transaction's kind.
enum class TransactionKind : std::uint8_t { Buy = 0, Sell = 1, None = 2 };

struct StockEntry {
    std::uint32_t slot = 0;
    std::uint32_t item_id = 0;
    std::int64_t price = 0;  ///< copper, as the server reported it

    bool operator==(const StockEntry&) const = default;
};

struct PendingTransaction {
    std::uint32_t merchant = 0;
    std::uint32_t slot = 0;  ///< the merchant slot of a buy, the inventory slot of a sale
    TransactionKind kind = TransactionKind::None;
    std::uint64_t sent_ms = 0;  ///< clock milliseconds when the request went out
};

/// What `clear` ended: whether a session was open and its merchant (for the shop-end message).
struct Closed {
    bool was_open = false;
    std::uint32_t merchant = 0;
};

struct MerchantSession {
    std::vector<StockEntry> offers;                         ///< at most one per slot, sorted by slot
    std::unordered_map<std::uint32_t, net::InvItem> items;  ///< item records of offered slots
    std::optional<std::uint32_t> selection;  ///< a merchant slot when buying, an inventory slot when selling
    PendingTransaction pending;
    std::vector<PendingTransaction> given_up;  ///< expired, oldest first, at most kMaxGivenUp
    std::uint64_t list_offset = 0;             ///< first row the window shows
    std::uint32_t merchant = 0;                ///< spawn id of the merchant
    std::uint32_t quantity = 0;                ///< chosen in the window
    bool open = false;                         ///< a session with a merchant exists
    bool ready = false;                        ///< the merchant accepted the session
    bool selling = false;                      ///< the window shows the player's inventory for sale

    /// Opens a session with a merchant; the pending transaction stays.
    void begin(std::uint16_t merchant_id);
    /// Ends the session (the pending transaction and the merchant id stay).
    Closed clear();
    /// The merchant's answer to the open request: false when it is not for this open session;
    /// else command 1 makes the session ready and any other ends it as `clear` does.
    bool reply(std::uint32_t merchant_id, std::uint32_t command);

    /// One offer, taken only while ready: replaces the slot's entry in place, or is added in
    /// slot order.
    void stock(std::uint32_t slot, std::uint32_t item_id, std::int64_t price);
    /// The item record of an offer: any older record of the slot goes; the item is kept only
    /// while ready, when its own slot is `slot` and the offer of the slot has its item id.
    void stock_details(std::uint32_t slot, const net::InvItem* item);
    /// An offer sold out (only for the open session's merchant).
    void remove_stock(std::uint32_t merchant_id, std::uint32_t slot);

    /// The most of a merchant slot that one purchase may ask for (0: none).
    std::uint32_t limit(std::uint32_t slot) const;
    /// The most of the current selection: `limit` when buying, `sale_limit` when selling.
    std::uint32_t selection_limit(const inventory::Items& inventory) const;

    /// The 24-byte buy payload (0x221e) for `quantity` of a merchant slot at its price, or
    /// nothing when the session, the quantity or the price does not allow it.
    std::optional<Bytes> purchase_quantity(std::uint32_t slot, std::uint16_t player_id, std::uint32_t quantity) const;

    /// Records the buy or sell the caller is about to send; false while another one waits.
    bool begin_transaction(std::uint32_t slot, TransactionKind kind, std::uint64_t now_ms);
    /// Ends the pending transaction when merchant, slot and kind all match it.
    bool complete_transaction(std::uint32_t merchant_id, std::uint32_t slot, TransactionKind kind);
    /// Ends the oldest given-up transaction that merchant, slot and kind all match: its reply came
    /// after the time-out.
    bool complete_late(std::uint32_t merchant_id, std::uint32_t slot, TransactionKind kind);
    /// Gives up a transaction that has waited kReplyTimeoutMs or more (it is kept in `given_up`);
    /// whether it did.
    bool expire_transaction(std::uint64_t now_ms);
    /// Gives up the pending transaction at once (kept in `given_up`, so that a reply that comes
    /// after all is still applied); whether one was pending.
    bool give_up_transaction();

    // The merchant window's operations.
    void select(std::uint32_t slot);
    void set_quantity(std::uint32_t value, const inventory::Items& inventory);
    void set_list_offset(std::uint64_t value);
    void set_mode(bool selling_mode);

private:
    void reset_view();
};

/// The most of an inventory item that one sale may offer: 0 for NO DROP items, 1 for items
/// that do not stack, else the count bounded by the stack limit.
std::uint32_t sale_limit(const net::InvItem& item);

/// Gives up a transaction whose reply is overdue and tells the player so. Called each frame.
void expire_transaction(MerchantSession& session, chat_log::Log& chat, std::uint64_t now_ms);

}  // namespace ov::merchant
