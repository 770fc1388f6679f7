/*
 * Runs a scripted login, world and zone server on three loopback peers for tests. `pump` drains
 * each peer's datagrams into `handle`, which acknowledges and sets aside resent reliable packets,
 * records every request, runs `check` to collect what is wrong with its bytes, then lets `answer`
 * reply. Login and world replies are fixed records; the zone role sends the profile, zone header,
 * spawns, doors and ground objects at entry, then hands each request and each `walk` tick to the
 * zone features through a `ZoneContext` built afresh each time. The entered character, current
 * zone, player goods, door motion, walker positions and game clock persist across sessions, so an
 * approved zone change alters what later entries and the character list describe.
 */
#include "support/scripted_servers.hpp"

#include <fmt/format.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/json.hpp"
#include "frame/time_step.hpp"
#include "game/entity_records.hpp"
#include "net/crypto.hpp"
#include "support/scripted/zone_wire.hpp"
#include "world/doors.hpp"

namespace ov::test {
namespace {

// Every name field on the wire is 64 bytes; writers pass 63 as the limit so the zero-filled buffer
// always keeps a terminating NUL, and `field_at` rejects a 64-byte field that holds none.
constexpr std::size_t kNameField = 64;
// The character list record: names start at byte 1024, 64 bytes each, so the eight names the list
// can hold end at byte 1536, inside the 1704 bytes.
constexpr std::size_t kCharacterListSize = 1704;
constexpr std::size_t kCharacterNames = 1024;
constexpr std::size_t kNewZoneSize = 636;
constexpr std::uint16_t kSpawnListOpcode = 0x2e78;
constexpr std::uint16_t kDoorsOpcode = 0x4c24;
constexpr std::uint16_t kGroundSpawnOpcode = 0x0f47;
constexpr std::uint16_t kDoorClickOpcode = 0x043b;
constexpr std::uint16_t kDoorMotionOpcode = 0x700d;
constexpr std::uint16_t kTimeOfDayOpcode = 0x1580;
constexpr std::uint16_t kWeatherOpcode = 0x254d;
constexpr std::uint16_t kFoodAndWaterOpcode = 0x7a83;
constexpr std::uint16_t kHpExactOpcode = 0x3bcf;
constexpr std::uint16_t kAnimationOpcode = 0x2acf;
constexpr std::uint16_t kTransportHistoryOpcode = 0x6a1b;
// Each purse is four u32 (16 bytes) written from the kept goods by `profile`, so coins changed by
// a feature show at the next zone entry.
constexpr std::size_t kPurseAt = 4428;       ///< the profile's pack coins, platinum first
constexpr std::size_t kBankPurseAt = 13136;  ///< the profile's bank coins, platinum first
/// Headings on the wire: 512 units per turn; forward is (sin h, cos h) on (x, y).
constexpr float kHeadingUnits = 512.0f;

// Copies at most `max` bytes and writes no terminator: the NUL comes from the buffer being
// zero-filled, and the caller must size `b` so that `at + max` fits.
void put_text(Bytes& b, std::size_t at, std::string_view s, std::size_t max) {
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), max));
}

/// The text of an n-byte field, or nothing when the field holds no NUL (the caller has checked the size).
std::optional<std::string> field_at(const Bytes& b, std::size_t at, std::size_t n) {
    // The NUL is sought only within the n bytes, so a name filling the whole field is refused
    // rather than read past its end.
    const auto* begin = b.data() + at;
    const auto* nul = std::find(begin, begin + n, std::uint8_t{0});
    if (nul == begin + n) return std::nullopt;
    return std::string(begin, nul);
}

// Used only in fault messages; Zone breaks to the final return, so any other value of the enum
// also reads "zone".
const char* role_name(Role r) {
    switch (r) {
        case Role::Login:
            return "login";
        case Role::World:
            return "world";
        case Role::Zone:
            break;
    }
    return "zone";
}

}  // namespace

// The doors of the current zone by id, moved by clicks and by time as the client moves them.
struct ScriptedServers::Doors {
    // Rebuilt by `reset` at each zone entry, so door states never carry over from one zone to the
    // next.
    std::map<std::uint8_t, doors::Instance> by_id;

    // A null list (a zone with no doors in the scenario) leaves the map empty; with duplicate ids
    // `try_emplace` keeps the first door listed.
    void reset(const std::vector<net::DoorInfo>* list) {
        by_id.clear();
        if (list)
            for (const net::DoorInfo& d : *list) by_id.try_emplace(d.door_id, doors::set_up_door(d));
    }
    // A door the zone does not list is followed as a plain swing door from its first click.
    doors::Instance& at(std::uint8_t id) {
        // Looking up first keeps a listed door's set-up, and the motion it has made so far, across
        // clicks.
        auto it = by_id.find(id);
        if (it != by_id.end()) return it->second;
        // Only the id is set, so the door gets the default `DoorInfo` values for everything else.
        net::DoorInfo info;
        info.door_id = id;
        return by_id.emplace(id, doors::set_up_door(info)).first->second;
    }
    // Open, or on its way out: a click closes it. Closed, or on its way back: a click opens it.
    static std::uint8_t click_action(const doors::Instance& d) {
        const auto outward = [](std::uint8_t state) { return state == doors::kMoved || state == doors::kMovingOut; };
        // The fraction decides only for a door with no slide, lift or spin part; when several are
        // present the last one checked, the spin, decides.
        bool open = d.target_fraction > 0.5f;
        if (d.slide) open = outward(d.slide->state);
        if (d.lift) open = outward(d.lift->state);
        if (d.spin) open = outward(d.spin->state);
        return open ? doors::kActionClose : doors::kActionOpen;
    }
};

