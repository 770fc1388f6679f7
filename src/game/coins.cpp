/*
 * Computes copper totals, splits them back into denominations, and plans coin moves. plan_move
 * checks a move against the counts it is given and leaves them unchanged; when the move passes, it
 * returns the 20-byte record and the counts each side would hold.
 */
#include "game/coins.hpp"

#include "common/convert.hpp"

namespace ov::coins {

std::uint64_t total_copper(const PlatinumFirst& c) {
    return std::uint64_t{c[0]} * 1000 + std::uint64_t{c[1]} * 100 + std::uint64_t{c[2]} * 10 + c[3];
}

PlatinumFirst split_copper(std::uint64_t t) {
    // Example: 12345 copper splits into 12 platinum (12345 / 1000), 3 gold (345 / 100), 4 silver
    // (45 / 10) and 5 copper.
    return {saturate_cast<std::uint32_t>(t / 1000), static_cast<std::uint32_t>(t % 1000 / 100),
            static_cast<std::uint32_t>(t % 100 / 10), static_cast<std::uint32_t>(t % 10)};
}

std::optional<Plan> plan_move(bool enabled, std::uint32_t from, std::uint32_t to, const ByCode& source,
                              const ByCode& destination, std::size_t denomination, std::uint32_t amount) {
    // An amount of 2^31 or more is negative to the server.
    if (!enabled || denomination >= 4 || amount == 0 || amount > kMaxCount) return std::nullopt;
    if (source[denomination] < amount) return std::nullopt;
    // Summed in 64 bits so that a destination count near kMaxCount plus the amount cannot wrap
    // before the limit check.
    const std::uint64_t after = std::uint64_t{destination[denomination]} + amount;
    if (after > kMaxCount) return std::nullopt;
    const auto code = static_cast<std::uint32_t>(denomination);
    ByteWriter w(kCoinMoveSize);
    w.u32(from).u32(to).u32(code).u32(code).u32(amount);
    return Plan{w.take(), source[denomination] - amount, static_cast<std::uint32_t>(after)};
}

}  // namespace ov::coins
