// A banker on the scripted zone server: the bank's coins go into the player's goods (the profile
// carries them), and every coin move between the pack (1) and the bank (2) (0x7657) is checked
// against the purse it leaves and the one it enters and applied to both. No money update answers:
// the client moves the coins itself, as the server does. Coin moves into a trade (to 3) are the
// trade feature's.
//
// Scenario keys:
//   "bank": {"coins": [platinum, gold, silver, copper]}   (the bank's coins; default all 0)
// The banker himself is a spawn of "spawns" with "class": 40.
#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "support/loopback_peer.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint32_t kPack = 1, kBank = 2;
constexpr std::uint32_t kMaxCount = 2147483647;

class BankFeature final : public ZoneFeature {
public:
    explicit BankFeature(const Json& bank) {
        if (const auto coins = bank.find("coins"); coins != bank.end() && coins->is_array())
            for (std::size_t d = 0; d < 4 && d < coins->size(); ++d)
                if ((*coins)[d].is_number_unsigned()) bank_[d] = (*coins)[d].get<std::uint32_t>();
    }

    void stock(PlayerGoods& goods) override { goods.bank = bank_; }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        if (p.opcode != kCoinMoveOpcode) return std::nullopt;
        const Bytes& b = p.payload;
        if (b.size() != 20) return fmt::format("{} bytes, not 20", b.size());
        const std::uint32_t from = read_u32(b, 0), to = read_u32(b, 4);
        if (to == 3) return std::nullopt;  // into a trade
        if (!((from == kPack && to == kBank) || (from == kBank && to == kPack)))
            return fmt::format("from {} to {}, not between the pack (1) and the bank (2)", from, to);
        const std::uint32_t code = read_u32(b, 8), amount = read_u32(b, 16);
        if (code > 3 || read_u32(b, 12) != code) return std::string("not one denomination (0..3) twice");
        const std::uint32_t banked = zone.goods.bank[3 - code], carried = zone.goods.purse[3 - code];
        if (amount == 0 || amount > kMaxCount) return fmt::format("an amount of {}", amount);
        if (from == kBank && amount > banked) return fmt::format("{} coins out of a bank holding {}", amount, banked);
        if (from == kPack && amount > carried) return fmt::format("{} coins out of a pack holding {}", amount, carried);
        const std::uint32_t gaining = from == kPack ? banked : carried;
        if (gaining > kMaxCount - amount) return fmt::format("{} more coins than a purse may hold", amount);
        return std::nullopt;
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (p.opcode != kCoinMoveOpcode || check(zone, p) || read_u32(p.payload, 4) == 3) return;
        const bool deposit = read_u32(p.payload, 0) == kPack;
        const std::size_t d = 3 - read_u32(p.payload, 8);
        const std::uint32_t amount = read_u32(p.payload, 16);
        Coins& from = deposit ? zone.goods.purse : zone.goods.bank;
        Coins& to = deposit ? zone.goods.bank : zone.goods.purse;
        from[d] -= amount;
        to[d] += amount;
    }

private:
    Coins bank_{};  ///< what the scenario banks for the player, until `stock`
};

}  // namespace

std::unique_ptr<ZoneFeature> make_bank_feature(const nlohmann::ordered_json& scenario) {
    const auto bank = scenario.find("bank");
    if (bank == scenario.end() || !bank->is_object()) return nullptr;
    return std::make_unique<BankFeature>(*bank);
}

}  // namespace ov::test