// `servers_` holds references to `login_`, `world_` and `zone_`, so those members must be built
// first; walker index i matches `scenario_.spawns[i]`, and every per-walker vector below is sized
// to keep that pairing.
ScriptedServers::ScriptedServers(Scenario scenario, std::vector<std::unique_ptr<ZoneFeature>> extra)
    : scenario_(std::move(scenario)),
      login_(scenario_.login_port, "login server"),
      world_(scenario_.world_port, "world server"),
      zone_(scenario_.zone_port, "zone server"),
      doors_(std::make_unique<Doors>()) {
    // Polled and drained in this order, login, world, zone.
    servers_.push_back({login_, Role::Login, {}});
    servers_.push_back({world_, Role::World, {}});
    servers_.push_back({zone_, Role::Zone, {}});
    for (const ScriptedSpawn& s : scenario_.spawns) walkers_.push_back(s.actor);
    next_point_.assign(walkers_.size(), 0);
    // A first emote sooner (or later) than the others starts its spawn's clock that much on.
    for (const ScriptedSpawn& s : scenario_.spawns)
        emote_clock_.push_back(s.first_emote ? s.emote_every - *s.first_emote : 0.0f);
    // With emote_every 30 and first_emote 5 the clock above starts at 25, so the first emote comes
    // after 5 seconds and the rest every 30; every spawn starts at its first emote line.
    next_emote_.assign(walkers_.size(), 0);
    // The current zone changes only through an approved zone change request naming a zone id the
    // scenario knows.
    current_zone_ = scenario_.zone_short;
    // An empty document becomes an empty object, so features find none of their keys; one that
    // fails to parse or is not an object is recorded as a fault and the features are still built
    // from the empty object.
    json::Json document = json::Json::object();
    if (!scenario_.document.empty()) {
        auto parsed = json::parse(scenario_.document);
        if (parsed.ok() && parsed->value.is_object())
            document = std::move(parsed->value);
        else
            faults_.push_back("the scenario document is not a JSON object");
    }
    // Scenario features come first and extras after, and that order decides which feature's check
    // reports first; `stock` runs only here, once, before any session, so the goods then live
    // across zone changes and logins.
    features_ = make_zone_features(document);
    for (auto& f : extra) features_.push_back(std::move(f));
    for (auto& f : features_) f->stock(goods_);
}

ScriptedServers::~ScriptedServers() = default;

// A client configuration pointed at this login server with fixed account credentials and
// `auto_enter` set, so the client goes through to world entry by itself.
connect::Config ScriptedServers::auto_login() const {
    connect::Config c;
    c.login_endpoint = login_address();
    c.account = "alice";
    c.password = "hunter2";
    c.auto_enter = true;
    return c;
}

void ZoneContext::send(std::uint16_t opcode, const Bytes& payload) const { peer.send_app(opcode, payload); }

// The scenario's spawns living in the zone are searched first, then each feature's own spawns in
// order; the first match wins.
const entity::Entity* ZoneContext::actor(std::uint32_t spawn_id) const {
    for (const entity::Entity* e : here)
        if (e->spawn_id == spawn_id) return e;
    for (const auto& f : features)
        if (const entity::Entity* e = f->spawn(spawn_id)) return e;
    return nullptr;
}

// Rebuilt on every use from `lives_here`, so a zone change or a spawn a feature has removed shows
// at once; the context refers into this object and must not outlive the call it is built for.
ZoneContext ScriptedServers::zone_context() const {
    // Sending is not a change of the scenario's state, and `check` (const) neither sends nor
    // changes the goods; the answers, which change them, run from the non-const `answer`.
    ZoneContext z{const_cast<LoopbackPeer&>(zone_), entered_, current_zone_, own_spawn(), player().level, {},
                  const_cast<PlayerGoods&>(goods_), features_};
    for (std::size_t i = 0; i < walkers_.size(); ++i)
        if (lives_here(i)) z.here.push_back(&walkers_[i]);
    return z;
}

std::size_t ScriptedServers::pump(LoopbackPeer::Wait wait) {
    // With a wait: one pass without blocking, then poll on all three sockets for what is left of
    // the deadline (rounded up to whole milliseconds) and pass again, until something is handled
    // or time runs out.
    if (wait.count() > 0) {
        // Sleep on the three sockets until one has something (bounded by `wait`): the servers run
        // beside the clients of other tests on a busy machine and must not spin while idle.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::size_t n = pump(LoopbackPeer::Wait{0});
        while (n == 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            std::vector<pollfd> fds;
            for (const Server& server : servers_) fds.push_back(pollfd{server.peer.native_handle(), POLLIN, 0});
            // A poll interrupted by a signal just loops; any other poll error gives up and returns
            // 0.
            if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
            n = pump(LoopbackPeer::Wait{0});
        }
        // The count is that of the pass that found datagrams, so a wait of 50 ms with nothing
        // arriving returns 0 after about 50 ms.
        return n;
    }
    // Without a wait every peer is drained once and each datagram is handled at once; the result
    // counts datagrams, acknowledgements and markers included.
    std::size_t n = 0;
    for (Server& s : servers_) {
        for (const ClientDatagram& d : s.peer.drain()) {
            ++n;
            handle(s, d);
        }
    }
    return n;
}

