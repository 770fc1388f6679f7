/*
 * Plans a coin move between pocket and bank by passing coins::plan_move the source and destination
 * in the chosen direction.
 */
#include "game/bank.hpp"

namespace ov::bank {

std::optional<coins::Plan> plan(bool enabled, bool deposit, const coins::ByCode& pocket, const coins::ByCode& bank,
                                std::size_t denomination, std::uint32_t amount) {
    if (deposit) return coins::plan_move(enabled, coins::kPocket, coins::kBank, pocket, bank, denomination, amount);
    return coins::plan_move(enabled, coins::kBank, coins::kPocket, bank, pocket, denomination, amount);
}

}  // namespace ov::bank
