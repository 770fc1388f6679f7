// Runs the scripted login, world and zone servers on 127.0.0.1 until interrupted.
//
//   scripted_servers [--scenario FILE] [--login-port N] [--world-port N] [--zone-port N] [--help]
//
// The scenario file is JSON; every key is optional:
//   {"server_name": "Quorvane Test", "other_server": true, "account_id": 424242,
//    "characters": ["Carla", {"name": "Bob", "level": 12, "class": 4, "race": 1, "gender": 0, "deity": 214,
//                             "face": 0, "hair_color": 0, "hair_style": 0, "beard": 0, "beard_color": 0,
//                             "eye_color": 0, "eye_color_2": 0, "primary_model": 0, "secondary_model": 0,
//                             "equipment": [0, 0, 0, 0, 0, 0, 0, 0, 0], "tints": [0, 0, 0, 0, 0, 0, 0, 0, 0]}],
//    "zone_short": "meadow", "zone_long": "The Quiet Meadow", "approve_zone_change": true,
//    "login_port": 5998, "world_port": 9000, "zone_port": 7000,
//    "spawns": [{"id": 2, "name": "a_rat01", "npc": true, "corpse": false, "race": 13, "level": 2, "gender": 0,
//                "size": 3, "x": 0, "y": 0, "z": 0, "heading": 0, "run_speed": 0.7, "walk_speed": 0.3,
//                "path": [[10, 0, 0], [10, 10, 0]], "speed": 10, "zone": "meadow",
//                "emotes": ["A rat sniffs the air."], "emote_every": 8, "first_emote": 3, "emote_animation": 5}],
//    "weather": {"kind": 49, "intensity": 3}, "food_and_water": [100, 100], "empty_inventory": true,
//    "player_hp": 100,
//    "zones": {"1": "meadow", "2": "hollow"}, "zone_long_names": {"hollow": "The Hollow"},
//    "doors": {"meadow": [{"name": "DOOR1", "id": 1, "x": 0, "y": 0, "z": 0, "heading": 0,
//                          "type": 0, "size": 100, "incline": 0, "param": 0, "starts_open": 0,
//                          "rest_open": 0}]},
//    "objects": {"meadow": [{"id": 1, "name": "IT63_ACTORDEF", "x": 0, "y": 0, "z": 0,
//                            "heading": 0, "kind": 0}]},
//    "looks": {"meadow": {"sky": 1, "time_type": 2, "fog": [180, 200, 230], "fog_near": 10,
//                         "fog_far": 600, "clip_near": 1, "clip_far": 1000}},
//    "time_of_day": [18, 30]}
// Other keys belong to the zone features of tests/support/scripted (a merchant, the inventory ...):
// each reads its own, documented in its file.
// Spawns are listed when the client enters their zone (any zone without "zone"); those with a
// path walk it round and round, a position update for each about every 0.1 s, and those with
// emotes play the next one every "emote_every" seconds, the first once the client has spent
// "first_emote" seconds in their zone (by default "emote_every" too). A spawn needs "id"
// (1..65535) and "name". The weather (kind 0 clear, 2 snow, 49 rain), food and water, the empty
// inventory and the player's hit points go out at every zone entry. Every request whose bytes are
// not what the client should send is reported on stderr, and so are datagrams the kernel dropped
// before the servers read them.
// A character is a name, or an object with what the character list shows of it (every key but
// "name" optional, 0 when left out; "eye_color_2" is "eye_color" when left out). The list holds
// at most eight, each named by 1 to 63 ASCII letters, no two alike when case is ignored; a file
// that breaks this, or gives a character a key of its own, is refused. The list gives each the id
// "zones" gives the zone the servers would enter it in now (0 when "zones" does not name it).
// "zones" names the zone an approved zone change leads to, and "zone_long_names" the name it is
// shown by (the start-up zone's is "zone_long"; a zone without one shows its short name). Doors
// and ground objects are sent when the client enters their zone. The servers move each door as
// the client does, its return to rest included ("rest_open" doors rest open): a click opens a
// door that is closed or on its way there, and closes one that is open or opening. "looks" go in
// the new-zone message of their zone: the sky flag, time type, fog (every quarter of the day) and
// clip planes. "time_of_day" (hour 0..23, minute 0..59) is the time when the servers start: every
// new zone is followed by the time it is then, the game day running on by a minute every 3 s, one
// clock for every zone and login.
// The three ports are whole numbers 0..65535 (0: any free port); a file giving anything else
// is refused, like every file the servers cannot serve as it is (exit 2, the file and the reason
// on stderr). A port that cannot be bound (another program has it) ends them with the server,
// the port and the system's reason (exit 1).
// Point the client at it with LOGIN_ADDR=127.0.0.1:<login port>.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/json.hpp"
#include "support/scenario_characters.hpp"
#include "support/scripted_servers.hpp"

