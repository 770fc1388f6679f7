/*
 * Keeps the client up to date. It fetches a JSON manifest from the update server, and when that
 * names a newer version it downloads the named executable and checks the length and SHA-256
 * against the manifest. It then writes a fresh ".new" file beside the running program, moves the
 * running file aside as ".old", and renames the new one into place. Finally it starts the new file
 * with the same arguments and exits. A failure before the swap logs and leaves the current build
 * running.
 */
#include "net/update.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <nettle/sha2.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "common/ascii.hpp"
#include "common/build_info.hpp"
#include "common/file_write.hpp"
#include "common/json.hpp"
#include "common/log.hpp"

extern char** environ;

namespace ov::update {
namespace {

namespace fs = std::filesystem;

constexpr long kTimeoutMs = 30000;
constexpr long kMaxRedirects = 5;

spdlog::logger& logger() { return ov::log::get("ov_client::update"); }

std::string errno_text(int err) { return std::strerror(err); }

// ---- text helpers ---------------------------------------------------------------------

// Decodes one UTF-8 sequence at `i`; nullopt on a malformed one.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    // The lead byte gives the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
    // continuation byte, 0xF8 and above, or a sequence running past the end all fail.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, below the
    // 2-byte minimum of 0x80, so it fails. `i` advances only on success.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Empty, or nothing but white space (Unicode's definition).
bool is_blank(std::string_view s) {
    // A malformed sequence returns false at once, so the loop never spins on an index that did not
    // advance.
    for (std::size_t i = 0; i < s.size();) {
        auto cp = next_code_point(s, i);
        if (!cp || !is_white_space(*cp)) return false;
    }
    return true;
}

bool is_hex_digest(std::string_view s) {
    // 64 hex digits of either case, the length of a SHA-256 digest written in hex; the later
    // comparison also ignores case.
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// ---- files and processes --------------------------------------------------------------

std::optional<fs::path> current_exe() {
    std::error_code ec;
    // Linux's link to the running program's file; nullopt when it cannot be read.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

fs::path sibling(const fs::path& exe, const char* extension) {
    fs::path p = exe;
    // Swaps or appends the extension: /opt/ov-client gives /opt/ov-client.new, and /opt/ov.bin
    // gives /opt/ov.new.
    p.replace_extension(extension);
    return p;
}

// The program's own arguments, without the program name.
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    // Each argument in the file ends with a NUL, so "ov NUL -x NUL" splits into ov and -x. A last
    // piece without a NUL is also kept, and the program name is then removed.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\0') {
            args.emplace_back(all, start, i - start);
            start = i + 1;
        }
    }
    if (start < all.size()) args.emplace_back(all, start);
    if (!args.empty()) args.erase(args.begin());
    return args;
}

// A fresh file (never an existing one, never through a link), readable only by us until
// its final mode is set, flushed to disk before it is used.
Result<void> write_staged(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Clears a stale file or link from an earlier run so the exclusive create can succeed; only an
    // already missing file is not an error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno_text(errno));
    // With O_CREAT, O_EXCL fails if anything, a link included, reappeared at the path after the
    // unlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return fail(errno_text(errno));
    if (const int err = file::write_all_and_close(fd, bytes)) return fail(errno_text(err));
    return {};
}

// Starts `exe` with `args` without waiting; an error when it cannot be started.
Result<void> spawn(const fs::path& exe, const std::vector<std::string>& args) {
    // `owned` keeps the strings alive while argv points into them. argv[0] is the executable's
    // path, and the list ends with the null that posix_spawn requires.
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(exe.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) return fail(errno_text(err));
    return {};
}

// ---- HTTP ------------------------------------------------------------------------------

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared with on_body across one transfer: the handle to query for the declared length, the
// target vector, the byte cap, and flags for a cut-off body and for the one-time reservation.
struct BodySink {
    CURL* curl = nullptr;
    std::vector<std::uint8_t>* body = nullptr;
    std::uint64_t limit = 0;
    bool exceeded = false;
    bool reserved = false;
};

// Collects the body, refusing anything past the limit: a body sent in chunks carries no
// length for curl's own size check to refuse up front. The room is taken once, for the
// declared length or else the whole limit (address space, touched only as the body arrives):
// growing a 64 MB body step by step copied it some twenty times.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t len = size * count;
    if (!sink.reserved) {
        sink.reserved = true;
        curl_off_t declared = -1;
        // A declared length is used only when positive and within the limit; otherwise the
        // reservation is the smaller of the limit and kMaxExecutableSize.
        const bool known = curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
                           declared > 0 && static_cast<std::uint64_t>(declared) <= sink.limit;
        sink.body->reserve(known ? static_cast<std::size_t>(declared)
                                 : static_cast<std::size_t>(std::min(sink.limit, kMaxExecutableSize)));
    }
    // Compares against the room left instead of adding, so nothing overflows, and since the body
    // never exceeds the limit the subtraction cannot wrap. With limit 100, 90 bytes held and a
    // 20-byte chunk, 20 > 10 stops the transfer.
    if (len > sink.limit - sink.body->size()) {
        sink.exceeded = true;
        return 0;  // anything but `len` aborts the transfer
    }
    const std::size_t at = sink.body->size();
    sink.body->resize(at + len);
    std::memcpy(sink.body->data() + at, data, len);
    return len;
}