void ScriptedServers::handle(Server& s, const ClientDatagram& d) {
    // A session request resets the sequence and clears the set of seen sequence numbers, so the
    // new session's low numbers are not taken for resends.
    if (d.op == 0x01) {  // a new session from the client (again after a server switch)
        s.peer.send(LoopbackPeer::session_response(s.peer.framing()));
        s.peer.set_next_seq(0);
        s.handled.clear();
        if (s.role == Role::Zone) {
            // Leaving the zone stops `walk` from sending positions, emotes and ticks until the
            // next zone entry completes.
            in_zone_ = false;
            for (auto& f : features_) f->on_session_start(goods_);
        }
        return;
    }
    if (d.op == 0x09 && d.seq) {
        // The acknowledgement goes out before the resend test, so a resent packet is still
        // acknowledged and the client stops resending it, while its answer is not sent twice.
        s.peer.send(s.peer.ack(*d.seq));
        if (!s.handled.insert(*d.seq).second) return;  // a resend
    }
    // Only plain or reliable datagrams carrying an application message are requests; anything else
    // stops here.
    if (!d.app || (d.op != 0x09 && d.op != 0)) return;
    // Markers are neither recorded nor checked.
    if (d.app->opcode == LoopbackPeer::kMarkerOpcode) return;
    // Recorded before its check, with whether it came reliably, so tests see every request, wrong
    // ones included.
    requests_.push_back({s.role, *d.app, d.op == 0x09});
    // The answer runs even after a fault is recorded; a feature may refuse on its own, as the
    // world containers' answer does by re-running its check.
    if (auto fault = check(s.role, *d.app))
        faults_.push_back(
            fmt::format("{} <- 0x{:04x} ({} B): {}", role_name(s.role), d.app->opcode, d.app->payload.size(), *fault));
    answer(s, *d.app);
}

void ScriptedServers::answer(Server& s, const net::AppPacket& p) {
    LoopbackPeer& peer = s.peer;
    switch (s.role) {
        case Role::Login:
            switch (p.opcode) {
                case 0x0001:
                    peer.send_app(0x0016, {});
                    break;  // greeting
                case 0x0002:
                    peer.send_app(0x0017, login_accepted());
                    break;  // credentials
                case 0x0004:
                    peer.send_app(0x0018, server_list());
                    break;
                case 0x000d:
                    peer.send_app(0x0021, Bytes(8, 0));
                    break;  // play request
                default:
                    break;
            }
            break;
        case Role::World:
            switch (p.opcode) {
                case 0x4dd0: {
                    // The zoning flag is read only when the payload reaches byte 188; a shorter
                    // one is taken as a first login and gets the character list.
                    const bool zoning = p.payload.size() > 188 && p.payload[188] == 1;
                    if (!zoning) {
                        peer.send_app(0x4513, character_list());
                        break;
                    }
                    // Zoning: confirm the character named in the login (the one last entered).
                    Bytes confirm(72, 0);
                    put_text(confirm, 0, entered_, kNameField - 1);
                    peer.send_app(0x7cba, confirm);
                    break;
                }
                case 0x7cba: {
                    // The name runs to its NUL, at most 64 bytes and never past the payload, so a
                    // short or unterminated payload cannot be read beyond its end.
                    entered_ = std::string(reinterpret_cast<const char*>(p.payload.data()),
                                           strnlen(reinterpret_cast<const char*>(p.payload.data()),
                                                   std::min(p.payload.size(), kNameField)));
                    // The zone address takes the first 128 bytes and the zone port follows
                    // little-endian at 128, so port 9000 is sent as 0x28, 0x23.
                    Bytes info(130, 0);
                    put_text(info, 0, "127.0.0.1", 127);
                    info[128] = static_cast<std::uint8_t>(zone_.port() & 0xff);
                    info[129] = static_cast<std::uint8_t>(zone_.port() >> 8);
                    peer.send_app(0x61b6, info);
                    break;
                }
                default:
                    break;
            }
            break;
        case Role::Zone:
            switch (p.opcode) {
                case 0x7213:
                    peer.send_app(0x75df, profile());
                    break;  // zone entry: the profile
                case 0x7ac5:
                    peer.send_app(0x0920, new_zone());
                    // The time message is sent only when the scenario gives a starting time; at
                    // 13:05 its first two bytes are 14 and 5.
                    if (const auto t = time_of_day())  // the hour counts from 1 on the wire
                        peer.send_app(kTimeOfDayOpcode,
                                      Bytes{static_cast<std::uint8_t>(t->first + 1), t->second, 1, 0, 0, 0, 0, 0});
                    break;
                case 0x0322: {  // zone entry: the zone's actors, doors and objects, then the client is in
                    // The entry order: spawns, weather, inventory, hit points, food, doors, ground
                    // objects; then the server's door copy is reset, features add theirs, and only
                    // then is the client told it is in.
                    if (const Bytes spawns = spawn_list(); !spawns.empty()) peer.send_app(kSpawnListOpcode, spawns);
                    if (scenario_.weather) peer.send_app(kWeatherOpcode, weather(*scenario_.weather));
                    if (scenario_.empty_inventory) peer.send_app(kInventoryOpcode, {});
                    if (const auto own = own_spawn(); own && scenario_.player_hp)
                        peer.send_app(
                            kHpExactOpcode,
                            ByteWriter().u32(*scenario_.player_hp).u32(*scenario_.player_hp).u16(*own).take());
                    if (const auto& fed = scenario_.food_and_water)
                        peer.send_app(kFoodAndWaterOpcode, ByteWriter().u32((*fed)[0]).u32((*fed)[1]).take());
                    if (auto d = scenario_.doors.find(current_zone_); d != scenario_.doors.end())
                        peer.send_app(kDoorsOpcode, door_list(d->second));
                    if (auto o = scenario_.objects.find(current_zone_); o != scenario_.objects.end())
                        for (const net::ObjectInfo& object : o->second)
                            peer.send_app(kGroundSpawnOpcode, ground_spawn(object));
                    {
                        const auto listed = scenario_.doors.find(current_zone_);
                        doors_->reset(listed == scenario_.doors.end() ? nullptr : &listed->second);
                    }
                    const ZoneContext z = zone_context();
                    // Features add their messages before the final entry message, so the client
                    // has them before it counts itself in the zone.
                    for (auto& f : features_) f->on_zone_entry(z);
                    peer.send_app(0x0587, {});
                    in_zone_ = true;
                    break;
                }
                case 0x5dd8: {  // zone change request: echo it with the result at 84
                    Bytes reply = p.payload;
                    // The echo is cut or zero-padded to 88 bytes, and the result byte at 84 is 1
                    // only when the scenario approves zone changes.
                    reply.resize(88, 0);
                    const std::uint8_t ok = scenario_.approve_zone_change ? 1 : 0;
                    reply[84] = ok;
                    if (ok && p.payload.size() >= 66) {
                        // The zone id at 64 is little-endian; an approved change to an id the
                        // scenario does not name is still answered with 1 but leaves the current
                        // zone as it was.
                        const auto zone = static_cast<std::uint16_t>(p.payload[64] | (p.payload[65] << 8));
                        if (auto named = scenario_.zones.find(zone); named != scenario_.zones.end())
                            current_zone_ = named->second;
                    }
                    peer.send_app(0x5dd8, reply);
                    break;
                }
                case kDoorClickOpcode: {  // a closed door opens, an open one closes
                    if (p.payload.empty()) break;
                    const std::uint8_t id = p.payload[0];
                    // The action is chosen from the server's copy of the door and applied to it,
                    // so clicks on one door alternate open and close as the client sees them.
                    doors::Instance& door = doors_->at(id);
                    const std::uint8_t action = Doors::click_action(door);
                    doors::apply_door_action(door, action);
                    peer.send_app(kDoorMotionOpcode, Bytes{id, action});
                    break;
                }
                case kTargetConfirmOpcode: {  // a target the zone knows is confirmed by its echo
                    // Only a 4-byte request naming a spawn in this zone is echoed; any other gets
                    // no answer at all.
                    if (p.payload.size() != 4) break;
                    const std::uint32_t id = read_u32(p.payload, 0);
                    if (spawn_here(id)) peer.send_app(kTargetConfirmOpcode, p.payload);
                    break;
                }
                case 0x61ff:
                    peer.send_app(0x3cdc, {});
                    break;  // logout after the camp
                default:
                    break;
            }
            // Features see every zone request after the built-in answers, including opcodes the
            // server already answered and requests with recorded faults.
            if (!features_.empty()) {
                const ZoneContext z = zone_context();
                for (auto& f : features_) f->answer(z, p);
            }
            break;
    }
}