namespace {

constexpr const char* kUsage =
    "usage: scripted_servers [--scenario FILE] [--login-port N] [--world-port N] [--zone-port N]\n"
    "\n"
    "Runs the scripted login, world and zone servers on 127.0.0.1 until interrupted, printing each\n"
    "request the client sends. Point the client at them with LOGIN_ADDR=127.0.0.1:<login port>.\n"
    "\n"
    "  --scenario FILE   the scenario to serve, a JSON object (default: none: the built-in one)\n"
    "  --login-port N    the login server's port (default: 5998)\n"
    "  --world-port N    the world server's port (default: 0, any free port)\n"
    "  --zone-port N     the zone server's port (default: 0, any free port)\n"
    "  -h, --help        this text\n"
    "\n"
    "Options apply in their order: the ports a scenario file gives replace those given before it.\n"
    "The scenario keys are described at the top of tools/scripted_servers/main.cpp, and those of\n"
    "each zone feature (merchants, the bank, the inventory ...) at the top of its own file in\n"
    "tests/support/scripted/.\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

std::optional<std::uint16_t> port_arg(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != 0 || v < 0 || v > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

// One spawn of the scenario; false, with the reason in `why`, when it cannot be used.
bool load_spawn(const ov::json::Json& j, ov::test::ScriptedSpawn& out, std::string& why) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_unsigned() || !j.contains("name") ||
        !j["name"].is_string()) {
        why = "a spawn needs a numeric \"id\" and a \"name\"";
        return false;
    }
    const std::uint64_t id = j["id"].get<std::uint64_t>();
    if (id == 0 || id > 65535) {
        why = fmt::format("spawn id {} is not 1..65535", id);
        return false;
    }
    ov::entity::Entity& a = out.actor;
    a.spawn_id = static_cast<std::uint16_t>(id);
    a.name = j["name"].get<std::string>();
    a.hp_pct = 100;
    auto number = [&](const char* key, float& v) {
        if (j.contains(key) && j[key].is_number()) v = j[key].get<float>();
    };
    auto byte = [&](const char* key, std::uint8_t& v) {
        if (j.contains(key) && j[key].is_number_unsigned() && j[key].get<std::uint64_t>() <= 255)
            v = static_cast<std::uint8_t>(j[key].get<std::uint64_t>());
    };
    if (j.contains("npc") && j["npc"].is_boolean()) a.npc = j["npc"].get<bool>();
    if (j.contains("corpse") && j["corpse"].is_boolean()) a.corpse = j["corpse"].get<bool>();
    if (j.contains("race") && j["race"].is_number_unsigned() && j["race"].get<std::uint64_t>() <= 0xffffffffu)
        a.race = static_cast<std::uint32_t>(j["race"].get<std::uint64_t>());
    byte("level", a.level);
    byte("gender", a.gender);
    byte("class", a.class_id);
    number("size", a.size);
    number("x", a.x);
    number("y", a.y);
    number("z", a.z);
    number("heading", a.heading);
    number("run_speed", a.run_speed);
    number("walk_speed", a.walk_speed);
    number("speed", out.speed);
    number("emote_every", out.emote_every);
    if (j.contains("first_emote") && j["first_emote"].is_number()) out.first_emote = j["first_emote"].get<float>();
    byte("emote_animation", out.emote_animation);
    if (j.contains("zone") && j["zone"].is_string()) out.zone = j["zone"].get<std::string>();
    if (j.contains("emotes") && j["emotes"].is_array())
        for (const auto& e : j["emotes"])
            if (e.is_string()) out.emotes.push_back(e.get<std::string>());
    if (j.contains("path") && j["path"].is_array()) {
        for (const auto& p : j["path"]) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
                why = fmt::format("spawn {}: a path point is [x, y, z]", id);
                return false;
            }
            out.path.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
    }
    return true;
}

