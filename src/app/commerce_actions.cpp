// The loot, merchant, bank and trade actions as the application calls them: forwards to
// actions/.
#include "actions/bank_actions.hpp"
#include "actions/loot_actions.hpp"
#include "actions/merchant_actions.hpp"
#include "actions/trade_actions.hpp"
#include "app/state.hpp"

namespace ov::app {

// Each wrapper takes a fresh parts() view of the state and forwards it to the action.
void State::loot_item(std::uint16_t slot) {
    auto p = parts();
    loot_actions::loot_item(p, slot);
}

void State::end_loot() {
    auto p = parts();
    loot_actions::end_loot(p);
}

void State::open_merchant() {
    auto p = parts();
    merchant_actions::open_merchant(p);
}

void State::close_merchant() {
    auto p = parts();
    merchant_actions::close_merchant(p);
}

void State::buy_item(std::uint32_t stock_slot, std::uint32_t quantity) {
    auto p = parts();
    // Buying and selling get the client clock in milliseconds since start.
    merchant_actions::buy_item(p, stock_slot, quantity, clocks.milliseconds_since_start());
}

void State::sell_item(std::uint32_t slot, std::uint32_t quantity) {
    auto p = parts();
    merchant_actions::sell_item(p, slot, quantity, clocks.milliseconds_since_start());
}

void State::bank_move(bool deposit, std::size_t denomination, std::uint32_t amount) {
    auto p = parts();
    // The bank action is told whether a banker is near, and it decides from that.
    bank_actions::bank_move(p, near_banker(), deposit, denomination, amount);
}

void State::trade_cancel() {
    auto p = parts();
    // The bool that trade_cancel returns is dropped here.
    trade_actions::trade_cancel(p);
}

void State::trade_offer_coin(std::size_t denomination, std::uint32_t amount) {
    auto p = parts();
    trade_actions::trade_offer_coin(p, denomination, amount);
}

}  // namespace ov::app
