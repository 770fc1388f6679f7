// Dispatch rows of the front door: the login server's handshake and server list, the world
// server's character list, creation answers and zone hand-off, the zone server's entry steps and
// the camp confirmation. Each is handled only in the phase that waits for it.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "common/ascii.hpp"
#include "common/log.hpp"
#include "net/character_list.hpp"
#include "net/dispatch.hpp"
#include "net/dispatch_internal.hpp"
#include "net/login.hpp"

namespace ov::connect::dispatch {
namespace {

using K = Phase::Kind;

// Asks the world server to enter the named character, with both boolean flags of the request
// false.
void send_enter_world(Connection& c, const std::string& name) {
    c.send(op::kEnterWorld, login::build_enter_world(name, false, false));
}

// Runs after the login server's chat-ready message. It sends the login request built from the
// configured account, password and cipher key, moves the phase on to wait for acceptance, and
// makes no event.
std::optional<Event> login_ready(Message& m) {
    const Config& config = m.c.config;
    m.c.send(login::kOpLoginRequest, login::build_login_payload(config.account, config.password, config.cipher_key));
    m.c.phase = Phase::LoginWaitAccepted;
    return std::nullopt;
}

std::optional<Event> login_accepted(Message& m) {
    // The reply is read with the same configured cipher key that built the request.
    auto accepted = login::parse_login_accepted(m.p, m.c.config.cipher_key);
    // A reply the parser refuses ends the connection through fail, with the parser's reason after
    // the "login accepted:" prefix.
    if (!accepted) {
        m.c.fail(fmt::format("login accepted: {}", accepted.error()));
        return std::nullopt;
    }
    m.c.account_id = accepted->account_id;
    m.c.login_key = accepted->session_key;
    // Before the server list is awaited, the acceptance is answered on opcode 0x0004 with four
    // zero bytes.
    m.c.send(0x0004, Bytes(4, 0));
    m.c.phase = Phase::LoginWaitServerList;
    m.c.status(fmt::format("login: accepted (account {})", m.c.account_id));
    return std::nullopt;
}

std::optional<Event> server_list(Message& m) {
    Connection& c = m.c;
    auto parsed = login::parse_server_list(m.p);
    if (!parsed) {
        c.fail(fmt::format("server list: {}", parsed.error()));
        return std::nullopt;
    }
    std::vector<login::LoginServer> servers = std::move(*parsed);
    // The id-to-address map is rebuilt from scratch, so a repeated list leaves no stale entries;
    // for a duplicate id the last address wins.
    c.server_addrs.clear();
    for (const auto& s : servers) c.server_addrs[s.id] = s.address;
    // The list is published as an event whether the pick is automatic or left to the user.
    m.push(Event::ServerList{servers});
    if (!c.config.auto_enter) {
        c.phase = Phase::LoginWaitServerPick;
        c.status(fmt::format("login: {} server(s) — choose one", servers.size()));
        return std::nullopt;
    }
    // The automatic pick is the first server whose name contains server_match, ignoring case. An
    // empty match picks the first server, and no match (or an empty list) fails the connection.
    const std::string filter = ascii::to_lower(c.config.server_match);
    auto it = std::find_if(servers.begin(), servers.end(), [&](const login::LoginServer& s) {
        return ascii::to_lower(s.name).find(filter) != std::string::npos;
    });
    if (it == servers.end()) {
        c.fail(fmt::format("server '{}' not in list", c.config.server_match));
        return std::nullopt;
    }
    c.server_id = it->id;
    // The address is kept for play_accepted, which uses it unless the configuration names a world
    // address.
    c.world_addr = endpoint_with_port(it->address);
    c.send(login::kOpPlayRequest, login::build_play_request(5, it->id));
    c.phase = Phase::LoginWaitPlay;
    c.status(fmt::format("login: selected '{}'", it->name));
    return std::nullopt;
}

std::optional<Event> play_accepted(Message& m) {
    Connection& c = m.c;
    // A non-blank configured world address overrides the one recorded from the server list; if
    // neither gives one, the connection fails.
    const std::string address = ascii::blank(c.config.world_addr) ? c.world_addr : c.config.world_addr;
    if (address.empty()) {
        c.fail("login server did not provide a world-server address");
        return std::nullopt;
    }
    c.status(fmt::format("login: world server {}", address));
    // Hands the connection over to the world server address in phase WorldConnecting; this decoder
    // yields no event.
    c.switch_to(address, Phase::WorldConnecting);
    return std::nullopt;
}

std::optional<Event> character_list(Message& m) {
    Connection& c = m.c;
    auto decoded = character_select::parse(m.p);
    // A malformed list is both logged as refused and fatal, so the user reconnects rather than
    // selecting from a list the client could not read.
    if (!decoded) {
        refused("character list", decoded.error());
        c.fail("[E-W3] Malformed Vantrel character list. Reconnect before selecting a character.");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& ch : *decoded) names.push_back(ch.name);
    // The pending create and delete are taken and cleared here because this list is what confirms
    // or denies either one; create_sent_at is reset with them.
    std::optional<PendingCreate> created = std::exchange(c.pending_create, std::nullopt);
    c.create_sent_at.reset();
    c.roster = names;
    std::optional<PendingDelete> deleted = std::exchange(c.pending_delete, std::nullopt);
    // One message yields two events, the names and the full roster, both pushed; the decoder
    // itself returns none.
    m.push(Event::CharacterNames{names});
    m.push(Event::CharacterRoster{std::move(*decoded)});

    // Entry is automatic only for a plain, non-empty list, not one that follows a create or
    // delete. The configured character is used when it is listed with the exact spelling, else the
    // first name, and the choice is written back into config.
    if (!created && !deleted && c.config.auto_enter && !names.empty()) {
        const std::string& wanted = c.config.character;
        const bool listed = !wanted.empty() && std::find(names.begin(), names.end(), wanted) != names.end();
        c.config.character = listed ? wanted : names.front();
        send_enter_world(c, c.config.character);
        c.phase = Phase::WorldWaitZoneInfo;
        c.status(fmt::format("world: entering as '{}'", c.config.character));
        return std::nullopt;
    }
    // Otherwise the user selects. A create counts as confirmed when its name is listed ignoring
    // case, and a delete when its name is absent under exact comparison.
    c.phase = Phase::WorldCharSelect;
    c.status(fmt::format("world: {} character(s) — select one", names.size()));
    if (created) {
        const bool listed = std::any_of(names.begin(), names.end(),
                                        [&](const std::string& s) { return ascii::iequals(s, created->name); });
        c.status(listed ? fmt::format("Server confirmed creation of '{}'.", created->name)
                        : fmt::format("Server does not list '{}'; creation was not confirmed.", created->name));
    }
    if (deleted) {
        const bool listed = std::find(names.begin(), names.end(), deleted->name) != names.end();
        c.status(listed ? fmt::format("Server still lists '{}'; deletion was not confirmed.", deleted->name)
                        : fmt::format("Server confirmed deletion of '{}'.", deleted->name));
    }
    return std::nullopt;
}

std::optional<Event> name_check(Message& m) {
    Connection& c = m.c;
    // Only a one-byte payload of 0 or 1 counts: 1 means the name passed and 0 a refusal.
    if (m.size() != 1 || m.p[0] > 1) return std::nullopt;
    if (m.p[0] == 1) {
        // A pass is acted on only while a create waits with its request unsent. The request is
        // moved out and reset, so a second pass sends nothing.
        if (!c.pending_create || !c.pending_create->request) return std::nullopt;
        Bytes request = std::move(*c.pending_create->request);
        c.pending_create->request.reset();
        c.send(0x10b2, request);
        c.status(fmt::format("world: creating '{}'…", c.pending_create->name));
        // The send time is cleared again by a refusal here or by the next character list.
        c.create_sent_at = c.now();
        return std::nullopt;
    }
    c.create_sent_at.reset();
    std::optional<PendingCreate> refused = std::exchange(c.pending_create, std::nullopt);
    if (!refused) return std::nullopt;
    // The request's presence tells which step failed: a request still unsent means the name itself
    // was refused, and one already sent means the server refused the rest of the creation.
    const char* reason =
        refused->request ? "name unavailable or invalid" : "server rejected race, class, deity, city or starting stats";
    c.status(fmt::format("Cannot create '{}': {}. Try again.", refused->name, reason));
    return std::nullopt;
}

std::optional<Event> expansion_mask(Message& m) {
    // Only the two low bits of a 4-byte value are kept, so 0x07 gives 3; any other payload size
    // gives 0.
    const std::uint32_t mask = m.size() == 4 ? (m.at.u32(0) & 3u) : 0u;
    m.c.expansions = mask;
    m.push(Event::ExpansionMask{mask});
    log::get("ov_client::connect").info("character creation: supported expansion mask {}", mask);
    return std::nullopt;
}

std::optional<Event> zoning_resume(Message& m) {
    Connection& c = m.c;
    // The name is read from at most the first 64 bytes. It must match the current character
    // ignoring case, or zoning fails.
    std::string name = net::read_cstr(m.p, 0, std::min<std::size_t>(m.size(), 64));
    if (name.empty() || !ascii::iequals(name, c.config.character)) {
        c.fail("[E-W2Z] World did not confirm the current character for zoning");
        return std::nullopt;
    }
    // The server's spelling replaces the configured one before the character enters again.
    c.config.character = name;
    send_enter_world(c, name);
    c.phase = Phase::WorldWaitZoneInfo;
    c.status(fmt::format("world: resuming '{}' in the next zone", name));
    return std::nullopt;
}

std::optional<Event> zone_server(Message& m) {
    Connection& c = m.c;
    ZoneServerInfo info = parse_zone_server_info(m.p);
    // A configured zone host replaces the server's host but keeps the server's port; a payload
    // shorter than 130 bytes gives port 0.
    if (c.config.zone_host) info.host = *c.config.zone_host;
    m.push(Event::ZoneServer{info.host, info.port});
    c.status(fmt::format("world: zone server {}:{}", info.host, info.port));
    c.switch_to(fmt::format("{}:{}", info.host, info.port), Phase::ZoneConnecting);
    return std::nullopt;
}

std::optional<Event> player_profile(Message& m) {
    // The whole profile is copied into the event, then the zone is requested with an empty 0x7ac5
    // message.
    m.push(Event::PlayerProfile{Bytes(m.p.begin(), m.p.end())});
    m.c.send(0x7ac5, {});
    m.c.phase = Phase::ZoneAwaitNewZone;
    m.c.status("zone: got profile, requesting zone");
    return std::nullopt;
}

std::optional<Event> new_zone(Message& m) {
    ZoneNames names = parse_zone_names(m.p);
    // A NewZone event is pushed only when at least one name survived parsing. The environment
    // block is parsed on its own, and its short name is held to the same safe-name rule.
    if (!names.short_name.empty() || !names.long_name.empty())
        m.push(Event::NewZone{std::move(names.short_name), std::move(names.long_name)});
    if (auto env = parse_zone_environment(m.p)) {
        if (env->short_name && !is_safe_zone_short_name(*env->short_name)) {
            log::get("ov_client::connect").warn("new zone: ignoring unusable zone short name in the environment block");
            env->short_name.reset();
        }
        m.push(std::move(*env));
    }
    // Answers with an empty 0x0322 message and waits for the zone-in to complete.
    m.c.send(0x0322, {});
    m.c.phase = Phase::ZoneAwaitExpZonein;
    return std::nullopt;
}

std::optional<Event> entered_world(Message& m) {
    Connection& c = m.c;
    // Entering the world clears state left from the previous zone: the change approval, the zoning
    // flag, the bind request time and the pending target.
    c.send(0x5e20, {});
    c.phase = Phase::InWorld;
    c.zone_change_approved = false;
    c.zoning = false;
    c.bind_requested_at.reset();
    c.pending_target.reset();
    m.push(Event::EnteredWorld{});
    c.status("IN WORLD");
    return std::nullopt;
}

// Once the phase is ZoneLoggedOut, on_packet reads nothing more. This event is returned rather
// than pushed.
std::optional<Event> logout_confirmed(Message& m) {
    m.c.phase = Phase::ZoneLoggedOut;
    return Event::LogoutConfirmed{};
}

// Sorted by opcode.
constexpr std::array kFrontDoorRows{
    Row{0x0016, "login chat ready", Phases::only(K::LoginWaitChat), &login_ready},
    Row{0x0017, "login accepted", Phases::only(K::LoginWaitAccepted), &login_accepted},
    Row{0x0018, "server list", Phases::only(K::LoginWaitServerList), &server_list},
    Row{0x0021, "play accepted", Phases::only(K::LoginWaitPlay), &play_accepted},
    Row{0x04ec, "expansion mask", kAnyPhase, &expansion_mask},
    Row{0x0587, "zone entry complete", Phases::only(K::ZoneAwaitExpZonein), &entered_world},
    Row{0x0920, "new zone", Phases::only(K::ZoneAwaitNewZone), &new_zone},
    Row{op::kLogoutConfirmed, "logout confirmed", Phases::only(K::ZoneLogoutPending), &logout_confirmed},
    Row{op::kNameCheck, "name check", Phases::only(K::WorldCharSelect), &name_check},
    Row{0x4513, "character list", Phases::only(K::WorldWaitCharInfo, K::WorldCharSelect), &character_list},
    Row{0x61b6, "zone server", Phases::only(K::WorldWaitZoneInfo), &zone_server},
    Row{0x75df, "player profile", Phases::only(K::ZoneAwaitProfile), &player_profile},
    Row{op::kEnterWorld, "zoning resume", Phases::only(K::WorldWaitResume), &zoning_resume},
};

}  // namespace

// The rows must stay sorted by opcode, because find_row searches them with lower_bound. No row
// sets understood_from, so a payload of any size reaches its decoder.
std::span<const Row> front_door_rows() { return kFrontDoorRows; }

}  // namespace ov::connect::dispatch
