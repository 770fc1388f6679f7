/*
 * Implements the front door's queries and operations, plus the handlers that server events call.
 * The queries derive loading and overlay state from the single owned connection's phase and from
 * any pending return to the bind point. The operations move the phase back to Login and clear
 * whichever lists no longer apply. The handlers copy server data in and keep the selected rows and
 * the character name consistent with it.
 */
#include "game/front_door.hpp"

#include <algorithm>

#include "common/log.hpp"
#include "game/front_door_events.hpp"
#include "net/connect.hpp"

namespace ov::front_door {

// These members are defaulted here, where connect::Connection is a complete type, because the
// header only forward-declares it for the unique_ptr.
FrontDoor::FrontDoor() = default;
FrontDoor::~FrontDoor() = default;
FrontDoor::FrontDoor(FrontDoor&&) noexcept = default;
FrontDoor& FrontDoor::operator=(FrontDoor&&) noexcept = default;

bool FrontDoor::connection_settled() const {
    if (!connection) return true;
    // A pending bind request is a zone change in flight, so the connection is unsettled even when
    // InWorld.
    if (connection->bind_requested_at) return false;
    using K = connect::Phase::Kind;
    switch (connection->phase.kind) {
        case K::Idle:
        case K::LoginWaitServerPick:
        case K::WorldCharSelect:
        case K::InWorld:
        case K::Failed:
            return true;
        default:
            return false;
    }
}

bool FrontDoor::connected_in_world() const {
    return connection && connection->phase == connect::Phase::InWorld && !connection->bind_requested_at;
}

// Failed counts as settled above, but it falls to the default case here and still shows the
// overlay.
bool FrontDoor::connecting_overlay_shown() const {
    if (failure_progress) return true;
    if (!connection) return false;
    using K = connect::Phase::Kind;
    switch (connection->phase.kind) {
        case K::Idle:
        case K::LoginWaitServerPick:
        case K::WorldCharSelect:
            return false;
        case K::InWorld:
            // A zone change asked for and not yet answered.
            return connection->bind_requested_at.has_value();
        default:
            return true;
    }
}

std::optional<connect::Progress> FrontDoor::overlay_progress() const {
    if (failure_progress) return failure_progress;
    if (connection) return connection->progress();
    return std::nullopt;
}

// Returns false when there is no connection.
bool FrontDoor::logout() { return connection && connection->logout(); }

connect::Config FrontDoor::connection_config() const {
    // Start-up defaults come first; the login fields then override their counterparts.
    connect::Config c = connection_defaults;
    c.login_endpoint = login_endpoint;
    c.world_addr = world_addr;
    c.account = account;
    c.password = password;
    c.server_match = server_match;
    c.character = character;
    c.zone_host = zone_host;
    c.auto_enter = auto_enter;
    return c;
}

void FrontDoor::forget_characters() {
    character_names.clear();
    roster.clear();
    previewed.reset();
    delete_prompt.reset();
    creation_open = false;
}

bool FrontDoor::back_to_login() {
    if (phase != Phase::ServerSelect || !connection) return false;
    // The connection must agree before it is dropped. On refusal, nothing here changes.
    if (!connection->leave_frontend_selection()) return false;
    connection.reset();
    phase = Phase::Login;
    servers.clear();
    forget_characters();
    status_line.clear();
    return true;
}

// Unlike back_to_login, this keeps the server list and the character lists.
void FrontDoor::abandon_to_login() {
    failure_progress.reset();
    connection.reset();
    phase = Phase::Login;
    status_line.clear();
}

void FrontDoor::choose_server(std::size_t row) {
    // An out-of-range row is ignored and leaves selected_server as it was.
    if (row >= servers.size()) return;
    selected_server = row;
    if (connection) connection->select_server(servers[row].id);
}

bool FrontDoor::text_entry_active() const {
    return phase == Phase::Login || (phase == Phase::CharacterSelect && creation_open);
}

void FrontDoor::after_camp() {
    auto_enter = false;
    phase = Phase::Login;
    forget_characters();
}

void on_status(FrontDoor& door, const connect::Event::Status& e) {
    log::get("ov_client").info("net: {}", log::escaped(e.text));
    // Texts prefixed "net: " are logged only and do not replace the status line.
    if (e.text.starts_with("net: ")) return;
    door.status_line = e.text;
}

void on_server_list(FrontDoor& door, const connect::Event::ServerList& e) {
    log::get("ov_client").info("server list: {} server(s)", e.servers.size());
    door.servers = e.servers;
    // The first row is selected even when the list is empty; selected_server may lie beyond the
    // list.
    door.selected_server = 0;
}

}  // namespace ov::front_door

namespace ov::front_door {

void on_character_names(FrontDoor& door, const connect::Event::CharacterNames& e) {
    door.delete_prompt.reset();
    std::string listed;
    for (const std::string& n : e.names) listed += (listed.empty() ? "" : ", ") + log::quoted(n);
    log::get("ov_client").info("account has {} character(s): [{}]", e.names.size(), listed);
    door.character_names = e.names;
    const auto it = std::find(e.names.begin(), e.names.end(), door.character);
    // Example: names ["Ana", "Bo"] with character "Bo" select row 1; an unlisted character selects
    // row 0.
    door.selected_character = it == e.names.end() ? 0 : static_cast<std::size_t>(it - e.names.begin());
    if (it != e.names.end()) {
        door.creation_open = false;
    } else if (!door.creation_open) {
        // When the character is not listed, character becomes the first name, or empty when there
        // are none. While creation is open, the typed name is kept instead.
        door.character = e.names.empty() ? std::string() : e.names.front();
    }
}

bool on_character_roster(FrontDoor& door, const connect::Event::CharacterRoster& e) {
    auto& out = log::get("ov_client");
    if (out.should_log(spdlog::level::debug))
        out.debug("character roster: {}", character_select::to_json(e.characters));
    door.roster = e.characters;
    // The preview is cleared so it cannot keep showing an entry from the old roster. The result
    // tells whether creation is closed.
    door.previewed.reset();
    return !door.creation_open;
}

void on_expansion_mask(FrontDoor& door, const connect::Event::ExpansionMask& e) {
    door.expansion_mask = e.mask;
    // Losing the first expansion bit drops the list from 13 races to 12, so index 12 resets to 0.
    if (door.creation_race_index >= door.creation_races()) door.creation_race_index = 0;
}

void on_entered_world(FrontDoor& door, const connect::Event::EnteredWorld&) {
    door.phase = Phase::InWorld;
    door.status_line = "in world (" + door.character + ")";
}

}  // namespace ov::front_door
