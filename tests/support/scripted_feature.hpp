// A piece of the scripted zone server beyond entering the zone and walking its people: a
// merchant with stock, a banker, the player's inventory, answers to chat commands ... Each piece
// is one `ZoneFeature`, in a file of its own under tests/support/scripted/, listed once in
// `make_zone_features` (scripted/features.cpp). A feature reads its own keys of the scenario
// document, adds to what the zone server sends at zone entry, answers the requests it owns, and
// describes what is wrong with their bytes. To add one:
//
//   1. tests/support/scripted/merchant.cpp: a class deriving from `ZoneFeature` and a factory
//      `std::unique_ptr<ZoneFeature> make_merchant_feature(const json::Json& scenario)` that
//      returns nothing when the scenario has no "merchants" key;
//   2. one line in `make_zone_features` (scripted/features.cpp) and its declaration beside it;
//   3. the demo's share of the scenario in tools/demo_content (a `ScenarioPart`).
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "game/entity.hpp"
#include "net/frames.hpp"
#include "net/inventory_item.hpp"

namespace ov::test {

class LoopbackPeer;
class ZoneFeature;

/// What a feature sees of the zone server while it runs: its session with the client, who the
/// client plays and where, and the scenario's people where they are now.
struct ZoneContext {
    LoopbackPeer& peer;                       ///< the zone server's end of the session
    const std::string& character;             ///< the character the client entered the world with
    const std::string& zone;                  ///< the zone the client is in (or entering)
    std::optional<std::uint16_t> own_spawn;   ///< the player's spawn id, when the scenario lists it
    std::vector<const entity::Entity*> here;  ///< the scenario's spawns living in this zone, as they are now
    /// The items the server holds for the player by slot, when a feature keeps them (the
    /// inventory's): a feature that puts things in the player's slots (a world container's
    /// 4000..4009) writes them there, so that the player's moves find them.
    net::ItemMap* items = nullptr;
    /// The zone server's features, asked for the spawns they sent themselves (a pet ...).
    std::span<const std::unique_ptr<ZoneFeature>> features;

    /// Sends one application message to the client.
    void send(std::uint16_t opcode, const Bytes& payload) const;
    /// The spawn of this zone with that id, if any: one of the scenario's people here or one a
    /// feature sent. Every check of a spawn id goes through here.
    const entity::Entity* actor(std::uint32_t spawn_id) const;
};

class ZoneFeature {
public:
    virtual ~ZoneFeature() = default;
    /// Adds to the player's profile record before it goes out (class, coins, spells ...).
    virtual void shape_profile(Bytes& /*profile*/, const ZoneContext& /*zone*/) const {}
    /// At zone entry, after the zone's people, doors and objects and before the client is told
    /// it is in.
    virtual void on_zone_entry(const ZoneContext& /*zone*/) {}
    /// Every request to the zone server, after the built-in answers; answer the opcodes you own.
    virtual void answer(const ZoneContext& /*zone*/, const net::AppPacket& /*request*/) {}
    /// What is wrong with a request you own, or nothing when its bytes are right (or it is not
    /// yours). Reported loudly by the scripted servers and collected in `ScriptedServers::faults`.
    virtual std::optional<std::string> check(const ZoneContext& /*zone*/, const net::AppPacket& /*request*/) const {
        return std::nullopt;
    }
    /// A spawn the feature itself sent (a pet ...) that is in the zone now, by id: the zone
    /// server then takes it as a target like the scenario's spawns (`ZoneContext::actor`).
    virtual const entity::Entity* spawn(std::uint32_t /*spawn_id*/) const { return nullptr; }
    /// The items the server holds for the player by slot, when this feature keeps them: every
    /// feature sees them as `ZoneContext::items`.
    virtual net::ItemMap* player_items() { return nullptr; }
    /// Time passes while the client is in the zone (about every 0.1 s in the program): for
    /// messages a feature sends by itself, such as a trade offered by someone.
    virtual void tick(const ZoneContext& /*zone*/, float /*seconds*/) {}
};

/// Every feature the scenario document (a JSON object) asks for, in a fixed order.
std::vector<std::unique_ptr<ZoneFeature>> make_zone_features(const nlohmann::ordered_json& scenario);

}  // namespace ov::test