// One zone's look; false, with the reason in `why`, when it cannot be used.
bool load_look(const std::string& zone, const ov::json::Json& j, ov::test::Scenario& s, std::string& why) {
    if (!j.is_object()) {
        why = "look of " + zone + ": an object";
        return false;
    }
    ov::test::ZoneLook l;
    auto byte = [&](const ov::json::Json& v, std::uint8_t& out) {
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 255) return false;
        out = static_cast<std::uint8_t>(v.get<std::uint64_t>());
        return true;
    };
    bool ok = true;
    if (j.contains("sky")) ok = ok && byte(j["sky"], l.sky);
    if (j.contains("time_type")) ok = ok && byte(j["time_type"], l.time_type);
    if (j.contains("fog")) {
        const auto& f = j["fog"];
        ok = ok && f.is_array() && f.size() == 3 && byte(f[0], l.fog_color[0]) && byte(f[1], l.fog_color[1]) &&
             byte(f[2], l.fog_color[2]);
    }
    for (auto [key, out] : {std::pair{"fog_near", &l.fog_near}, std::pair{"fog_far", &l.fog_far},
                            std::pair{"clip_near", &l.clip_near}, std::pair{"clip_far", &l.clip_far}}) {
        if (!j.contains(key)) continue;
        ok = ok && j[key].is_number();
        if (ok) *out = j[key].get<float>();
    }
    if (!ok) {
        why = "look of " + zone + ": sky and time_type 0..255, fog [r, g, b] of 0..255, fog and clip ranges numbers";
        return false;
    }
    s.looks[zone] = l;
    return true;
}

// Doors and ground objects of one zone; false, with the reason in `why`, when one cannot be used.
bool load_zone_things(const std::string& zone, const ov::json::Json& doors, const ov::json::Json& objects,
                      ov::test::Scenario& s, std::string& why) {
    auto number = [](const ov::json::Json& j, const char* key, float& v) {
        if (j.contains(key) && j[key].is_number()) v = j[key].get<float>();
    };
    auto whole = [](const ov::json::Json& j, const char* key, std::uint64_t max, auto& v) {
        if (j.contains(key) && j[key].is_number_unsigned() && j[key].get<std::uint64_t>() <= max)
            v = static_cast<std::remove_reference_t<decltype(v)>>(j[key].get<std::uint64_t>());
    };
    if (doors.is_array()) {
        for (const auto& j : doors) {
            if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
                why = "a door needs a \"name\"";
                return false;
            }
            ov::net::DoorInfo d;
            d.name = j["name"].get<std::string>();
            d.size = 100;
            number(j, "x", d.x);
            number(j, "y", d.y);
            number(j, "z", d.z);
            number(j, "heading", d.heading);
            whole(j, "id", 255, d.door_id);
            whole(j, "type", 255, d.open_type);
            whole(j, "size", 65535, d.size);
            whole(j, "incline", 0xffffffffu, d.incline);
            whole(j, "param", 0xffffffffu, d.param);
            whole(j, "starts_open", 255, d.starts_open);
            whole(j, "rest_open", 255, d.rest_open);
            s.doors[zone].push_back(std::move(d));
        }
    }
    if (objects.is_array()) {
        for (const auto& j : objects) {
            if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("id") ||
                !j["id"].is_number_unsigned()) {
                why = "a ground object needs an \"id\" and a \"name\"";
                return false;
            }
            ov::net::ObjectInfo o;
            o.name = j["name"].get<std::string>();
            whole(j, "id", 0xffffffffu, o.id);
            number(j, "x", o.x);
            number(j, "y", o.y);
            number(j, "z", o.z);
            number(j, "heading", o.heading);
            whole(j, "kind", 0xffffffffu, o.kind);
            s.objects[zone].push_back(std::move(o));
        }
    }
    return true;
}

