// A scripted login, world and zone server on loopback, built on the session-layer test peer.
//
// Each `pump` reads what the client sent to any of the three servers, acknowledges it, and
// answers by the scenario: greeting, login reply and server list from the login server;
// character list, zoning confirmation and zone hand-off from the world server; profile, new
// zone, the scenario's spawns, zone entry, zone change approval and camp confirmation from the
// zone server, with the time of day and the weather. What the zone server does beyond that (a
// merchant, a banker, the inventory ...) is one `ZoneFeature` each (support/scripted_feature.hpp),
// reading its own keys of the scenario document. The player's goods (items, purse, bank) live
// with the zone server for as long as it runs, across zone changes and new logins, as a real
// server keeps a character: the features change them, the profile and the inventory show them. Spawns with a path walk
// it when `walk` is called, each step sent as a position update; spawns with emotes play one now and then. Every
// application request received is kept in order for assertions, and each one whose bytes are not
// what the client should send is described in `faults`.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.hpp"
#include "game/entity.hpp"
#include "net/character_list.hpp"
#include "net/connect_state.hpp"
#include "net/frames.hpp"
#include "net/records.hpp"
#include "support/loopback_peer.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {

/// An actor the zone server lists at zone entry. With a path it walks from its spawn position
/// to the path's points in turn, round and round; with emotes it plays the next one (an
/// animation and its sentence) every `emote_every` seconds.
struct ScriptedSpawn {
    entity::Entity actor;                    ///< what its spawn record says (id, name, position ...)
    std::vector<std::array<float, 3>> path;  ///< points to walk to (server axes)
    float speed = 10.0f;                     ///< units per second
    std::string zone;                        ///< the zone it lives in (empty: every zone)
    std::vector<std::string> emotes;         ///< whole sentences, e.g. "Warden Hale waves."
    float emote_every = 8.0f;                ///< seconds between two emotes
    std::optional<float> first_emote;        ///< seconds in the zone before the first (none: emote_every)
    std::uint8_t emote_animation = 0;        ///< the animation played with each emote (0: none)
};

/// How a zone looks, carried by its new-zone message: the sky flag, the time-of-day behaviour,
/// one fog colour and range for every quarter of the day, and the far clip (all zero: no sky,
/// black fog).
struct ZoneLook {
    std::uint8_t sky = 0;
    std::uint8_t time_type = 0;
    std::array<std::uint8_t, 3> fog_color{};
    float fog_near = 0.0f, fog_far = 0.0f;
    float clip_near = 0.0f, clip_far = 0.0f;
};

struct Scenario {
    std::string server_name = "Quorvane Test";
    /// Whether the server list also names a second world ("Elsewhere", before this one).
    bool other_server = true;
    /// The account's characters (at most eight are listed) with what the character list shows of
    /// them; the list gives each the zone the servers would enter it in (see `character_list`).
    std::vector<character_select::Character> characters{{.name = "Bob"}, {.name = "Carla"}};
    std::uint32_t account_id = 424242;
    std::string session_key = "SK12345";
    std::string zone_short = "meadow";
    std::string zone_long = "The Quiet Meadow";
    /// Whether zone change requests are approved.
    bool approve_zone_change = true;
    /// Sent as one bulk spawn list when the client enters the zone.
    std::vector<ScriptedSpawn> spawns{};
    /// Zone short names by zone id: an approved zone change to a listed id makes the next new
    /// zone that zone (otherwise every zone is `zone_short`).
    std::map<std::uint16_t, std::string> zones{};
    /// Display names of the other zones by short name, sent in their new-zone message (the
    /// start-up zone's is `zone_long`); a zone without one is sent its short name.
    std::map<std::string, std::string> long_names{};
    /// Door lists and ground objects by zone short name, sent when the client enters that zone.
    /// The zone server moves its doors as the client does, returns to rest included, and answers
    /// a click on a door that is closed (or on its way there) by opening it, on an open one by
    /// closing it.
    std::map<std::string, std::vector<net::DoorInfo>> doors{};
    std::map<std::string, std::vector<net::ObjectInfo>> objects{};
    /// Zone looks by zone short name, sent in that zone's new-zone message.
    std::map<std::string, ZoneLook> looks{};
    /// The time of day (hour 0..23, minute) when the servers start. After every new zone the
    /// servers send the time it is now: the game day runs on by the seconds `walk` has been given,
    /// at the client's pace, one clock for every zone and login. None: never sent.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> time_of_day{};
    /// Sent at every zone entry when set.
    std::optional<net::Weather> weather{};
    std::optional<std::array<std::uint32_t, 2>> food_and_water{};  ///< the player's food and water
    bool empty_inventory = false;                                  ///< the player's inventory: nothing
    std::optional<std::uint32_t> player_hp{};                      ///< the player's hit points, at their maximum
    /// Ports to bind (0: any free port).
    std::uint16_t login_port = 0, world_port = 0, zone_port = 0;
    /// The scenario document as JSON text (an object; empty: none): the zone features read their
    /// own keys of it (the scripted_servers program passes its whole scenario file).
    std::string document{};
};

enum class Role : std::uint8_t { Login, World, Zone };

