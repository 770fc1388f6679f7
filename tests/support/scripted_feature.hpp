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

#include <array>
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

/// Coins by denomination, platinum first, as the profile has them.
using Coins = std::array<std::uint32_t, 4>;

/// What the player owns, kept by the zone server for the whole session (across zone changes and
/// new logins), as a real server keeps a character: every item by slot (the cursor is 30, the
/// bank 2000.., a trade offer 3000..3007, an open station's things 4000..4009), the pack's coins
/// and the bank's. Features stock it once from the scenario and change it as the player trades,
/// loots, buys, sells and banks; the profile carries both purses and the inventory feature sends
/// the items at every zone entry.
struct PlayerGoods {
    net::ItemMap items;
    Coins purse{};
    Coins bank{};
};

/// What a feature sees of the zone server while it runs: its session with the client, who the
/// client plays and where, and the scenario's people where they are now.
struct ZoneContext {
    LoopbackPeer& peer;                       ///< the zone server's end of the session
    const std::string& character;             ///< the character the client entered the world with
    const std::string& zone;                  ///< the zone the client is in (or entering)
    std::optional<std::uint16_t> own_spawn;   ///< the player's spawn id, when the scenario lists it
    std::uint8_t level = 1;                   ///< the player's level, as his profile has it
    std::vector<const entity::Entity*> here;  ///< the scenario's spawns living in this zone, as they are now
    /// The player's goods: a feature that gives or takes things or coins changes them here, so
    /// that the player's moves find them and the next zone entry shows them.
    PlayerGoods& goods;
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
    /// Once, before the first session: puts what the scenario gives the player (items, coins)
    /// into the goods the zone server keeps.
    virtual void stock(PlayerGoods& /*goods*/) {}
    /// A new session with the zone server begins (a zone change, a login after a camp, another
    /// client): the one before it has ended, and what it left open (a trade ...) ends with it.
    /// Nothing can be sent yet; the goods may change.
    virtual void on_session_start(PlayerGoods& /*goods*/) {}
    /// Adds to the player's profile record before it goes out (class, spells ...).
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
    /// Whether a scenario spawn has left the world for the session (a corpse looted empty): it is
    /// listed no more and taken as a target no more.
    virtual bool removed_spawn(std::uint32_t /*spawn_id*/) const { return false; }
    /// Time passes while the client is in the zone (about every 0.1 s in the program): for
    /// messages a feature sends by itself, such as a trade offered by someone.
    virtual void tick(const ZoneContext& /*zone*/, float /*seconds*/) {}
};

/// Every feature the scenario document (a JSON object) asks for, in a fixed order.
std::vector<std::unique_ptr<ZoneFeature>> make_zone_features(const nlohmann::ordered_json& scenario);

}  // namespace ov::test
