// The zone server's side of speech and the chat commands: the people of the zone answer a hail,
// a consider request is answered with the considered spawn's standing, level and health, and a
// random request with a roll. It checks the bytes of the channel message, the appearance
// (postures and flags), consider, random, auto-attack and assist requests.
//
// Scenario keys (all under "chat_commands"; the feature is on when the key is there):
//   {"chat_commands": {"hail_replies": {"Warden_Hale": "Well met."},   spawn name -> its answer
//                      "standings": {"Warden_Hale": 2, "a_moss_orc": 9},  spawn name -> 1..9
//                      "seed": 7}}                                       first roll's seed
// A spawn without a standing regards the player indifferently (5). A hail is the say-channel text
// "Hail, {name}" with a spawn's display name (digits dropped, underscores as spaces), any case.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/ascii.hpp"
#include "game/entity_names.hpp"
#include "net/builders.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kConsiderOpcode = 0x65ca;
constexpr std::uint16_t kRandomOpcode = 0x5534;
constexpr std::uint16_t kRandomReplyOpcode = 0x6cd5;
constexpr std::uint16_t kAutoAttackOpcode = 0x5e55;
constexpr std::uint16_t kAssistOpcode = 0x7709;
// The channel message holds the target name in bytes 0..63 and the sender in 64..127, zeros in
// 128..131, the channel at 132, zeros in 136..143 and the language at 144, so the text begins at
// byte 148.
constexpr std::size_t kHeader = 148, kChannelNameField = 64;
// Tell is the one accepted channel that must name a target; check refuses a target on any other
// channel.
constexpr std::uint32_t kTellChannel = 7;

// The text of a name field: up to its NUL; none when the field has no NUL.
std::optional<std::string> field(const Bytes& b, std::size_t at, std::size_t size) {
    // The caller must keep at + size within b. The search is bounded by size, so a field filled to
    // its end without a NUL gives nothing rather than running into the next field.
    const auto begin = b.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
    if (end == begin + static_cast<std::ptrdiff_t>(size)) return std::nullopt;
    return std::string(begin, end);
}

// True for an empty range (at equal to the size); at must not pass the end.
bool zero_from(const Bytes& b, std::size_t at) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), [](std::uint8_t c) { return c == 0; });
}