struct CurlHandle {
    CURL* h = curl_easy_init();
    ~CurlHandle() {
        if (h) curl_easy_cleanup(h);
    }
};

}  // namespace

Result<std::vector<std::uint8_t>> http_get(const std::string& url, std::uint64_t limit, const HttpOptions& options) {
    init_curl_once();
    CurlHandle curl;
    if (!curl.h) return fail("cannot start an HTTP request");
    std::vector<std::uint8_t> body;
    BodySink sink{curl.h, &body, limit};
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.h;
    // The settings that keep the download safe must all take effect, or nothing is fetched.
    bool configured = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // Plain http only when the caller allows it, but redirects may lead only to https either way.
    configured &= curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.allow_http ? "http,https" : "https") == CURLE_OK;
    configured &= curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    configured &= curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    configured &= curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!options.ca_file.empty())
        configured &= curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str()) == CURLE_OK;
    // Refuses a response whose declared length exceeds the limit before its body arrives; on_body
    // covers bodies that declare no length.
    configured &= curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit)) == CURLE_OK;
    configured &= curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kTimeoutMs) == CURLE_OK;
    if (!configured) return fail("cannot configure the HTTP request");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Makes an HTTP status of 400 or more fail the transfer instead of returning the error page as
    // the body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_USERAGENT, (std::string("ov-client/") + kBuildId).c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(h);
    // The cut-off flag is tested first, since curl reports on_body's refusal as a write error, not
    // a size error.
    if (sink.exceeded || rc == CURLE_FILESIZE_EXCEEDED)
        return fail("response exceeds " + std::to_string(limit) + " byte limit");
    if (rc != CURLE_OK) return fail(error[0] ? std::string(error) : std::string(curl_easy_strerror(rc)));
    return body;
}

Result<UpdateManifest> parse_manifest(std::string_view body) {
    // Fails on invalid JSON and on any repeated key; keys other than the four read below are
    // ignored.
    auto parsed = ov::json::parse(body);
    if (!parsed) return fail(parsed.error());
    if (parsed->duplicate_key) return fail("duplicate key " + log::quoted(*parsed->duplicate_key));
    const auto& j = parsed->value;
    if (!j.is_object()) return fail("expected a JSON object");
    UpdateManifest m;
    // version, file and sha256 must be JSON strings; size must be an unsigned integer, so a
    // negative or fractional size is refused.
    for (auto [key, out] : {std::pair{"version", &m.version}, {"file", &m.file}, {"sha256", &m.sha256}}) {
        auto it = j.find(key);
        if (it == j.end()) return fail(std::string("missing key \"") + key + "\"");
        auto text = ov::json::get_string(*it);
        if (!text) return fail(std::string("key \"") + key + "\" is not a text");
        *out = std::move(*text);
    }
    auto it = j.find("size");
    if (it == j.end()) return fail("missing key \"size\"");
    if (!it->is_number_unsigned()) return fail("key \"size\" is not an unsigned integer");
    m.size = it->get<std::uint64_t>();
    return m;
}

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), bytes.data());
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    // Lower-case hex, high nibble first: a byte 0x3c gives "3c".
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

Result<void> make_executable(const fs::path& staged, const fs::path& running) {
    // Never pass on set-id bits or write access for others, whatever the old file had.
    mode_t mode = 0755;
    struct stat st {};
    // The running file's bits masked to 0755, plus execute for everyone, or 0755 when stat fails.
    // A running file of mode 04775 gives 0755, and one of 0600 gives 0711.
    if (::stat(running.c_str(), &st) == 0) mode = (st.st_mode & 0755) | 0111;
    if (::chmod(staged.c_str(), mode) != 0) return fail(errno_text(errno));
    return {};
}

bool is_loopback_url(std::string_view url) {
    // Ask curl's own parser, so the host judged here is the host it would connect to.
    init_curl_once();
    CURLU* u = curl_url();
    if (!u) return false;
    std::string host;
    if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
        curl_free(h);
    }
    curl_url_cleanup(u);
    host = ascii::to_lower(host);
    // The loopback host name, with or without the trailing root dot, after lowering case; an
    // unparsable URL left host empty and matches nothing.
    if (host == "localhost" || host == "localhost.") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    in_addr v4{};
    // IPv4 loopback is any address whose first octet is 127, such as 127.0.0.2.
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string redact_url(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const auto at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}