// A success byte, the text "ok", the account id and the session key, enciphered with the built-in
// key behind 10 zero bytes; the world check later expects the same id and key.
Bytes ScriptedServers::login_accepted() const {
    ByteWriter plain;
    plain.u8(1).zeros(4).c_string("ok").zeros(2).u32(scenario_.account_id).c_string(scenario_.session_key);
    ByteWriter w;
    w.zeros(10).bytes(crypto::encrypt(plain.data(), crypto::kBuiltInKey));
    return w.take();
}

Bytes ScriptedServers::server_list() const {
    ByteWriter w;
    // The count is 2 when a second server is listed; the ids 3 and 7 written below are the only
    // ones the play request check accepts.
    w.zeros(15).c_string("scripted").u32(scenario_.other_server ? 2 : 1);
    if (scenario_.other_server)
        w.c_string("127.0.0.2").u32(0).u32(3).c_string("Elsewhere").c_string("").c_string("").u32(0).u32(1);
    w.c_string(world_.address()).u32(0).u32(7).c_string(scenario_.server_name).c_string("").c_string("").u32(0).u32(12);
    return w.take();
}

Bytes ScriptedServers::character_list() const {
    Bytes b(kCharacterListSize, 0);
    // Every array of the record holds ten slots: bytes, words (4 bytes) or nine words (36 bytes).
    auto u8 = [&](std::size_t at, std::size_t slot, std::uint8_t v) { b[at + slot] = v; };
    auto u32 = [&](std::size_t at, std::uint32_t v) { put_u32(b, at, v); };
    auto nine = [&](std::size_t at, std::size_t slot, const std::array<std::uint32_t, 9>& v) {
        for (std::size_t k = 0; k < 9; ++k) u32(at + 36 * slot + 4 * k, v[k]);
    };
    std::optional<std::uint32_t> zone_now;
    // When the current zone has an id every character is shown in it, so the list follows a zone
    // change; if several ids name the zone, the last in map order is used.
    for (const auto& [id, name] : scenario_.zones)
        if (name == current_zone_) zone_now = id;
    // At most eight characters are written; a ninth and beyond are left out of the list.
    for (std::size_t i = 0; i < scenario_.characters.size() && i < 8; ++i) {
        const character_select::Character& c = scenario_.characters[i];
        put_text(b, kCharacterNames + kNameField * i, c.name, kNameField - 1);
        u32(0 + 4 * i, c.race);
        nine(40, i, c.tints);
        u8(400, i, c.beard_color);
        u8(410, i, c.hair_style);
        nine(420, i, c.equipment);
        u32(780 + 4 * i, c.secondary_model);
        u32(832 + 4 * i, c.deity);
        u8(872, i, c.go_home ? 1 : 0);
        u8(882, i, c.tutorial ? 1 : 0);
        u8(892, i, c.beard);
        u32(912 + 4 * i, c.primary_model);
        u8(952, i, c.hair_color);
        u32(964 + 4 * i, zone_now.value_or(c.zone));
        u8(1004, i, c.class_id);
        u8(1014, i, c.face);
        u8(1664, i, c.gender);
        u8(1674, i, c.eye_color[0]);
        u8(1684, i, c.eye_color[1]);
        u8(1694, i, c.level);
    }
    return b;
}

