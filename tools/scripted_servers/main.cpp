// Runs the scripted login, world and zone servers on 127.0.0.1 until interrupted.
//
//   scripted_servers [--scenario FILE] [--login-port N] [--world-port N] [--zone-port N]
//
// The scenario file is JSON; every key is optional:
//   {"server_name": "Quorvane Test", "characters": ["Bob", "Carla"], "account_id": 424242,
//    "zone_short": "meadow", "zone_long": "The Quiet Meadow", "approve_zone_change": true,
//    "login_port": 5998, "world_port": 9000, "zone_port": 7000}
// Point the client at it with LOGIN_ADDR=127.0.0.1:<login port>.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "support/scripted_servers.hpp"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

std::optional<std::uint16_t> port_arg(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != 0 || v < 0 || v > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

bool load_scenario(const std::string& path, ov::test::Scenario& s) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "scripted_servers: cannot read " << path << "\n";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ov::json::parse(text.str());
    if (!parsed.ok() || !parsed->value.is_object()) {
        std::cerr << "scripted_servers: " << path << ": " << (parsed.ok() ? "not a JSON object" : parsed.error())
                  << "\n";
        return false;
    }
    const ov::json::Json& j = parsed->value;
    auto text_of = [&](const char* key, std::string& out) {
        if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
    };
    auto port_of = [&](const char* key, std::uint16_t& out) {
        if (j.contains(key) && j[key].is_number_unsigned() && j[key].get<std::uint64_t>() <= 65535)
            out = static_cast<std::uint16_t>(j[key].get<std::uint64_t>());
    };
    text_of("server_name", s.server_name);
    text_of("zone_short", s.zone_short);
    text_of("zone_long", s.zone_long);
    if (j.contains("characters") && j["characters"].is_array()) {
        s.characters.clear();
        for (const auto& c : j["characters"])
            if (c.is_string() && s.characters.size() < 8) s.characters.push_back(c.get<std::string>());
    }
    if (j.contains("account_id") && j["account_id"].is_number_unsigned() &&
        j["account_id"].get<std::uint64_t>() <= 0xffffffffu)
        s.account_id = static_cast<std::uint32_t>(j["account_id"].get<std::uint64_t>());
    if (j.contains("approve_zone_change") && j["approve_zone_change"].is_boolean())
        s.approve_zone_change = j["approve_zone_change"].get<bool>();
    port_of("login_port", s.login_port);
    port_of("world_port", s.world_port);
    port_of("zone_port", s.zone_port);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ov::test::Scenario scenario;
    scenario.login_port = 5998;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "scripted_servers: " << arg << " needs a value\n";
            return 2;
        }
        const char* value = argv[++i];
        if (arg == "--scenario") {
            if (!load_scenario(value, scenario)) return 2;
            continue;
        }
        std::uint16_t* port = arg == "--login-port"   ? &scenario.login_port
                              : arg == "--world-port" ? &scenario.world_port
                              : arg == "--zone-port"  ? &scenario.zone_port
                                                      : nullptr;
        auto parsed = port_arg(value);
        if (!port || !parsed) {
            std::cerr << "scripted_servers: bad argument " << arg << " " << value << "\n";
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
        std::size_t shown = 0;
        while (!g_stop) {
            servers.pump(std::chrono::milliseconds(100));
            for (; shown < servers.requests().size(); ++shown) {
                const auto& r = servers.requests()[shown];
                static const char* roles[] = {"login", "world", "zone"};
                std::printf("%-5s <- 0x%04x (%zu B)\n", roles[static_cast<int>(r.role)], r.packet.opcode,
                            r.packet.payload.size());
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "scripted_servers: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
