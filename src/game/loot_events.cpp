/*
 * Applies the server's loot events to the loot state, the chat log and the open-window code. A
 * refused loot response writes its reason and drops the session and the pending request. An
 * accepted one resets the list and records the coins.
 */
#include "game/loot_events.hpp"

#include <fmt/format.h>

#include <string>

#include "game/coins.hpp"
#include "game/db.hpp"

namespace ov::loot {
namespace {

constexpr std::uint8_t kAccepted = 1;

// Responses 0, 2 and 5 have their own sentences; any other refusal gets the general one.
std::string refusal(std::uint8_t response) {
    switch (response) {
        case 0:
            return "Someone else is already looting that corpse.";
        case 2:
            return "You may not loot that corpse at this time.";
        case 5:
            return "You are too far away to loot that corpse.";
        default:
            return "You cannot loot that corpse.";
    }
}

}  // namespace

void apply(State& loot, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::LootResponse& e) {
    if (e.outcome != kAccepted) {
        chat.push(refusal(e.outcome));
        loot.session = 0;
        loot.pending.stage = Stage::Idle;
        return;
    }
    loot.list.clear();
    // The words come platinum, gold, silver, copper.
    loot.coins = coins::total_copper(e.words);
    open_window = kLootWindow;
    if (loot.coins != 0) {
        chat.push(fmt::format("You receive {} from the corpse.", db::coin(static_cast<std::int64_t>(loot.coins))));
    }
}

void apply(State& loot, std::uint8_t& open_window, const connect::Event::LootSessionEnd&) {
    loot.end();
    // Only the loot window is closed; another open window stays.
    if (open_window == kLootWindow) open_window = 0;
}

void apply(State& loot, const connect::Event::LootItemEcho& e) {
    if (loot.pending.waiting()) {
        // The last word is the server's status: negative when it refused the request.
        const auto status = static_cast<std::int32_t>(e.word3);
        if (loot.pending.echo(e.corpse_id, e.word1, e.slot, status) == Echo::Refused) {
            loot.pending.stage = Stage::Idle;
        }
    }
    // Runs even when no request waits; it changes nothing unless the request is Arrived and
    // accepted.
    loot.finish_pending();
}

}  // namespace ov::loot