void check_and_update(const std::string& base_url, const CheckOptions& options) {
    auto& log = logger();
    const std::string build = kBuildId;

    std::string base = base_url;
    while (!base.empty() && base.back() == '/') base.pop_back();

    // Downloaded code is run: plain http only for a server on this machine, and only when
    // asked for.
    HttpOptions http = options.http;
    if (base.rfind("https://", 0) != 0) {
        if (!options.allow_insecure || !is_loopback_url(base)) {
            log.warn("update: refusing insecure URL {}; use HTTPS or set ALLOW_INSECURE_UPDATE for local development",
                     redact_url(base));
            return;
        }
        http.allow_http = true;
    }

    if (auto exe = current_exe()) {
        std::error_code ignored;
        fs::remove(sibling(*exe, "old"), ignored);
    }

    auto unavailable = [&](const std::string& why) { log.info("update: unavailable ({}), launching {}", why, build); };
    auto body = http_get(base + "/manifest.json", kManifestLimit, http);
    if (!body) return unavailable(body.error());
    auto manifest = parse_manifest(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    if (!manifest) return unavailable("invalid manifest: " + manifest.error());
    const UpdateManifest& m = *manifest;
    if (is_blank(m.version)) return unavailable("manifest has an empty version");

    // Versions compare as plain strings, byte by byte. Only a manifest version that sorts after
    // the build id is installed, so an equal one counts as up to date.
    if (m.version.compare(build) <= 0) {
        log.info("update: up to date ({})", build);
        return;
    }
    // Exactly this name, which also keeps the download URL to one path segment under base.
    if (m.file != "ov-client") {
        log.warn("update: refused unexpected file name {}", log::quoted(m.file));
        return;
    }
    if (m.size < kMinExecutableSize || m.size > kMaxExecutableSize) {
        log.warn("update: refused invalid executable size {}", m.size);
        return;
    }
    if (!is_hex_digest(m.sha256)) {
        log.warn("update: refused invalid SHA-256 value");
        return;
    }
    log.info("update: {} -> {}, downloading...", build, m.version);

    const auto exe = current_exe();
    if (!exe) {
        log.warn("update: cannot locate the running executable, keeping {}", build);
        return;
    }
    auto download = http_get(base + "/" + m.file, kMaxExecutableSize, http);
    if (!download) {
        log.warn("update: download failed ({}), keeping {}", download.error(), build);
        return;
    }
    // Length and digest are both checked against the manifest before anything is written to disk.
    if (download->size() != m.size) {
        log.warn("update: size mismatch (expected {}, received {}), keeping {}", m.size, download->size(), build);
        return;
    }
    if (!ascii::iequals(sha256_hex(*download), m.sha256)) {
        log.warn("update: checksum mismatch, keeping {}", build);
        return;
    }

    const fs::path staged = sibling(*exe, "new");
    const fs::path old = sibling(*exe, "old");
    std::error_code ignored;
    if (auto written = write_staged(staged, *download); !written) {
        log.warn("update: cannot write staged executable, keeping {}", build);
        fs::remove(staged, ignored);
        return;
    }
    download = std::vector<std::uint8_t>{};  // release the memory before the new build starts
    if (auto made = make_executable(staged, *exe); !made) {
        log.warn("update: cannot set staged executable permissions ({}), keeping {}", made.error(), build);
        fs::remove(staged, ignored);
        return;
    }
    fs::remove(old, ignored);
    std::error_code ec;
    fs::rename(*exe, old, ec);
    if (ec) {
        log.warn("update: cannot move the running executable aside ({}), keeping {}", ec.message(), build);
        fs::remove(staged, ignored);
        return;
    }
    fs::rename(staged, *exe, ec);
    if (ec) {
        log.warn("update: cannot install the new executable ({}), keeping {}", ec.message(), build);
        // Puts the previous executable back so the path is not left empty; an error here is
        // ignored.
        fs::rename(old, *exe, ignored);
        return;
    }
    log.info("update: applied {}, relaunching", m.version);
    // Flushed so the messages are written before the new process starts and this one exits.
    log.flush();

    // The new build gets the same arguments, but its argv[0] is the executable's path rather than
    // the name this run was started with.
    if (auto started = spawn(*exe, own_arguments()); !started) {
        // The new file stays in place for the next start; this run goes on as it is.
        log.warn("update: relaunch failed ({}), continuing {}", started.error(), build);
        return;
    }
    // Ends this process with status 0 once the new one has started, without returning to the
    // caller.
    std::exit(0);
}

}  // namespace ov::update
