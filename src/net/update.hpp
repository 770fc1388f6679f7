// Self-update of the executable before the window opens.
//
// The update server offers "manifest.json" under a base address; when it names a newer
// build, the executable beside it is downloaded, checked by size and SHA-256, put in place
// of the running one (which is kept as the ".old" file) and started with the same arguments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::update {

/// What "manifest.json" says about the offered build.
struct UpdateManifest {
    std::string version;  ///< build id, compared as bytes with ours
    std::string file;     ///< executable's file name under the base address
    std::string sha256;   ///< 64 hex digits, either case
    std::uint64_t size = 0;
};

inline constexpr std::uint64_t kManifestLimit = 65536;
inline constexpr std::uint64_t kMinExecutableSize = 100000;
inline constexpr std::uint64_t kMaxExecutableSize = 67108864;  ///< also the download limit

struct HttpOptions {
    /// PEM file of trusted certificate authorities replacing the system's; empty for the
    /// system's. Certificate and host-name checks stay on either way.
    std::string ca_file;
    /// Also accept plain "http://" for the request itself (redirects stay https-only).
    bool allow_http = false;
};

/// HTTP GET with a 30-second overall time-out. Any failure gives the HTTP client's own
/// error text; a body longer than `limit` gives "response exceeds {limit} byte limit".
Result<std::vector<std::uint8_t>> http_get(const std::string& url, std::uint64_t limit,
                                           const HttpOptions& options = {});

/// Reads a manifest body: a JSON object with the four keys (others ignored); a missing,
/// repeated or mistyped key is an error.
Result<UpdateManifest> parse_manifest(std::string_view body);

/// SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256_hex(const std::vector<std::uint8_t>& bytes);

/// Gives the staged file the running executable's permission bits limited to 0755, plus the
/// three execute bits (0755 when the running file's mode cannot be read).
Result<void> make_executable(const std::filesystem::path& staged, const std::filesystem::path& running);

/// True when the address's host is a loopback name or address (127.0.0.0/8, ::1, localhost).
bool is_loopback_url(std::string_view url);

/// The address with any "user:password@" part removed, for logs.
std::string redact_url(std::string_view url);

/// The same options as check_and_update; tests point `http.ca_file` at their own authority.
struct CheckOptions {
    HttpOptions http;
    /// Plain http is accepted for a server on this machine only when this is set
    /// (ALLOW_INSECURE_UPDATE at start-up, for local development).
    bool allow_insecure = false;
};

/// Checks the update server at `base_url` and, when it offers a newer build, installs it,
/// starts it with the same arguments and exits. Returns when there is nothing to do or on
/// any failure (after logging it).
void check_and_update(const std::string& base_url, const CheckOptions& options);

}  // namespace ov::update
