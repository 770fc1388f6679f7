// Wire formats exchanged with the login server, the first message sent to a world server,
// and the login host file. Only builds and reads payloads: the connection decides when each
// goes out and turns the results into phases. Payload integers are little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "common/result.hpp"
#include "net/crypto.hpp"
#include "net/login_server.hpp"

namespace ov::login {

inline constexpr std::uint16_t kOpLoginRequest = 0x0002;  // to login, after its greeting 0x0016
inline constexpr std::uint16_t kOpLoginAccepted = 0x0017;
inline constexpr std::uint16_t kOpServerList = 0x0018;
inline constexpr std::uint16_t kOpPlayRequest = 0x000d;
inline constexpr std::uint16_t kOpEnterWorld = 0x7cba;  // to world
inline constexpr std::uint16_t kOpWorldLogin = 0x4dd0;  // to world

/// Port of the built-in login endpoint and of the login servers generally.
inline constexpr std::uint16_t kLoginPort = 5998;

/// The login server's accept reply.
struct LoginAccepted {
    std::uint32_t account_id = 0;
    std::string session_key;  ///< at most 11 bytes
};

/// Login request (0x0002):
///   [0] u32 3  [4] u8 0  [5] u8 2  [6] u32 0  [10] enciphered "user\0password\0", zero-padded to 8s
Bytes build_login_payload(std::string_view user, std::string_view password, const crypto::Key& key);

/// Play request (0x000d), 14 bytes: [0] u32 request number  [4] u8 0  [5] u8 2  [6] u32 0  [10] u32 server id
Bytes build_play_request(std::uint32_t request_number, std::uint32_t server_id);

/// Enter world (0x7cba), 72 bytes: [0] name, at most 63 bytes, zero-filled to 64  [64] u32 flag a  [68] u32 flag b
Bytes build_enter_world(std::string_view character, bool flag_a, bool flag_b);

/// World login (0x4dd0), 464 bytes, zero except: [0] "<account id>\0<session key>" cut to 63
/// bytes in a 64-byte field  [188] u8 1 when sent for a zone change
Bytes build_send_login_info_with_zoning(std::uint32_t account_id, std::string_view session_key, bool zoning);

/// Login reply (0x0017): bytes 0..9 unread, then whole 8-byte blocks enciphered (a trailing
/// partial block is ignored). Deciphered: [0] success byte  [5] text ending at i  [i+3] u32
/// account id  [i+7] session key up to a zero, at most 11 bytes.
/// Errors: "LoginAccepted truncated", "server rejected login", "LoginAccepted truncated before lsid".
Result<LoginAccepted> parse_login_accepted(ByteSpan payload, const crypto::Key& key);

/// Server list (0x0018): bytes 0..14 unread; from 15 a text ending at i; [i+1] u32 count; from
/// [i+5] records of: address text, 4 unread bytes, u32 id, name text, two unread texts, 4
/// unread bytes, u32 players. A record cut short ends the list quietly.
/// Error: "server list truncated" when the count itself is missing.
Result<std::vector<LoginServer>> parse_server_list(ByteSpan payload);

/// The first non-empty "host" of the [loginserver] section of an ovhost.txt text.
std::optional<std::string> parse_ovhost(std::string_view text);

struct HostFile {
    std::string host;
    std::filesystem::path path;  ///< the file that gave it
};

/// Reads ovhost.txt in `folder`, then in `folder`/assets; unreadable, non-UTF-8 or hostless
/// files are passed over.
std::optional<HostFile> load_ovhost(const std::filesystem::path& folder);

struct Endpoint {
    std::string address;
    std::string source;  ///< "LOGIN_ADDR override", the host file's path, or "built-in Vantrel fallback"
};

/// The login endpoint: `login_addr` (the LOGIN_ADDR variable) unless absent, invalid text or
/// blank, else the host file beside the executable, else the built-in address. Logs the choice.
Endpoint choose_endpoint(const std::filesystem::path& exe_dir, const std::optional<std::string>& login_addr);

}  // namespace ov::login
