/*
 * Builds the login, play-request, enter-world and world-login payloads with ByteWriter. It reads
 * the login server's accept reply and server list by scanning for zero terminators and reading u32
 * values at checked positions, and it deciphers the accept reply with the given key first. The
 * endpoint comes from LOGIN_ADDR, then from an ovhost.txt file beside the executable or in its
 * assets folder, then from the built-in address.
 */
#include "net/login.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ascii.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"

namespace ov::login {
namespace {

constexpr std::size_t kNameField = 64;  // fixed text fields hold at most 63 bytes and a zero
constexpr std::size_t kSessionKeyMax = 11;
constexpr std::size_t kLoginReplyHeader = 10;
constexpr std::size_t kServerListTextStart = 15;
// A login host file is a few lines; anything larger is not one and is not read into memory.
constexpr std::uintmax_t kHostFileMax = 1 << 20;
constexpr std::string_view kBuiltInEndpoint = "127.0.0.1:5998";

std::string text_of(ByteSpan bytes) { return utf8::lossy(bytes); }

ByteSpan as_bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

/// Position of the first zero at or after `from`, or the size when there is none.
std::size_t zero_from(ByteSpan data, std::size_t from) {
    for (std::size_t i = from; i < data.size(); ++i)
        if (data[i] == 0) return i;
    return data.size();
}

/// A zero-terminated text at `pos`; nothing when the terminator is missing.
std::optional<std::string> terminated_text(ByteSpan data, std::size_t& pos) {
    std::size_t end = zero_from(data, pos);
    // The end equals the size only when no zero was found, so a text running to the end of the
    // data is refused; this also holds when pos is already past the end.
    if (end >= data.size()) return std::nullopt;
    std::string text = text_of(data.subspan(pos, end - pos));
    pos = end + 1;
    return text;
}

std::optional<std::uint32_t> u32_at(ByteSpan data, std::size_t& pos) {
    // Checking pos against the size first keeps size - pos from wrapping when a caller has skipped
    // bytes past the end.
    if (pos > data.size() || data.size() - pos < 4) return std::nullopt;
    ByteReader r(data.subspan(pos, 4));
    pos += 4;
    return r.u32();
}

using ascii::iequals;
using ascii::trim;

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kHostFileMax) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

Bytes build_login_payload(std::string_view user, std::string_view password, const crypto::Key& key) {
    ByteWriter block(user.size() + password.size() + 2);
    block.c_string(user).c_string(password);
    Bytes cipher = crypto::encrypt(block.data(), key);
    ByteWriter w(kLoginReplyHeader + cipher.size());
    w.u32(3).u8(0).u8(2).u32(0).bytes(cipher);
    return w.take();
}

Bytes build_play_request(std::uint32_t request_number, std::uint32_t server_id) {
    ByteWriter w(14);
    w.u32(request_number).u8(0).u8(2).u32(0).u32(server_id);
    return w.take();
}

Bytes build_enter_world(std::string_view character, bool flag_a, bool flag_b) {
    ByteWriter w(72);
    w.fixed_string(character.substr(0, kNameField - 1), kNameField).u32(flag_a ? 1 : 0).u32(flag_b ? 1 : 0);
    return w.take();
}

Bytes build_send_login_info_with_zoning(std::uint32_t account_id, std::string_view session_key, bool zoning) {
    std::string text = std::to_string(account_id);
    // The zero between the account id and the key is part of the text: account 1234 and key abc
    // give 8 bytes, 1234, then a zero, then abc.
    text.push_back('\0');
    text.append(session_key);
    Bytes out(464, 0);
    // Cut to 63 bytes so that at least the last byte of the 64-byte field stays zero.
    std::size_t n = std::min(text.size(), kNameField - 1);
    std::copy_n(text.begin(), n, out.begin());
    out[188] = zoning ? 1 : 0;
    return out;
}

Result<LoginAccepted> parse_login_accepted(ByteSpan payload, const crypto::Key& key) {
    // At least 18 bytes are needed: the 10 unread header bytes and one whole 8-byte cipher block.
    if (payload.size() <= 17) return fail("LoginAccepted truncated");
    ByteSpan cipher = payload.subspan(kLoginReplyHeader);
    // Drops a trailing partial block: 25 cipher bytes become 24.
    cipher = cipher.first(cipher.size() / 8 * 8);
    auto plain = crypto::decrypt(cipher, key);
    if (!plain.ok()) return fail(plain.error());
    const Bytes& block = *plain;
    if (block.empty() || block[0] == 0) return fail("server rejected login");

    std::size_t i = zero_from(block, 5);
    // Requiring i + 7 bytes keeps the account id at i + 3 to i + 6 inside the block, so the
    // dereference below always has a value.
    if (i + 7 > block.size()) return fail("LoginAccepted truncated before lsid");
    LoginAccepted out;
    std::size_t pos = i + 3;
    out.account_id = *u32_at(block, pos);
    std::size_t key_start = i + 7;
    // The key stops at its zero, after 11 bytes, or at the block's end, whichever comes first:
    // key_start 20 with the zero at 35 gives key_end 31.
    std::size_t key_end = std::min({zero_from(block, key_start), key_start + kSessionKeyMax, block.size()});
    out.session_key = text_of(ByteSpan(block).subspan(key_start, key_end - key_start));
    return out;
}

Result<std::vector<LoginServer>> parse_server_list(ByteSpan payload) {
    std::size_t i = zero_from(payload, kServerListTextStart);
    // The count needs bytes i + 1 to i + 4; with no terminator, i is the size and this check
    // fails.
    if (i + 5 > payload.size()) return fail("server list truncated");
    std::size_t pos = i + 1;
    std::uint32_t count = *u32_at(payload, pos);

    // Every record holds at least its address terminator, so the payload bounds the loop
    // whatever count the server claims.
    std::vector<LoginServer> servers;
    while (servers.size() < count && pos < payload.size()) {
        LoginServer s;
        auto address = terminated_text(payload, pos);
        if (!address) break;
        s.address = std::move(*address);
        // Skips 4 unread bytes; pos may pass the end, which the next u32_at then refuses.
        pos += 4;
        auto id = u32_at(payload, pos);
        if (!id) break;
        s.id = *id;
        auto name = terminated_text(payload, pos);
        // Two unread texts follow the name; a missing terminator ends the list with the servers
        // read so far.
        if (!name || !terminated_text(payload, pos) || !terminated_text(payload, pos)) break;
        s.name = std::move(*name);
        pos += 4;
        auto players = u32_at(payload, pos);
        if (!players) break;
        s.players = *players;
        servers.push_back(std::move(s));
    }
    return servers;
}

std::optional<std::string> parse_ovhost(std::string_view text) {
    bool in_section = false;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Any other bracketed section closes the loginserver one; section names match without
            // regard to case.
            in_section = iequals(trim(line.substr(1, line.size() - 2)), "loginserver");
            continue;
        }
        if (!in_section) continue;
        std::size_t eq = line.find('=');
        // A line without '=' inside the section rejects the whole text, even when a later line
        // would give a host.
        if (eq == std::string_view::npos) return std::nullopt;
        std::string_view value = trim(line.substr(eq + 1));
        // An empty host value is passed over, so a later host line can still be used.
        if (iequals(trim(line.substr(0, eq)), "host") && !value.empty()) return std::string(value);
    }
    return std::nullopt;
}

