/*
 * Plans a coin move between the pack and the bank, sends it, and then shows the planned counts. It
 * returns with the "not near" message when no banker is in reach, and returns silently when no
 * profile is loaded. bank::plan checks the move against the pack and bank counts, and a refusal
 * gives the invalid-transfer message. Its record goes out with the coin-move opcode. Only after
 * that send succeeds are the counts written back to the profile and a status line and log line
 * made.
 */
#include "actions/bank_actions.hpp"

#include <fmt/format.h>

#include <array>

#include "common/log.hpp"
#include "game/bank.hpp"
#include "game/coins.hpp"
#include "game/front_door.hpp"
#include "game/profile.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"

namespace ov::bank_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr std::array<const char*, 4> kDenominationName{"copper", "silver", "gold", "platinum"};

}  // namespace

void bank_move(actions::Parts& p, bool near_banker, bool deposit, std::size_t denomination, std::uint32_t amount) {
    std::string& status = p.door.status_line;
    if (!near_banker) {
        status = kNotNear;
        return;
    }
    auto& profile = p.session.character.profile;
    // Without a loaded profile the status line is left as it was.
    if (!profile) return;
    coins::ByCode pack = coins::by_code(profile->coins);
    coins::ByCode bank = coins::by_code(profile->bank_coins);
    const auto plan = bank::plan(true, deposit, pack, bank, denomination, amount);
    if (!plan) {
        status = kInvalid;
        return;
    }
    // Short-circuit: send_raw runs only when connected in world. A failed send returns here,
    // before the counts below change, so the profile keeps its old coins.
    if (!p.door.connected_in_world() || !p.door.connection->send_raw(coins::kCoinMoveOpcode, plan->record)) {
        status = kNotConnected;
        return;
    }
    // The plan checked the denomination: it indexes the four counts.
    (deposit ? pack : bank)[denomination] = plan->source;
    (deposit ? bank : pack)[denomination] = plan->destination;
    // The counts go back into the profile as platinum_first gives them, turning the by-code counts
    // back into the profile's own form.
    profile->coins = coins::platinum_first(pack);
    profile->bank_coins = coins::platinum_first(bank);
    status = fmt::format("Requested {} of {} {}.", deposit ? "deposit" : "withdrawal", amount,
                         kDenominationName[denomination]);
    app_log().info("bank coin move: deposit={} denomination={} amount={} pocket={} bank={}", deposit, denomination,
                   amount, pack[denomination], bank[denomination]);
}

}  // namespace ov::bank_actions
