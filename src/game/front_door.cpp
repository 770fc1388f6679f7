#include "game/front_door.hpp"

#include "common/log.hpp"
#include "game/front_door_events.hpp"
#include "net/connect.hpp"

namespace ov::front_door {

FrontDoor::FrontDoor() = default;
FrontDoor::~FrontDoor() = default;
FrontDoor::FrontDoor(FrontDoor&&) noexcept = default;
FrontDoor& FrontDoor::operator=(FrontDoor&&) noexcept = default;

bool FrontDoor::connection_settled() const {
    if (!connection) return true;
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

bool FrontDoor::logout() { return connection && connection->logout(); }

void FrontDoor::begin_login() { failure_progress.reset(); }

connect::Config FrontDoor::connection_config() const {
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
    if (!connection->leave_frontend_selection()) return false;
    connection.reset();
    phase = Phase::Login;
    servers.clear();
    forget_characters();
    status_line.clear();
    return true;
}

void FrontDoor::abandon_to_login() {
    // The zone's name, ambience and music are let go here too once they exist.
    failure_progress.reset();
    connection.reset();
    phase = Phase::Login;
    status_line.clear();
}

void FrontDoor::choose_server(std::size_t row) {
    if (row >= servers.size()) return;
    selected_server = row;
    if (connection) connection->select_server(servers[row].id);
}

bool FrontDoor::text_entry_active() const {
    return phase == Phase::Login || (phase == Phase::CharacterSelect && creation_open);
}

void on_status(FrontDoor& door, const connect::Event::Status& e) {
    log::get("ov_client").info("net: {}", e.text);
    if (e.text.starts_with("net: ")) return;
    door.status_line = e.text;
}

void on_server_list(FrontDoor& door, const connect::Event::ServerList& e) {
    log::get("ov_client").info("server list: {} server(s)", e.servers.size());
    door.servers = e.servers;
    door.selected_server = 0;
}

}  // namespace ov::front_door