Bytes ScriptedServers::profile() const {
    // The player's record: who it is (from its spawn when the scenario lists it), full health and
    // mana, middling statistics and skills, an empty spell book and gems, no disciplines, the
    // zone it is in and a full breath. Offsets as the client's profile reader has them.
    constexpr std::size_t kSize = 14904;
    // The player's own spawn supplies gender, race, class and level when the scenario lists one
    // with the entered name.
    const entity::Entity own = player();
    Bytes b(kSize, 0);
    auto u32 = [&](std::size_t at, std::uint32_t v) { put_u32(b, at, v); };
    auto fill = [&](std::size_t at, std::size_t count, std::uint32_t v) {
        for (std::size_t i = 0; i < count; ++i) u32(at + 4 * i, v);
    };
    u32(4, own.gender);
    u32(8, own.race);
    // A class of 0 is sent as 1.
    u32(12, own.class_id == 0 ? 1 : own.class_id);
    b[20] = own.level;
    u32(2228, kPlayerMana);            // mana
    u32(2232, 100);                    // hit points
    fill(2236, 7, kPlayerStatistic);   // statistics
    fill(2312, 400, 0xffffffffu);      // spell book
    fill(4360, 8, 0xffffffffu);        // memorised spells
    fill(4460, 75, 50);                // skills
    fill(5508, 100, 0xffffu);          // disciplines
    // Endurance follows the level byte just written: level 10 gives 150 + 3·10·75/40 = 150 + 56 =
    // 206, the division truncating.
    u32(6148, full_endurance(b[20]));  // endurance
    for (std::size_t d = 0; d < 4; ++d) {
        u32(kPurseAt + 4 * d, goods_.purse[d]);
        u32(kBankPurseAt + 4 * d, goods_.bank[d]);
    }
    // The name comes from the last character entered, not from the spawn, so a profile is built
    // even when no spawn matches.
    put_text(b, 12940, entered_, kNameField - 1);
    // The zone id is written little-endian at 13276; a zone the scenario has no id for leaves both
    // bytes 0.
    for (const auto& [id, name] : scenario_.zones)
        if (name == current_zone_) {
            b[13276] = static_cast<std::uint8_t>(id & 0xff);
            b[13277] = static_cast<std::uint8_t>(id >> 8);
        }
    u32(14900, 100);  // breath
    // Features shape the record last, so they may overwrite anything written above.
    if (!features_.empty()) {
        const ZoneContext z = zone_context();
        for (const auto& f : features_) f->shape_profile(b, z);
    }
    return b;
}

