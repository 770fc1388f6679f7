// The town crier: a listener in the zone who repeats what the player says aloud, so that a
// social's lines (and the pauses between them) can be heard and timed. Scenario keys:
//
//   "socials": { "listener": 70 }   the spawn id of the one who answers (a spawn of the
//                                   scenario, in the player's zone)
//
// Every say the player sends is answered by the listener on the say channel with "Heard: "
// and the text, and written on the servers' error stream as one line:
//   "socials: heard 'one' 2.03 s after the last line"
// (the first line of a session says "first line"). A say whose bytes are not a channel message
// (shorter than its 148-byte head, or with no end to its text) is a fault.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/entity_names.hpp"
#include "net/builders.hpp"
#include "net/records.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::size_t kHead = 148;

class SocialsFeature final : public ZoneFeature {
public:
    explicit SocialsFeature(std::uint16_t listener) : listener_(listener) {}

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        if (request.opcode != kChannelOpcode || check(zone, request)) return;
        const auto said = net::parse_channel_message(request.payload);
        if (!said || said->channel != kSayChannel) return;
        const auto now = std::chrono::steady_clock::now();
        if (last_)
            std::fprintf(stderr, "socials: heard '%s' %.2f s after the last line\n", said->text.c_str(),
                         std::chrono::duration<double>(now - *last_).count());
        else
            std::fprintf(stderr, "socials: heard '%s' first line\n", said->text.c_str());
        last_ = now;
        const entity::Entity* crier = zone.actor(listener_);
        if (!crier) return;
        zone.send(kChannelOpcode, net::build_channel_message(entity::clean_name(crier->name), zone.character,
                                                             kSayChannel, "Heard: " + said->text));
    }

    std::optional<std::string> check(const ZoneContext&, const net::AppPacket& request) const override {
        if (request.opcode != kChannelOpcode) return std::nullopt;
        if (request.payload.size() < kHead) return "a channel message shorter than its head";
        if (request.payload.back() != 0) return "a channel message whose text does not end";
        return std::nullopt;
    }

private:
    std::uint16_t listener_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace

std::unique_ptr<ZoneFeature> make_socials_feature(const nlohmann::ordered_json& scenario) {
    const auto it = scenario.find("socials");
    if (it == scenario.end() || !it->is_object()) return nullptr;
    const auto listener = it->find("listener");
    if (listener == it->end() || !listener->is_number_unsigned() || listener->get<std::uint64_t>() == 0 ||
        listener->get<std::uint64_t>() > 65535) {
        std::fprintf(stderr, "scripted_servers: \"socials\" needs a \"listener\" spawn id 1..65535\n");
        return nullptr;
    }
    return std::make_unique<SocialsFeature>(static_cast<std::uint16_t>(listener->get<std::uint64_t>()));
}

}  // namespace ov::test