// Reads the scenario file at `path` into `s`; false, with the reason in `why`, when the file
// cannot be served as it is.
bool load_scenario(const std::string& path, ov::test::Scenario& s, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "is a folder, not a scenario file";
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = errno ? fmt::format("cannot be read: {}", std::strerror(errno)) : "cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ov::json::parse(text.str());
    if (!parsed.ok() || !parsed->value.is_object()) {
        why = parsed.ok() ? "not a JSON object" : parsed.error();
        return false;
    }
    const ov::json::Json& j = parsed->value;
    s.document = text.str();  // the zone features read their own keys
    auto text_of = [&](const char* key, std::string& out) {
        if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
    };
    text_of("server_name", s.server_name);
    text_of("zone_short", s.zone_short);
    text_of("zone_long", s.zone_long);
    if (j.contains("characters")) {
        auto characters = ov::test::read_characters(j["characters"]);
        if (!characters) {
            why = characters.error();
            return false;
        }
        s.characters = std::move(*characters);
    }
    if (j.contains("account_id") && j["account_id"].is_number_unsigned() &&
        j["account_id"].get<std::uint64_t>() <= 0xffffffffu)
        s.account_id = static_cast<std::uint32_t>(j["account_id"].get<std::uint64_t>());
    if (j.contains("player_hp") && j["player_hp"].is_number_unsigned() &&
        j["player_hp"].get<std::uint64_t>() <= 0x7fffffff)
        s.player_hp = static_cast<std::uint32_t>(j["player_hp"].get<std::uint64_t>());
    if (j.contains("other_server") && j["other_server"].is_boolean()) s.other_server = j["other_server"].get<bool>();
    if (j.contains("empty_inventory") && j["empty_inventory"].is_boolean())
        s.empty_inventory = j["empty_inventory"].get<bool>();
    if (j.contains("approve_zone_change") && j["approve_zone_change"].is_boolean())
        s.approve_zone_change = j["approve_zone_change"].get<bool>();
    if (j.contains("spawns") && j["spawns"].is_array()) {
        for (const auto& spawn : j["spawns"]) {
            ov::test::ScriptedSpawn one;
            if (!load_spawn(spawn, one, why)) return false;
            s.spawns.push_back(std::move(one));
        }
    }
    if (j.contains("zones") && j["zones"].is_object()) {
        for (const auto& [id, name] : j["zones"].items()) {
            char* end = nullptr;
            const unsigned long zone = std::strtoul(id.c_str(), &end, 10);
            if (!end || *end != 0 || zone == 0 || zone > 65535 || !name.is_string()) {
                why = "\"zones\" maps ids 1..65535 to names";
                return false;
            }
            s.zones[static_cast<std::uint16_t>(zone)] = name.get<std::string>();
        }
    }
    if (j.contains("zone_long_names") && j["zone_long_names"].is_object()) {
        for (const auto& [zone, name] : j["zone_long_names"].items()) {
            if (!name.is_string()) {
                why = "\"zone_long_names\" maps short names to names";
                return false;
            }
            s.long_names[zone] = name.get<std::string>();
        }
    }
    for (const char* key : {"doors", "objects"}) {
        if (!j.contains(key) || !j[key].is_object()) continue;
        for (const auto& [zone, list] : j[key].items()) {
            const bool doors = std::string_view(key) == "doors";
            if (!load_zone_things(zone, doors ? list : ov::json::Json(), doors ? ov::json::Json() : list, s, why))
                return false;
        }
    }
    if (j.contains("looks") && j["looks"].is_object())
        for (const auto& [zone, look] : j["looks"].items())
            if (!load_look(zone, look, s, why)) return false;
    if (j.contains("time_of_day")) {
        const auto& t = j["time_of_day"];
        if (!t.is_array() || t.size() != 2 || !t[0].is_number_unsigned() || !t[1].is_number_unsigned() ||
            t[0].get<std::uint64_t>() > 23 || t[1].get<std::uint64_t>() > 59) {
            why = "\"time_of_day\" is [hour 0..23, minute 0..59]";
            return false;
        }
        s.time_of_day = std::pair{static_cast<std::uint8_t>(t[0].get<std::uint64_t>()),
                                  static_cast<std::uint8_t>(t[1].get<std::uint64_t>())};
    }
    auto whole = [](const ov::json::Json& o, const char* key, std::uint64_t max) -> std::optional<std::uint32_t> {
        if (!o.is_object() || !o.contains(key) || !o[key].is_number_unsigned() || o[key].get<std::uint64_t>() > max)
            return std::nullopt;
        return static_cast<std::uint32_t>(o[key].get<std::uint64_t>());
    };
    if (j.contains("weather")) {
        const auto kind = whole(j["weather"], "kind", 0xffffffffu);
        const auto intensity = whole(j["weather"], "intensity", 0xffffffffu).value_or(0);
        if (!kind || (*kind != 0 && *kind != 2 && *kind != 49)) {
            why = "\"weather\" needs a \"kind\" 0, 2 or 49";
            return false;
        }
        s.weather = ov::net::Weather{*kind, intensity};
    }
    if (j.contains("food_and_water")) {
        const auto& f = j["food_and_water"];
        const auto level = [&](std::size_t i) {
            return f[i].is_number_unsigned() && f[i].template get<std::uint64_t>() <= 0xffffffffu;
        };
        if (!f.is_array() || f.size() != 2 || !level(0) || !level(1)) {
            why = "\"food_and_water\" is [food, water]";
            return false;
        }
        s.food_and_water = std::array<std::uint32_t, 2>{f[0].get<std::uint32_t>(), f[1].get<std::uint32_t>()};
    }
    for (auto [key, port] : {std::pair{"login_port", &s.login_port}, std::pair{"world_port", &s.world_port},
                             std::pair{"zone_port", &s.zone_port}}) {
        if (!j.contains(key)) continue;
        const auto& v = j[key];
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 65535) {
            why = fmt::format("\"{}\" is {}, not a port (a whole number 0..65535)", key, ov::test::shown_value(v));
            return false;
        }
        *port = static_cast<std::uint16_t>(v.get<std::uint64_t>());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ov::test::Scenario scenario;
    scenario.login_port = 5998;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::uint16_t* port = arg == "--login-port"   ? &scenario.login_port
                              : arg == "--world-port" ? &scenario.world_port
                              : arg == "--zone-port"  ? &scenario.zone_port
                                                      : nullptr;
        if (!port && arg != "--scenario") {
            std::cerr << "scripted_servers: unknown option " << arg << " (--help lists the options)\n";
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "scripted_servers: " << arg << " needs a value\n";
            return 2;
        }
        const char* value = argv[++i];
        if (!port) {
            std::string why;
            if (!load_scenario(value, scenario, why)) {
                std::cerr << "scripted_servers: " << value << ": " << why << "\n";
                return 2;
            }
            continue;
        }
        auto parsed = port_arg(value);
        if (!parsed) {
            std::cerr << "scripted_servers: bad argument " << arg << " " << value << " (a port is 0..65535)\n";
            return 2;
        }
        *port = *parsed;
    }

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    try {
        ov::test::ScriptedServers servers(scenario);
        std::cout << "login " << servers.login_address() << "  world " << servers.world_address() << "  zone "
                  << servers.zone_address() << std::endl;
        std::size_t shown = 0, faults = 0;
        std::uint64_t dropped = 0;
        auto walked = std::chrono::steady_clock::now();
        while (!g_stop) {
            servers.pump(std::chrono::milliseconds(100));
            const auto now = std::chrono::steady_clock::now();
            if (now - walked >= std::chrono::milliseconds(100)) {
                servers.walk(std::chrono::duration<float>(now - walked).count());
                walked = now;
            }
            for (; shown < servers.requests().size(); ++shown) {
                const auto& r = servers.requests()[shown];
                static const char* roles[] = {"login", "world", "zone"};
                std::printf("%-5s <- 0x%04x (%zu B)", roles[static_cast<int>(r.role)], r.packet.opcode,
                            r.packet.payload.size());
                // The short requests of the zone (moves, clicks, targets) byte by byte: a move is
                // 36 bytes.
                if (r.role == ov::test::Role::Zone && r.packet.payload.size() <= 36)
                    for (const std::uint8_t b : r.packet.payload) std::printf(" %02x", b);
                std::printf("\n");
            }
            std::fflush(stdout);
            for (; faults < servers.faults().size(); ++faults)
                std::cerr << "scripted_servers: WRONG BYTES FROM THE CLIENT: " << servers.faults()[faults] << std::endl;
            if (servers.dropped() > dropped) {
                dropped = servers.dropped();
                std::cerr << "scripted_servers: " << dropped
                          << " datagrams from the client lost so far: a receive buffer was full" << std::endl;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "scripted_servers: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