Bytes ScriptedServers::new_zone() const {
    Bytes b(kNewZoneSize, 0);
    // The starting zone takes the scenario's long name; any other takes its listed long name, or
    // its short name when none is listed.
    const bool start = current_zone_ == scenario_.zone_short;
    put_text(b, 64, current_zone_, 31);
    const auto named = scenario_.long_names.find(current_zone_);
    put_text(b, 96,
             start                                 ? scenario_.zone_long
             : named != scenario_.long_names.end() ? named->second
                                                   : current_zone_,
             277);
    put_text(b, 604, current_zone_, 31);
    // Without a listed look the fog, sky and clip fields stay zero.
    if (const auto look = scenario_.looks.find(current_zone_); look != scenario_.looks.end()) {
        const ZoneLook& l = look->second;
        auto put = [&](std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
        for (std::size_t q = 0; q < 4; ++q) {
            // Colour c of quarter q lies at 375 + 4c + q, so the second colour of the third
            // quarter is at 381; each quarter gets the same colour and distances.
            for (std::size_t c = 0; c < 3; ++c) b[375 + 4 * c + q] = l.fog_color[c];
            put(388 + 4 * q, l.fog_near);
            put(404 + 4 * q, l.fog_far);
        }
        b[424] = l.time_type;
        b[474] = l.sky;
        put(512, l.clip_near);
        put(516, l.clip_far);
    }
    return b;
}

// One 80-byte record per door, back to back: a 32-byte name, y before x, z and heading, then the
// flags, id and parameter.
Bytes ScriptedServers::door_list(const std::vector<net::DoorInfo>& doors) {
    Bytes out;
    for (const net::DoorInfo& d : doors) {
        ByteWriter w;
        Bytes name(32, 0);
        // Names longer than 31 bytes are cut so the record keeps its terminating NUL.
        std::memcpy(name.data(), d.name.data(), std::min<std::size_t>(d.name.size(), 31));
        w.bytes(name).f32(d.y).f32(d.x).f32(d.z).f32(d.heading).u32(d.incline).u16(d.size).zeros(6);
        w.u8(d.door_id).u8(d.open_type).u8(d.starts_open).u8(d.rest_open).u32(d.param).zeros(12);
        const Bytes record = w.take();
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes ScriptedServers::ground_spawn(const net::ObjectInfo& o) {
    // A 92-byte record per object, sent one message each; only the id, heading, position, name and
    // kind are filled.
    Bytes b(92, 0);
    auto put = [&](std::size_t at, const void* v) { std::memcpy(b.data() + at, v, 4); };
    put(12, &o.id);
    put(28, &o.heading);
    put(32, &o.z);
    put(36, &o.x);
    put(40, &o.y);
    put_text(b, 44, o.name, 31);
    put(80, &o.kind);
    return b;
}

// An empty zone places the spawn in every zone; a spawn any feature has removed is not here even
// in its own zone.
bool ScriptedServers::lives_here(std::size_t spawn) const {
    const std::string& zone = scenario_.spawns[spawn].zone;
    if (!zone.empty() && zone != current_zone_) return false;
    const std::uint16_t id = walkers_[spawn].spawn_id;
    return std::none_of(features_.begin(), features_.end(), [&](const auto& f) { return f->removed_spawn(id); });
}

// Goes through `actor`, so spawns a feature sent itself count as here too.
bool ScriptedServers::spawn_here(std::uint32_t id) const { return zone_context().actor(id) != nullptr; }

entity::Entity ScriptedServers::player() const {
    // Race 1 and level 1 stand when no spawn matches; among several matches the last non-NPC spawn
    // with the entered name wins.
    entity::Entity own;
    own.race = 1;
    own.level = 1;
    for (const entity::Entity& e : walkers_)
        if (!e.npc && e.name == entered_) own = e;
    // A matched spawn listed at level 0 is raised to 1.
    if (own.level == 0) own.level = 1;
    return own;
}

// The first non-NPC walker with the entered name; none means checks skip the player's spawn id.
std::optional<std::uint16_t> ScriptedServers::own_spawn() const {
    for (const entity::Entity& e : walkers_)
        if (!e.npc && e.name == entered_) return e.spawn_id;
    return std::nullopt;
}

// The records of every spawn living here, back to back; empty when none is here, and the zone
// entry then sends no list at all.
Bytes ScriptedServers::spawn_list() const {
    Bytes out;
    for (std::size_t i = 0; i < walkers_.size(); ++i) {
        if (!lives_here(i)) continue;
        const Bytes record = entity::build_spawn(walkers_[i]);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes ScriptedServers::weather(const net::Weather& weather) {
    ByteWriter w;
    // Twelve bytes: a zero word, the kind, the intensity.
    w.u32(0).u32(weather.kind).u32(weather.intensity);
    return w.take();
}

Bytes ScriptedServers::position_update(const entity::Entity& a) {
    entity::ServerPos p;
    p.spawn_id = a.spawn_id;
    p.x = a.x;
    p.y = a.y;
    p.z = a.z;
    p.heading = a.heading;
    p.dx = a.dx;
    p.dy = a.dy;
    p.dz = a.dz;
    p.animation = a.animation;
    return entity::build_server_pos(p);
}

// The scenario's starting time plus whole game minutes elapsed, wrapped at 24 hours: from 23:30,
// 45 minutes gives 23:45 and 46 more gives 00:31.
std::optional<std::pair<std::uint8_t, std::uint8_t>> ScriptedServers::time_of_day() const {
    const auto& start = scenario_.time_of_day;
    if (!start) return std::nullopt;
    constexpr double kMinutesPerDay = 24 * 60;
    const double minute = std::fmod(
        start->first * 60.0 + start->second + std::floor(day_seconds_ / frame::kSecondsPerGameMinute), kMinutesPerDay);
    const auto whole = static_cast<unsigned>(minute);
    return std::pair{static_cast<std::uint8_t>(whole / 60), static_cast<std::uint8_t>(whole % 60)};
}

std::size_t ScriptedServers::walk(float seconds) {
    std::size_t sent = 0;
    // Only positive, finite steps move the clock, so the time of day never runs backwards.
    if (seconds > 0.0f && std::isfinite(seconds)) day_seconds_ += seconds;
    for (auto& [id, door] : doors_->by_id) doors::run_door_motion(door, seconds);
    // Features tick only while the client is in the zone and time has passed, so nothing a feature
    // sends by itself goes out during entry.
    if (in_zone_ && seconds > 0.0f && !features_.empty()) {
        const ZoneContext z = zone_context();
        for (auto& f : features_) f->tick(z, seconds);
    }
    for (std::size_t i = 0; i < walkers_.size(); ++i) {
        const ScriptedSpawn& script = scenario_.spawns[i];
        // A spawn elsewhere, or a step of no time, neither emotes nor walks.
        if (!lives_here(i) || !(seconds > 0.0f)) continue;
        // The clock runs only while the client is in the zone and resets to 0 on each emote, so an
        // emote_every of 30 gives one line every 30 seconds; lines rotate and wrap back to the
        // first.
        if (in_zone_ && !script.emotes.empty() && script.emote_every > 0.0f &&
            (emote_clock_[i] += seconds) >= script.emote_every) {
            emote_clock_[i] = 0.0f;
            const std::string& line = script.emotes[next_emote_[i]];
            next_emote_[i] = (next_emote_[i] + 1) % script.emotes.size();
            // The animation, when the scenario gives one, is sent just before the emote's text.
            if (script.emote_animation != 0) {
                ByteWriter anim;
                anim.u16(walkers_[i].spawn_id).u8(10).u8(script.emote_animation);
                zone_.send_app(kAnimationOpcode, anim.data());
            }
            ByteWriter emote;
            emote.u32(0).c_string(line);
            zone_.send_app(kEmoteOpcode, emote.data());
        }
        // A spawn without a path or with a non-positive speed stays where it is.
        if (script.path.empty() || !(script.speed > 0.0f)) continue;
        entity::Entity& a = walkers_[i];
        // The step's distance is spent point by point: speed 10 over 0.5 s gives 5; a point 3 away
        // is reached with 2 left, and the walk goes on toward the next.
        float left = script.speed * seconds;
        float dir_x = 0.0f, dir_y = 0.0f;
        // Each pass reaches a point or stops short of one; one call walks at most two laps, so
        // a path of coinciding points cannot hold it.
        for (std::size_t pass = 0; left > 0.0f && pass <= 2 * script.path.size(); ++pass) {
            const auto& to = script.path[next_point_[i]];
            const float vx = to[0] - a.x, vy = to[1] - a.y, vz = to[2] - a.z;
            const float dist = std::sqrt(vx * vx + vy * vy + vz * vz);
            // A point on top of the spawn keeps the last direction, so its heading does not jump
            // to zero.
            if (dist > 0.0f) {
                dir_x = vx / dist;
                dir_y = vy / dist;
            }
            if (dist > left) {
                const float f = left / dist;
                a.x += vx * f;
                a.y += vy * f;
                a.z += vz * f;
                left = 0.0f;
                break;
            }
            a.x = to[0];
            a.y = to[1];
            a.z = to[2];
            left -= dist;
            // Reaching a point advances to the next one, wrapping, so the path loops.
            next_point_[i] = (next_point_[i] + 1) % script.path.size();
        }
        // Heading is atan2(x, y) because forward is (sin h, cos h): facing +x gives π/2, which is
        // 128 of the 512 units.
        float heading = std::atan2(dir_x, dir_y);
        if (heading < 0.0f) heading += 2.0f * std::numbers::pi_v<float>;
        a.heading = heading / (2.0f * std::numbers::pi_v<float>)*kHeadingUnits;
        a.dx = dir_x * script.speed;
        a.dy = dir_y * script.speed;
        // The animation carries the speed, capped at 511.
        a.animation = static_cast<std::int16_t>(std::min(script.speed, 511.0f));
        // Positions keep changing out of the zone so walking goes on, but they are sent only while
        // the client is in.
        if (!in_zone_) continue;
        zone_.send_app(kPositionOpcode, position_update(a));
        ++sent;
    }
    return sent;
}

std::optional<std::string> ScriptedServers::check(Role role, const net::AppPacket& p) const {
    const Bytes& b = p.payload;
    // Checks one exact size and describes the mismatch.
    auto size_is = [&](std::size_t n) -> std::optional<std::string> {
        if (b.size() == n) return std::nullopt;
        return fmt::format("{} bytes, not {}", b.size(), n);
    };
    switch (role) {
        case Role::Login:
            switch (p.opcode) {
                case 0x0001:  // session ready
                    return size_is(12);
                case 0x0002: {  // credentials: header, then "account\0password\0" enciphered
                    // A 10-byte header and then whole 8-byte cipher blocks: 26 bytes pass the size
                    // test, 25 do not.
                    if (b.size() <= 10 || (b.size() - 10) % 8 != 0)
                        return fmt::format("{} bytes: not a 10-byte header and whole cipher blocks", b.size());
                    if (read_u32(b, 0) != 3 || b[4] != 0 || b[5] != 2 || read_u32(b, 6) != 0)
                        return std::string("header is not 03 00 00 00 00 02 00 00 00 00");
                    auto plain = crypto::decrypt(ByteSpan(b).subspan(10), crypto::kBuiltInKey);
                    if (!plain.ok()) return "cannot decipher: " + plain.error();
                    // The password is never described, only whether it is there.
                    const Bytes& t = *plain;
                    // The account runs to the first NUL and must be non-empty; a second NUL after
                    // it must end the password.
                    const auto account_end = std::find(t.begin(), t.end(), std::uint8_t{0});
                    if (account_end == t.begin() || account_end == t.end()) return std::string("no account name");
                    if (std::find(account_end + 1, t.end(), std::uint8_t{0}) == t.end())
                        return std::string("the password has no terminating NUL");
                    return std::nullopt;
                }
                case 0x0004:  // server list request
                    if (b.size() != 4 || read_u32(b, 0) != 0) return std::string("not 4 zero bytes");
                    return std::nullopt;
                case 0x000d: {  // play request
                    if (auto wrong = size_is(14)) return wrong;
                    if (b[4] != 0 || b[5] != 2 || read_u32(b, 6) != 0)
                        return std::string("header is not 00 02 00000000");
                    const std::uint32_t id = read_u32(b, 10);
                    // Id 7 is always accepted and 3 only when the second server is listed,
                    // matching `server_list`.
                    if (id != 7 && !(id == 3 && scenario_.other_server))
                        return fmt::format("server id {} was not listed", id);
                    return std::nullopt;
                }
                default:
                    return std::nullopt;
            }
        case Role::World:
            switch (p.opcode) {
                case 0x4dd0: {  // login info: "account id\0session key" and the zoning flag at 188
                    if (auto wrong = size_is(464)) return wrong;
                    // The payload must open with the account id in decimal, a NUL, the session key
                    // and a NUL, as `login_accepted` handed them out.
                    const std::string wanted = std::to_string(scenario_.account_id) + std::string(1, '\0') +
                                               scenario_.session_key + std::string(1, '\0');
                    if (!std::equal(wanted.begin(), wanted.end(), b.begin()))
                        return std::string("does not open with the account id and the session key");
                    // The zoning flag at 188 may be only 0 or 1.
                    if (b[188] > 1) return fmt::format("zoning flag {}", b[188]);
                    return std::nullopt;
                }
                case 0x7cba: {  // enter world: a character of the list and two flags
                    if (auto wrong = size_is(72)) return wrong;
                    const auto name = field_at(b, 0, kNameField);
                    if (!name) return std::string("the name has no NUL");
                    // Only a character the scenario lists may enter the world, and the two flags
                    // after the name must each be 0 or 1.
                    if (std::none_of(scenario_.characters.begin(), scenario_.characters.end(),
                                     [&](const character_select::Character& c) { return c.name == *name; }))
                        return fmt::format("'{}' is not a listed character", *name);
                    if (read_u32(b, 64) > 1 || read_u32(b, 68) > 1) return std::string("flags are not 0 or 1");
                    return std::nullopt;
                }
                default:
                    return std::nullopt;
            }
        case Role::Zone:
            break;
    }
    // Zone opcodes checked here return before the features, so a feature's check never sees them;
    // anything else falls through to the features.
    switch (p.opcode) {
        case 0x7213: {  // zone entry: four zero bytes and the entered character's name
            if (auto wrong = size_is(68)) return wrong;
            // The name follows four zero bytes and must be the character entered through the world
            // server.
            const auto name = field_at(b, 4, kNameField);
            if (read_u32(b, 0) != 0 || !name || *name != entered_)
                return fmt::format("not 4 zeros and '{}' with its NUL", entered_);
            return std::nullopt;
        }
        case 0x7ac5:  // zone request, ready, entered, keep-alive answer, logout and jump carry nothing
        case 0x0322:
        case 0x5e20:
        case 0x5e99:
        case 0x61ff:
        case 0x0797:
            return size_is(0);
        case 0x78c1:  // camp
            return size_is(4);
        case kPositionOpcode: {
            if (auto wrong = size_is(36)) return wrong;
            if (const auto own = own_spawn(); own && read_u16(b, 0) != *own)
                return fmt::format("spawn id {}, not the player's {}", read_u16(b, 0), *own);
            // Every float of the position is checked; 20 and 32 are words, checked below.
            for (std::size_t at : {4u, 8u, 12u, 16u, 24u, 28u})
                if (!std::isfinite(read_f32(b, at))) return fmt::format("the float at {} is not finite", at);
            if (read_u32(b, 20) != 0 && read_u32(b, 20) != 25) return fmt::format("motion word {}", read_u32(b, 20));
            // The heading word must fit in 11 bits, at most 2047.
            if (read_u32(b, 32) > 0x7ff) return fmt::format("heading {} is over 11 bits", read_u32(b, 32));
            return std::nullopt;
        }
        case kTransportHistoryOpcode:  // after each position its history entry, or a transport's three
            // A 17-byte entry carries three floats and the kind 2 at 12; a 51-byte one is three
            // 17-byte entries whose kinds at 12, 29 and 46 must be 4, 2 and 3.
            if (b.size() == 17) {
                if (b[12] != 2) return fmt::format("entry kind {}, not 2", b[12]);
                for (std::size_t at : {0u, 4u, 8u})
                    if (!std::isfinite(read_f32(b, at))) return fmt::format("the float at {} is not finite", at);
                return std::nullopt;
            }
            if (b.size() != 51) return fmt::format("{} bytes, not 17 or 51", b.size());
            if (b[12] != 4 || b[29] != 2 || b[46] != 3) return std::string("markers at 12, 29, 46 are not 4, 2, 3");
            return std::nullopt;
        case 0x5dd8: {  // zone change: the character, a zone id, a place
            if (auto wrong = size_is(88)) return wrong;
            const auto name = field_at(b, 0, kNameField);
            if (!name || *name != entered_) return fmt::format("the name is not '{}'", entered_);
            // The zone id at 64 must not be 0; whether the scenario names it is decided only when
            // answering.
            if (read_u16(b, 64) == 0) return std::string("zone id 0");
            return std::nullopt;
        }
        case kDoorClickOpcode: {  // a door of this zone, clicked by the player
            if (auto wrong = size_is(16)) return wrong;
            const auto doors = scenario_.doors.find(current_zone_);
            // The door must be listed for the current zone, although the server's door copy
            // follows unlisted ones too.
            const bool known = doors != scenario_.doors.end() &&
                               std::any_of(doors->second.begin(), doors->second.end(),
                                           [&](const net::DoorInfo& d) { return d.door_id == b[0]; });
            if (!known) return fmt::format("door {} is not in {}", b[0], current_zone_);
            if (const auto own = own_spawn(); own && read_u16(b, 12) != *own)
                return fmt::format("clicked by spawn {}, not the player's {}", read_u16(b, 12), *own);
            return std::nullopt;
        }
        case kTargetOpcode:
        case kTargetConfirmOpcode: {  // nothing (0, only to clear) or a spawn of this zone
            if (auto wrong = size_is(4)) return wrong;
            const std::uint32_t id = read_u32(b, 0);
            // Id 0 clears a target and is accepted only for the target request, never for a
            // confirmation.
            if ((id == 0 && p.opcode == kTargetOpcode) || spawn_here(id)) return std::nullopt;
            return fmt::format("spawn {} is not in {}", id, current_zone_);
        }
        default:
            break;
    }
    if (features_.empty()) return std::nullopt;
    const ZoneContext z = zone_context();
    // The first feature to describe a fault decides; the features after it are not asked.
    for (const auto& f : features_)
        if (auto fault = f->check(z, p)) return fault;
    return std::nullopt;
}

}  // namespace ov::test