std::optional<HostFile> load_ovhost(const std::filesystem::path& folder) {
    // The folder's own file is tried before the one in its assets folder, and the first usable
    // host wins.
    for (const auto& path : {folder / "ovhost.txt", folder / "assets" / "ovhost.txt"}) {
        auto text = read_small_file(path);
        // A file that is missing, too large, unreadable, not valid UTF-8 or without a host sends
        // the search on to the next path.
        if (!text || !utf8::valid(as_bytes(*text))) continue;
        auto host = parse_ovhost(*text);
        if (!host) continue;
        // A terminal escape, a bell or a NUL is no part of a host name: such a host would be
        // shown and logged as it is.
        if (log::has_control(*host)) {
            log::get("ov_client::net")
                .warn("login host file {}: the host {} holds control characters and is not used",
                      log::quoted(path.string()), log::quoted(*host));
            continue;
        }
        return HostFile{std::move(*host), path};
    }
    return std::nullopt;
}

Endpoint choose_endpoint(const std::filesystem::path& exe_dir, const std::optional<std::string>& login_addr) {
    Endpoint out;
    // A LOGIN_ADDR that is invalid UTF-8 or only whitespace is ignored; an accepted one is used
    // untrimmed.
    if (login_addr && utf8::valid(as_bytes(*login_addr)) && !trim(*login_addr).empty()) {
        out = {*login_addr, "LOGIN_ADDR override"};
    } else if (auto file = load_ovhost(exe_dir)) {
        out = {std::move(file->host), file->path.string()};
    } else {
        out = {std::string(kBuiltInEndpoint), "built-in Vantrel fallback"};
    }
    // Both come from outside (the environment, a file and its path): logged escaped.
    log::get("ov_client::net").info("login endpoint: {} ({})", log::escaped(out.address), log::escaped(out.source));
    return out;
}

}  // namespace ov::login