struct Request {
    Role role;
    net::AppPacket packet;
    bool sequenced = true;
};

class ScriptedServers {
public:
    /// The features are those the scenario document asks for, then `extra` (tests add their own).
    /// A port that cannot be bound throws, naming the server, the port and the system's reason.
    explicit ScriptedServers(Scenario scenario = {}, std::vector<std::unique_ptr<ZoneFeature>> extra = {});
    ~ScriptedServers();

    std::string login_address() const { return login_.address(); }
    /// A client's settings that log straight into these servers (as "alice", any password) and
    /// enter the first character.
    connect::Config auto_login() const;
    std::string world_address() const { return world_.address(); }
    std::string zone_address() const { return zone_.address(); }
    const Scenario& scenario() const { return scenario_; }

    /// Answers everything the client has sent so far. Waits up to `wait` for the first
    /// datagram; returns how many datagrams were read.
    std::size_t pump(LoopbackPeer::Wait wait = LoopbackPeer::Wait{0});
    /// Every application request received, in order (the peer's marker left out).
    const std::vector<Request>& requests() const { return requests_; }
    /// Every request whose bytes are wrong, described (role, opcode, what is wrong), in order.
    const std::vector<std::string>& faults() const { return faults_; }
    /// Datagrams from the client the kernel dropped because a server's receive buffer was full.
    std::uint64_t dropped() const { return std::uint64_t{login_.dropped()} + world_.dropped() + zone_.dropped(); }
    /// Moves every walking spawn of the current zone `seconds` further along its path and, while
    /// the client is in the zone, sends each one's position update and the emotes that are due;
    /// returns how many position updates were sent. The game day's clock and the doors' motion
    /// run on by `seconds`.
    std::size_t walk(float seconds);
    /// The time of day the servers send now (hour 0..23, minute), when the scenario has one.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> time_of_day() const;
    /// Where each scenario spawn is now, in scenario order.
    const std::vector<entity::Entity>& spawn_states() const { return walkers_; }
    /// What the player owns now, as the zone server keeps it for the session.
    const PlayerGoods& goods() const { return goods_; }

    // Payloads the servers send, public for tests that check single answers.
    Bytes login_accepted() const;
    Bytes server_list() const;
    /// The character list: each character as the scenario has it, in the id the scenario's zones
    /// give the zone the servers would enter it in now (its own zone when they name none).
    Bytes character_list() const;
    /// The player's profile record for the character entered.
    Bytes profile() const;
    Bytes new_zone() const;
    /// The zone the client is in or entering, by short name.
    const std::string& current_zone() const { return current_zone_; }
    /// The door list record of some doors (80 bytes each).
    static Bytes door_list(const std::vector<net::DoorInfo>& doors);
    /// The ground spawn record of one object.
    static Bytes ground_spawn(const net::ObjectInfo& object);
    /// The bulk spawn list of the spawns where they are now.
    Bytes spawn_list() const;
    /// The full position update of a spawn as it is now.
    static Bytes position_update(const entity::Entity& actor);
    static Bytes weather(const net::Weather& weather);
    /// What is wrong with a request the client sent to one of the servers, or nothing when its
    /// bytes are right (unknown opcodes included: they are only listed in `requests`).
    std::optional<std::string> check(Role role, const net::AppPacket& packet) const;

private:
    struct Server {
        LoopbackPeer& peer;
        Role role;
        std::set<std::uint16_t> handled;  ///< sequences answered in the current session
    };
    void handle(Server& server, const ClientDatagram& datagram);
    void answer(Server& server, const net::AppPacket& packet);
    bool lives_here(std::size_t spawn) const;
    /// A scenario spawn of the current zone, or one a feature sent, has this id.
    bool spawn_here(std::uint32_t id) const;
    /// The character the client entered with: its spawn when the scenario lists it, else a first
    /// level human; its level is at least 1.
    entity::Entity player() const;
    /// The spawn id of the character the client entered with, when the scenario lists it.
    std::optional<std::uint16_t> own_spawn() const;
    /// What the features see of the zone server now.
    ZoneContext zone_context() const;

    Scenario scenario_;
    LoopbackPeer login_, world_, zone_;
    std::vector<Server> servers_;
    std::vector<Request> requests_;
    std::vector<std::string> faults_;
    std::string entered_;                  ///< the character the client last entered the world with
    std::vector<entity::Entity> walkers_;  ///< the scenario spawns as they move
    std::vector<std::size_t> next_point_;  ///< per spawn, the path point it walks to
    std::vector<float> emote_clock_;       ///< per spawn, seconds since its last emote
    double day_seconds_ = 0.0;             ///< seconds the game day has run since the servers started
    std::vector<std::size_t> next_emote_;  ///< per spawn, the emote it plays next
    bool in_zone_ = false;                 ///< the zone entry was answered in the current zone session
    std::string current_zone_;             ///< the zone of the current or next zone session
    struct Doors;
    std::unique_ptr<Doors> doors_;  ///< the current zone's doors as they move
    std::vector<std::unique_ptr<ZoneFeature>> features_;
    PlayerGoods goods_;  ///< the player's items and coins, kept across zone changes
};

}  // namespace ov::test
