// The front door: the application phase and everything the login, world-selection and
// character-selection screens work on (login fields, the server list and the chosen row, the one
// connection, a failure found on this side, the status line).
//
// Screens read it and return what was clicked; the frame applies their results through the
// operations here. Server events reach it through the handlers of front_door_events.hpp (the
// event table in app/event_table.cpp calls them). It knows nothing of the interface or the GPU.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/creation.hpp"
#include "net/character_list.hpp"
#include "net/connect_state.hpp"
#include "net/login_server.hpp"

namespace ov::connect {
class Connection;
}

namespace ov::front_door {

/// The application phase; the screens of each are the front door's, in world the HUD's.
enum class Phase : std::uint8_t { Login = 0, ServerSelect = 1, CharacterSelect = 2, InWorld = 3 };

struct FrontDoor {
    FrontDoor();
    ~FrontDoor();
    FrontDoor(FrontDoor&&) noexcept;
    FrontDoor& operator=(FrontDoor&&) noexcept;

    Phase phase = Phase::Login;
    bool creation_open = false;  ///< the character creation screen is shown (character select)

    /// What a new login takes from start-up besides the fields below (the credential key, the
    /// session's socket options).
    connect::Config connection_defaults;
    std::string login_endpoint;             ///< host:port of the login server (LOGIN_ADDR, ovhost.txt or built in)
    std::string world_addr;                 ///< world server override (WORLD_ADDR); empty when unset
    std::optional<std::string> zone_host;   ///< zone server host override (ZONE_HOST); absent when blank
    std::string server_match = "quorvane";  ///< part of the server name the automatic login picks
    /// The character to enter (OV_CHAR, then the roster's selection); while creation is open,
    /// the name being typed for the new character.
    std::string character;
    bool auto_enter = false;                          ///< the login started automatically and enters without asking
    std::string account;                              ///< the account name of the login screen
    std::string password;                             ///< only counted on screen, never drawn or logged
    std::uint8_t login_focus = 0;                     ///< 0 account field, 1 password field (any other: neither)
    std::string status_line;                          ///< the newest connection status text
    std::vector<login::LoginServer> servers;          ///< the last server list
    std::size_t selected_server = 0;                  ///< may lie beyond the list
    std::vector<std::string> character_names;         ///< the account's characters, in list order
    std::vector<character_select::Character> roster;  ///< the character-select rows
    std::size_t selected_character = 0;               ///< the highlighted roster row; may lie beyond it
    std::optional<character_select::DeletePrompt> delete_prompt;  ///< an open delete confirmation

    // The 3D preview of character select: what it shows and how it is dressed and turned.
    std::optional<character_select::Character> previewed;  ///< the roster entry the preview shows
    std::array<std::uint32_t, 9> preview_materials{};      ///< seven worn materials, then both hands
    std::array<std::uint32_t, 9> preview_tints{};
    float preview_angle = 0.0f;   ///< radians
    bool preview_rotate = false;  ///< the preview turns by itself

    // The creation form of character select.
    std::uint32_t expansion_mask = 0;                         ///< expansions the world server allows for creation
    std::size_t creation_race_index = 0;                      ///< row of the creation race list
    std::size_t creation_class_index = 0;                     ///< row of the creation class list
    std::uint8_t creation_gender = 0;                         ///< 0 or 1
    std::uint8_t creation_face = 0;                           ///< 0..7
    creation::Draft draft = creation::Draft::make_default();  ///< deity, city and spent points
    /// The (race id, gender, face) whose model was last loaded for creation; none loads again.
    std::optional<std::array<std::uint32_t, 3>> creation_preview_key;

    std::unique_ptr<connect::Connection> connection;  ///< at most one
    /// A failure found on this side (a zone whose files cannot be used), shown in place of the
    /// connection's progress until the next login or back to the login screen.
    std::optional<connect::Progress> failure_progress;

    bool connection_present() const { return connection != nullptr; }
    /// The frame is not loading: no connection, or one at rest (idle, choosing a server or a
    /// character, in world or failed) with no return to the bind point pending.
    bool connection_settled() const;
    bool in_world() const { return phase == Phase::InWorld; }
    /// The connection is in world with no return to the bind point pending (the per-frame step's
    /// "in world").
    bool connected_in_world() const;

    /// Whether the connecting overlay replaces the phase's screens: a stored failure, or a
    /// connection that is on its way somewhere, has failed, or waits for a zone change.
    bool connecting_overlay_shown() const;
    /// The progress the connecting overlay shows: the stored failure, else the connection's.
    std::optional<connect::Progress> overlay_progress() const;

    /// Sends the logout when connected (the connection sends it only in world); whether it went.
    bool logout();
    /// The server list's Back: only from the server list and only when the connection agrees to
    /// leave it; then the login screen with no connection, servers, characters, creation, delete
    /// prompt or status. Whether it left.
    bool back_to_login();
    /// The connecting overlay's Back to login: drops the connection and any stored failure.
    void abandon_to_login();
    /// A row of the server list was chosen: recorded, and sent when connected.
    void choose_server(std::size_t row);
    /// The login screen and the creation screen take typing.
    bool text_entry_active() const;
    /// The races the creation screen offers: 12, or 13 with the first expansion.
    std::size_t creation_races() const { return (expansion_mask & 1u) ? 13 : 12; }
    /// The connection configuration of a new login, from the fields here.
    connect::Config connection_config() const;
    /// The character lists, the preview and the delete prompt forgotten, creation closed.
    void forget_characters();
    /// A confirmed camp to the character or server list: the login phase with no character
    /// lists, preview, creation or delete prompt, and no automatic entry.
    void after_camp();
};

}  // namespace ov::front_door
