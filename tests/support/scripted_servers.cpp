#include "support/scripted_servers.hpp"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/entity_records.hpp"
#include "net/crypto.hpp"

namespace ov::test {
namespace {

constexpr std::size_t kNameField = 64;
constexpr std::size_t kCharacterListSize = 1704;
constexpr std::size_t kCharacterNames = 1024;
constexpr std::size_t kNewZoneSize = 636;
constexpr std::uint16_t kSpawnListOpcode = 0x2e78;
constexpr std::uint16_t kPositionOpcode = 0x14cb;
constexpr std::uint16_t kDoorsOpcode = 0x4c24;
constexpr std::uint16_t kGroundSpawnOpcode = 0x0f47;
constexpr std::uint16_t kDoorClickOpcode = 0x043b;
constexpr std::uint16_t kDoorMotionOpcode = 0x700d;
constexpr std::uint16_t kTimeOfDayOpcode = 0x1580;
/// Headings on the wire: 512 units per turn; forward is (sin h, cos h) on (x, y).
constexpr float kHeadingUnits = 512.0f;

void put_text(Bytes& b, std::size_t at, std::string_view s, std::size_t max) {
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), max));
}

}  // namespace

ScriptedServers::ScriptedServers(Scenario scenario)
    : scenario_(std::move(scenario)),
      login_(scenario_.login_port),
      world_(scenario_.world_port),
      zone_(scenario_.zone_port) {
    servers_.push_back({login_, Role::Login, {}});
    servers_.push_back({world_, Role::World, {}});
    servers_.push_back({zone_, Role::Zone, {}});
    for (const ScriptedSpawn& s : scenario_.spawns) walkers_.push_back(s.actor);
    next_point_.assign(walkers_.size(), 0);
    current_zone_ = scenario_.zone_short;
}

std::size_t ScriptedServers::pump(LoopbackPeer::Wait wait) {
    if (wait.count() > 0) {
        // Look at the three sockets in turn until one has something (bounded by `wait`).
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::size_t n = 0;
        while (n == 0 && std::chrono::steady_clock::now() < deadline) {
            n = pump(LoopbackPeer::Wait{0});
            if (n == 0) {
                pollfd none{};
                ::poll(&none, 0, 1);
            }
        }
        return n;
    }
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
    if (d.op == 0x01) {  // a new session from the client (again after a server switch)
        s.peer.send(LoopbackPeer::session_response(s.peer.framing()));
        s.peer.set_next_seq(0);
        s.handled.clear();
        if (s.role == Role::Zone) in_zone_ = false;
        return;
    }
    if (d.op == 0x09 && d.seq) {
        s.peer.send(s.peer.ack(*d.seq));
        if (!s.handled.insert(*d.seq).second) return;  // a resend
    }
    if (!d.app || (d.op != 0x09 && d.op != 0)) return;
    if (d.app->opcode == LoopbackPeer::kMarkerOpcode) return;
    requests_.push_back({s.role, *d.app, d.op == 0x09});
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
                    entered_ = std::string(reinterpret_cast<const char*>(p.payload.data()),
                                           strnlen(reinterpret_cast<const char*>(p.payload.data()),
                                                   std::min(p.payload.size(), kNameField)));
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
                    peer.send_app(0x75df, Bytes(64, 0x5a));
                    break;  // zone entry: the profile
                case 0x7ac5:
                    peer.send_app(0x0920, new_zone());
                    if (const auto& t = scenario_.time_of_day)  // the hour counts from 1 on the wire
                        peer.send_app(kTimeOfDayOpcode,
                                      Bytes{static_cast<std::uint8_t>(t->first + 1), t->second, 1, 0, 0, 0, 0, 0});
                    break;
                case 0x0322: {  // zone entry: the zone's actors, doors and objects, then the client is in
                    if (!walkers_.empty()) peer.send_app(kSpawnListOpcode, spawn_list());
                    if (auto d = scenario_.doors.find(current_zone_); d != scenario_.doors.end())
                        peer.send_app(kDoorsOpcode, door_list(d->second));
                    if (auto o = scenario_.objects.find(current_zone_); o != scenario_.objects.end())
                        for (const net::ObjectInfo& object : o->second)
                            peer.send_app(kGroundSpawnOpcode, ground_spawn(object));
                    open_doors_.clear();
                    peer.send_app(0x0587, {});
                    in_zone_ = true;
                    break;
                }
                case 0x5dd8: {  // zone change request: echo it with the result at 84
                    Bytes reply = p.payload;
                    reply.resize(88, 0);
                    const std::uint8_t ok = scenario_.approve_zone_change ? 1 : 0;
                    reply[84] = ok;
                    if (ok && p.payload.size() >= 66) {
                        const auto zone = static_cast<std::uint16_t>(p.payload[64] | (p.payload[65] << 8));
                        if (auto named = scenario_.zones.find(zone); named != scenario_.zones.end())
                            current_zone_ = named->second;
                    }
                    peer.send_app(0x5dd8, reply);
                    break;
                }
                case kDoorClickOpcode: {  // the door opens, or closes when it is open
                    if (p.payload.empty()) break;
                    const std::uint8_t id = p.payload[0];
                    const bool open = open_doors_.insert(id).second;
                    if (!open) open_doors_.erase(id);
                    peer.send_app(kDoorMotionOpcode, Bytes{id, static_cast<std::uint8_t>(open ? 2 : 3)});
                    break;
                }
                case 0x61ff:
                    peer.send_app(0x3cdc, {});
                    break;  // logout after the camp
                default:
                    break;
            }
            break;
    }
}