// Holds hail replies and standings keyed by the spawn's raw name, plus the roll state. answer runs
// check first, so only requests that pass every check are answered.
class ChatCommands final : public ZoneFeature {
public:
    // Entries of the wrong JSON type are skipped, which leaves the defaults: no replies, every
    // spawn indifferent, seed 1.
    explicit ChatCommands(const nlohmann::ordered_json& keys) {
        if (const auto it = keys.find("hail_replies"); it != keys.end() && it->is_object())
            for (const auto& [name, reply] : it->items())
                if (reply.is_string()) hail_replies_[name] = reply.get<std::string>();
        if (const auto it = keys.find("standings"); it != keys.end() && it->is_object())
            for (const auto& [name, standing] : it->items())
                if (standing.is_number_unsigned()) standings_[name] = standing.get<std::uint32_t>();
        // The seed becomes the roll state that the first random request advances.
        if (const auto it = keys.find("seed"); it != keys.end() && it->is_number_unsigned())
            roll_ = it->get<std::uint32_t>();
    }

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        if (check(zone, request)) return;  // wrong bytes get no answer
        const Bytes& b = request.payload;
        switch (request.opcode) {
            case kChannelOpcode:
                // Only say-channel text is tried as a hail; other channels pass check but get no
                // answer. check has already found the text's NUL, so field always yields it here.
                if (read_u32(b, 132) == kSayChannel)
                    answer_hail(zone, field(b, kHeader, b.size() - kHeader).value_or(""));
                return;
            case kConsiderOpcode:
                // check has already confirmed that the considered spawn is in the zone.
                if (const entity::Entity* e = zone.actor(read_u32(b, 4))) answer_consider(zone, *e);
                return;
            case kRandomOpcode:
                // check has already ensured low is not above high.
                answer_random(zone, read_u32(b, 0), read_u32(b, 4));
                return;
            default:
                return;
        }
    }

    // Returns the first fault found for this feature's opcodes; other opcodes, and well-formed
    // requests, give nothing.
    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& request) const override {
        const Bytes& b = request.payload;
        auto size_is = [&](std::size_t n) -> std::optional<std::string> {
            if (b.size() == n) return std::nullopt;
            return fmt::format("{} bytes, not {}", b.size(), n);
        };
        // While the player's own spawn is unknown, any id is accepted.
        auto from_player = [&](std::uint32_t id) -> std::optional<std::string> {
            if (!zone.own_spawn || id == *zone.own_spawn) return std::nullopt;
            return fmt::format("spawn {}, not the player's {}", id, *zone.own_spawn);
        };
        switch (request.opcode) {
            case kChannelOpcode: {
                // At least one byte must follow the header: the NUL of an empty text.
                if (b.size() < kHeader + 1) return fmt::format("{} bytes: no text after the 148-byte header", b.size());
                if (b.back() != 0) return std::string("the text has no closing NUL");
                // The search stops before the last byte, so it can only find a NUL inside the
                // text.
                if (std::find(b.begin() + kHeader, b.end() - 1, std::uint8_t{0}) != b.end() - 1)
                    return std::string("a NUL inside the text");
                const auto target = field(b, 0, kChannelNameField),
                           sender = field(b, kChannelNameField, kChannelNameField);
                if (!target || !sender) return std::string("a name field without its NUL");
                // The sender must match the character's name exactly, case included.
                if (*sender != zone.character) return fmt::format("sent by '{}', not '{}'", *sender, zone.character);
                const std::uint32_t channel = read_u32(b, 132);
                constexpr std::array<std::uint32_t, 7> kChannels{0, 2, 3, 4, 5, 7, 8};
                if (std::find(kChannels.begin(), kChannels.end(), channel) == kChannels.end())
                    return fmt::format("channel {}", channel);
                // Both sides are booleans, so a tell (7) with an empty target fails, and so does
                // say (8) naming 'Bob'; only a tell with a target or another channel without one
                // passes.
                if ((channel == kTellChannel) == target->empty())
                    return fmt::format("target '{}' on channel {}", *target, channel);
                // Bytes 128..131 are checked one by one, and 136..143 as two words.
                if (!std::all_of(b.begin() + 128, b.begin() + 132, [](std::uint8_t c) { return c == 0; }) ||
                    read_u32(b, 136) != 0 || read_u32(b, 140) != 0)
                    return std::string("bytes 128..143 are not zero");
                if (read_u32(b, 144) != 100) return fmt::format("language {}, not 100", read_u32(b, 144));
                return std::nullopt;
            }
            case kAppearanceOpcode: {
                if (auto wrong = size_is(8)) return wrong;
                // The spawn id in this message is a 16-bit field.
                if (auto wrong = from_player(read_u16(b, 0))) return wrong;
                const std::uint16_t kind = read_u16(b, 2);
                const std::uint32_t value = read_u32(b, 4);
                // The accepted pairs are kind 14 with 100, 110 or 111; kind 21 with 1 or 2; and
                // kinds 24 and 43 with 1.
                const bool known = (kind == 14 && (value == 100 || value == 110 || value == 111)) ||
                                   (kind == 21 && (value == 1 || value == 2)) ||
                                   ((kind == 24 || kind == 43) && value == 1);
                if (!known) return fmt::format("appearance kind {} value {}", kind, value);
                return std::nullopt;
            }
            case kConsiderOpcode:
                if (auto wrong = size_is(28)) return wrong;
                if (auto wrong = from_player(read_u32(b, 0))) return wrong;
                if (!zone.actor(read_u32(b, 4))) return fmt::format("spawn {} is not in {}", read_u32(b, 4), zone.zone);
                // After the player and target ids, the remaining 20 bytes must all be zero.
                if (!zero_from(b, 8)) return std::string("bytes 8..27 are not zero");
                return std::nullopt;
            case kRandomOpcode:
                if (auto wrong = size_is(8)) return wrong;
                // A low equal to high is allowed and always rolls that number.
                if (read_u32(b, 0) > read_u32(b, 4)) return fmt::format("{} above {}", read_u32(b, 0), read_u32(b, 4));
                return std::nullopt;
            case kAutoAttackOpcode:
                if (auto wrong = size_is(4)) return wrong;
                // The first byte must be 0 or 1.
                if (b[0] > 1 || !zero_from(b, 1)) return std::string("not a flag byte and three zeros");
                return std::nullopt;
            case kAssistOpcode:
                if (auto wrong = size_is(4)) return wrong;
                // An assist is only checked; answer sends nothing for it.
                if (!zone.actor(read_u32(b, 0))) return fmt::format("spawn {} is not in {}", read_u32(b, 0), zone.zone);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }

private:
    // "Hail, Warden Hale": the spawn of that display name answers, when it has an answer.
    void answer_hail(const ZoneContext& zone, std::string_view text) const {
        constexpr std::string_view kHail = "Hail, ";
        // The text must be longer than the greeting, so "Hail, " alone names no one.
        if (text.size() <= kHail.size() || !ascii::iequals(text.substr(0, kHail.size()), kHail)) return;
        const std::string_view hailed = text.substr(kHail.size());
        for (const entity::Entity* e : zone.here) {
            // The player's own spawn never answers a hail, even if its name has a reply.
            if (zone.own_spawn && e->spawn_id == *zone.own_spawn) continue;
            const std::string shown = entity::clean_name(e->name);
            // Replies are looked up by the raw spawn name but matched on the display name, so a
            // key "Warden_Hale" answers "hail, warden hale".
            const auto reply = hail_replies_.find(e->name);
            if (reply == hail_replies_.end() || !ascii::iequals(shown, hailed)) continue;
            // The reply goes out on the say channel from the display name, addressed to the
            // player.
            zone.send(kChannelOpcode, net::build_channel_message(shown, zone.character, kSayChannel, reply->second));
            // Only the first matching spawn answers.
            return;
        }
    }

    // The reply: player, spawn, standing (the client reads 6..9 as 15 minus the value), level,
    // current and maximum hit points.
    void answer_consider(const ZoneContext& zone, const entity::Entity& e) const {
        const auto it = standings_.find(e.name);
        const std::uint32_t standing = it == standings_.end() ? 5 : it->second;
        Bytes reply(24, 0);
        put_u32(reply, 0, zone.own_spawn.value_or(0));
        put_u32(reply, 4, e.spawn_id);
        // A standing of 9 goes out as 6, and 6 as 9; 1..5 go out unchanged.
        put_u32(reply, 8, standing >= 6 && standing <= 9 ? 15 - standing : standing);
        put_u32(reply, 12, e.level);
        // Health is sent as a percentage over a maximum of 100.
        put_u32(reply, 16, e.hp_pct);
        put_u32(reply, 20, 100);
        zone.send(kConsiderOpcode, reply);
    }

    // The roll: low, high, the result, the roller's name.
    void answer_random(const ZoneContext& zone, std::uint32_t low, std::uint32_t high) {
        // This linear congruential step persists across requests, so each roll depends on how many
        // came before.
        roll_ = roll_ * 1103515245u + 12345u;
        // The span is computed in 64 bits so that 0..4294967295 gives 2^32 instead of wrapping to
        // zero and dividing by it.
        const std::uint64_t span = std::uint64_t{high} - low + 1;
        // From seed 1 the state becomes 1103527590; shifting by 8 gives 4310654, and for 1..100
        // that is 4310654 % 100 = 54, so the roll is 55.
        const auto result = static_cast<std::uint32_t>(low + (roll_ >> 8) % span);
        Bytes reply(76, 0);
        put_u32(reply, 0, low);
        put_u32(reply, 4, high);
        put_u32(reply, 8, result);
        // At most 63 name bytes land in 12..74, so byte 75 of the 76-byte reply stays the name's
        // NUL.
        std::copy_n(zone.character.begin(), std::min<std::size_t>(zone.character.size(), 63), reply.begin() + 12);
        zone.send(kRandomReplyOpcode, reply);
    }

    std::map<std::string, std::string> hail_replies_;
    std::map<std::string, std::uint32_t> standings_;
    std::uint32_t roll_ = 1;
};

}  // namespace

// An empty "chat_commands" object still turns the feature on, with its defaults.
std::unique_ptr<ZoneFeature> make_chat_commands_feature(const nlohmann::ordered_json& scenario) {
    const auto it = scenario.find("chat_commands");
    if (it == scenario.end() || !it->is_object()) return nullptr;
    return std::make_unique<ChatCommands>(*it);
}

}  // namespace ov::test
