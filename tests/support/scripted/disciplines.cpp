// The zone server's disciplines: what the player has learned, and the use of one.
//
// Scenario key:
//   "disciplines": {"learned": [{"id": 280, "group": 4, "seconds": 30, "says": "You strike without fear."},
//                               {"id": 282}]}
//       the profile's discipline list holds the learned ids in this order (100 entries at most).
//       A use (the cast message 0x304b in the discipline slot 10) of a learned discipline is
//       answered with the discipline reuse message (0x53df: u32 group, u32 seconds, u32 0) when
//       the entry has a "group" 0..19 and "seconds", and with the entry's "says" as an emote line.
// Faults, for cast messages in slot 10 that name no item slot (an item's click effect names its
// slot): a size other than 20 bytes, a discipline that is not learned, an inventory slot other
// than 0xFFFFFFFF, a target that is not a spawn of the zone, nonzero closing bytes, and a use
// while the discipline's reuse group is still running (the client must wait for the server's
// timer).
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/bytes.hpp"
#include "support/loopback_peer.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kCastOpcode = 0x304b;
constexpr std::uint16_t kReuseOpcode = 0x53df;
constexpr std::uint32_t kDisciplineSlot = 10;
constexpr std::uint32_t kLastItemSlot = 4009;
constexpr std::size_t kListAt = 5508, kListSize = 100, kGroups = 20;

using Clock = std::chrono::steady_clock;

struct Learned {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> group;  ///< 0..19
    std::uint32_t seconds = 0;
    std::string says;
};

class Disciplines final : public ZoneFeature {
public:
    std::vector<Learned> learned;

    void shape_profile(Bytes& profile, const ZoneContext&) const override {
        for (std::size_t i = 0; i < learned.size() && i < kListSize; ++i) {
            const std::size_t at = kListAt + 4 * i;
            if (profile.size() < at + 4) return;
            for (std::size_t k = 0; k < 4; ++k) profile[at + k] = static_cast<std::uint8_t>(learned[i].id >> (8 * k));
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        if (!mine(request) || check(zone, request)) return;
        const Learned* d = find(read_u32(request.payload, 4));
        if (d->group) {
            ready_[*d->group] = Clock::now() + std::chrono::seconds(d->seconds);
            ByteWriter w;
            w.u32(*d->group).u32(d->seconds).u32(0);
            zone.send(kReuseOpcode, w.take());
        }
        if (!d->says.empty()) {
            ByteWriter w;
            w.u32(0).c_string(d->says);
            zone.send(kEmoteOpcode, w.take());
        }
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& request) const override {
        if (!mine(request)) return std::nullopt;
        const Bytes& b = request.payload;
        if (b.size() != 20) return fmt::format("discipline use of {} bytes, not 20", b.size());
        const std::uint32_t id = read_u32(b, 4), target = read_u32(b, 12);
        const Learned* d = find(id);
        if (!d) return fmt::format("discipline {} is not learned", id);
        if (read_u32(b, 8) != 0xffffffffu) return fmt::format("inventory slot 0x{:x}, not 0xffffffff", read_u32(b, 8));
        if (!zone.actor(target)) return fmt::format("discipline {} at spawn {}, which is not in the zone", id, target);
        if (read_u32(b, 16) != 0) return std::string("the last four bytes are not zero");
        // The client's timer starts when the reuse message arrives, after this one's.
        if (d->group && Clock::now() < ready_[*d->group])
            return fmt::format("discipline {} used while its reuse group {} runs", id, *d->group);
        return std::nullopt;
    }

private:
    std::array<Clock::time_point, kGroups> ready_{};

    /// Cast messages in slot 10, except an item's click effect, which names the item's inventory
    /// slot (0..4009) where a discipline names none.
    static bool mine(const net::AppPacket& p) {
        return p.opcode == kCastOpcode && p.payload.size() >= 4 && read_u32(p.payload, 0) == kDisciplineSlot &&
               !(p.payload.size() >= 12 && read_u32(p.payload, 8) <= kLastItemSlot);
    }
    const Learned* find(std::uint32_t id) const {
        for (const Learned& d : learned)
            if (d.id == id) return &d;
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<ZoneFeature> make_disciplines_feature(const nlohmann::ordered_json& scenario) {
    if (!scenario.contains("disciplines") || !scenario["disciplines"].is_object()) return nullptr;
    auto f = std::make_unique<Disciplines>();
    const auto& list = scenario["disciplines"];
    if (!list.contains("learned") || !list["learned"].is_array()) return f;
    for (const auto& e : list["learned"]) {
        const auto number = [&](const char* key) -> std::optional<std::uint64_t> {
            if (!e.contains(key) || !e[key].is_number_unsigned()) return std::nullopt;
            return e[key].get<std::uint64_t>();
        };
        const auto id = e.is_object() ? number("id") : std::nullopt;
        if (!id || *id == 0 || *id >= 0xffffffffu) {
            std::fprintf(stderr, "scripted servers: a learned discipline needs an \"id\"\n");
            continue;
        }
        Learned d;
        d.id = static_cast<std::uint32_t>(*id);
        if (const auto g = number("group"); g && *g < kGroups) d.group = static_cast<std::uint32_t>(*g);
        d.seconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(number("seconds").value_or(0), 86400));
        if (e.contains("says") && e["says"].is_string()) d.says = e["says"].get<std::string>();
        f->learned.push_back(std::move(d));
    }
    return f;
}

}  // namespace ov::test