Bytes ScriptedServers::login_accepted() const {
    ByteWriter plain;
    plain.u8(1).zeros(4).c_string("ok").zeros(2).u32(scenario_.account_id).c_string(scenario_.session_key);
    ByteWriter w;
    w.zeros(10).bytes(crypto::encrypt(plain.data(), crypto::kBuiltInKey));
    return w.take();
}

Bytes ScriptedServers::server_list() const {
    ByteWriter w;
    w.zeros(15).c_string("scripted").u32(2);
    w.c_string("127.0.0.2").u32(0).u32(3).c_string("Elsewhere").c_string("").c_string("").u32(0).u32(1);
    w.c_string(world_.address()).u32(0).u32(7).c_string(scenario_.server_name).c_string("").c_string("").u32(0).u32(12);
    return w.take();
}

Bytes ScriptedServers::character_list() const {
    Bytes b(kCharacterListSize, 0);
    for (std::size_t i = 0; i < scenario_.characters.size() && i < 8; ++i)
        put_text(b, kCharacterNames + kNameField * i, scenario_.characters[i], kNameField - 1);
    return b;
}

Bytes ScriptedServers::new_zone() const {
    Bytes b(kNewZoneSize, 0);
    const bool start = current_zone_ == scenario_.zone_short;
    put_text(b, 64, current_zone_, 31);
    put_text(b, 96, start ? scenario_.zone_long : current_zone_, 277);
    put_text(b, 604, current_zone_, 31);
    if (const auto look = scenario_.looks.find(current_zone_); look != scenario_.looks.end()) {
        const ZoneLook& l = look->second;
        auto put = [&](std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
        for (std::size_t q = 0; q < 4; ++q) {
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

Bytes ScriptedServers::door_list(const std::vector<net::DoorInfo>& doors) {
    Bytes out;
    for (const net::DoorInfo& d : doors) {
        ByteWriter w;
        Bytes name(32, 0);
        std::memcpy(name.data(), d.name.data(), std::min<std::size_t>(d.name.size(), 31));
        w.bytes(name).f32(d.y).f32(d.x).f32(d.z).f32(d.heading).u32(d.incline).u16(d.size).zeros(6);
        w.u8(d.door_id).u8(d.open_type).u8(d.starts_open).u8(d.rest_open).u32(d.param).zeros(12);
        const Bytes record = w.take();
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes ScriptedServers::ground_spawn(const net::ObjectInfo& o) {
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

Bytes ScriptedServers::spawn_list() const {
    Bytes out;
    for (const entity::Entity& e : walkers_) {
        const Bytes record = entity::build_spawn(e);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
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

std::size_t ScriptedServers::walk(float seconds) {
    std::size_t sent = 0;
    for (std::size_t i = 0; i < walkers_.size(); ++i) {
        const ScriptedSpawn& script = scenario_.spawns[i];
        if (script.path.empty() || !(seconds > 0.0f) || !(script.speed > 0.0f)) continue;
        entity::Entity& a = walkers_[i];
        float left = script.speed * seconds;
        float dir_x = 0.0f, dir_y = 0.0f;
        // Each pass reaches a point or stops short of one; one call walks at most two laps, so
        // a path of coinciding points cannot hold it.
        for (std::size_t pass = 0; left > 0.0f && pass <= 2 * script.path.size(); ++pass) {
            const auto& to = script.path[next_point_[i]];
            const float vx = to[0] - a.x, vy = to[1] - a.y, vz = to[2] - a.z;
            const float dist = std::sqrt(vx * vx + vy * vy + vz * vz);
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
            next_point_[i] = (next_point_[i] + 1) % script.path.size();
        }
        float heading = std::atan2(dir_x, dir_y);
        if (heading < 0.0f) heading += 2.0f * std::numbers::pi_v<float>;
        a.heading = heading / (2.0f * std::numbers::pi_v<float>)*kHeadingUnits;
        a.dx = dir_x * script.speed;
        a.dy = dir_y * script.speed;
        a.animation = static_cast<std::int16_t>(std::min(script.speed, 511.0f));
        if (!in_zone_) continue;
        zone_.send_app(kPositionOpcode, position_update(a));
        ++sent;
    }
    return sent;
}

}  // namespace ov::test
