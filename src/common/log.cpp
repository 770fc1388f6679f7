#include "common/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace ov::log {
namespace {

// Maps one for one (error is spdlog's err). The trailing return covers a Level value outside the
// enumerators.
spdlog::level::level_enum to_spd(Level level) {
    switch (level) {
        case Level::trace:
            return spdlog::level::trace;
        case Level::debug:
            return spdlog::level::debug;
        case Level::info:
            return spdlog::level::info;
        case Level::warn:
            return spdlog::level::warn;
        case Level::error:
            return spdlog::level::err;
        case Level::off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "ov_client::net" covers itself and "ov_client::net::..." but not "ov_client::network".
bool covers(std::string_view rule, std::string_view target) {
    // Example: rule "ov_client::net" passes the prefix test on "ov_client::network", then finds
    // "wo" instead of "::" and fails.
    if (target.size() < rule.size() || target.substr(0, rule.size()) != rule) return false;
    return target.size() == rule.size() || target.substr(rule.size(), 2) == "::";
}

void append_controls_escaped(std::string_view text, spdlog::memory_buf_t& dest);

// The message of a log line, with control characters and bytes that are not UTF-8 escaped: every
// value a line shows, server and file texts included, reaches the terminal as plain text.
class EscapedMessage final : public spdlog::custom_flag_formatter {
public:
    // Handles the '*' flag of the sink's pattern and writes the payload escaped straight into
    // spdlog's buffer.
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        append_controls_escaped(std::string_view(msg.payload.data(), msg.payload.size()), dest);
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<EscapedMessage>(); }
};

// The state shared by the functions below, all guarded by mutex. The map's std::less<> lets get
// look a target up by string_view without building a string.
struct Registry {
    std::mutex mutex;
    Filter filter;
    spdlog::sink_ptr sink;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;

    Registry() { make_sink(spdlog::color_mode::automatic); }

    void make_sink(spdlog::color_mode mode) {
        sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
        auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
        // UTC time to the millisecond with a Z, then the level padded to five columns inside the
        // colour range (%^...%$), the logger's name, and the escaped message.
        formatter->add_flag<EscapedMessage>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%-5l%$ %n: %*");
        sink->set_formatter(std::move(formatter));
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::optional<Level> parse_level(std::string_view word) {
    std::string w(trim(word));
    for (auto& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (w == "trace") return Level::trace;
    if (w == "debug") return Level::debug;
    if (w == "info") return Level::info;
    if (w == "warn" || w == "warning") return Level::warn;
    if (w == "error") return Level::error;
    if (w == "off") return Level::off;
    return std::nullopt;
}

Filter Filter::parse(std::string_view text, std::vector<std::string>* rejected) {
    Filter f;
    // Example: "warn, ov_client::net=debug,,bogus" gives default warn and one rule
    // (ov_client::net, debug), skips the empty item and rejects "bogus". A later bare level
    // replaces an earlier one.
    while (!text.empty()) {
        auto comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(item)) {
                f.default_ = *level;
                continue;
            }
        } else {
            auto target = trim(item.substr(0, eq));
            // An item with '=' needs both a known level and a non-empty target, so "=debug" or
            // "net=loud" is rejected whole.
            if (auto level = parse_level(item.substr(eq + 1)); level && !target.empty()) {
                f.rules_.emplace_back(std::string(target), *level);
                continue;
            }
        }
        if (rejected) rejected->emplace_back(item);
    }
    return f;
}

Level Filter::level_for(std::string_view target) const {
    Level best = default_;
    std::size_t best_len = 0;
    bool found = false;
    // With rules ov_client=error and ov_client::net=debug, "ov_client::net::tcp" gets debug,
    // "ov_client::network" gets error, and "other" gets the default.
    for (const auto& [rule, level] : rules_) {
        // Longest matching rule wins; among equals, the later item.
        if (covers(rule, target) && (!found || rule.size() >= best_len)) {
            best = level;
            best_len = rule.size();
            found = true;
        }
    }
    return best;
}

void set_filter(Filter filter) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.filter = std::move(filter);
    for (auto& [name, logger] : r.loggers) logger->set_level(to_spd(r.filter.level_for(name)));
}

void init(const Options& options) {
    auto& r = registry();
    const std::string_view s = options.style;
    {
        std::lock_guard lock(r.mutex);
        auto mode = s == "always"  ? spdlog::color_mode::always
                    : s == "never" ? spdlog::color_mode::never
                                   : spdlog::color_mode::automatic;
        r.make_sink(mode);
        for (auto& [name, logger] : r.loggers) logger->sinks() = {r.sink};
    }
    // The lock is released first because set_filter and get take the same non-recursive mutex.
    std::vector<std::string> rejected;
    set_filter(Filter::parse(options.filter, &rejected));
    // Warned only once the new filter is in place, so the warning obeys it.
    for (const auto& item : rejected) get("ov_client").warn("log: ignored filter item={}", item);
}

spdlog::logger& get(std::string_view target) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.loggers.find(target); it != r.loggers.end()) return *it->second;
    auto logger = std::make_shared<spdlog::logger>(std::string(target), r.sink);
    logger->set_level(to_spd(r.filter.level_for(target)));
    logger->flush_on(spdlog::level::warn);
    // The reference is taken before the shared_ptr moves into the map. The logger object itself
    // stays put, and nothing here erases entries.
    auto& ref = *logger;
    r.loggers.emplace(std::string(target), std::move(logger));
    return ref;
}

namespace {

/// The length of the well-formed UTF-8 sequence at i, or 0.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Classified by lead byte: ASCII 1, C2..DF 2 (C0 and C1 would be overlong), E0..EF 3, F0..F4
    // 4. Continuation bytes and F5..FF give 0.
    std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : (c >> 4) == 0xE ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // Guarded because i + 1 may be past the text for a one-byte sequence at the end; c1 is unused
    // then.
    const auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
    if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;  // overlong, surrogate
    if (len == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;  // overlong, too large
    return len;
}

bool is_c1(std::string_view s, std::size_t i, std::size_t len) {
    // U+0080..U+009F are encoded as C2 80..C2 9F, so a well-formed pair is C1 when its second byte
    // is below A0.
    return len == 2 && static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
}

/// Appends `text` with C0 controls other than tab, DEL, C1 controls and bytes that are not
/// UTF-8 escaped (quotes and backslashes stay as they are).
void append_controls_escaped(std::string_view text, spdlog::memory_buf_t& dest) {
    const auto plain = [](unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; };
    std::size_t run = 0;  // start of the bytes not yet written
    char buf[16];
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plain(c)) {
            ++i;
            continue;
        }
        const std::size_t len = sequence_length(text, i);
        if (len > 1 && !is_c1(text, i, len)) {
            i += len;
            continue;
        }
        dest.append(text.data() + run, text.data() + i);
        const int n = len == 0   ? std::snprintf(buf, sizeof buf, "\\x{%02x}", c)
                      : len == 1 ? std::snprintf(buf, sizeof buf, "\\u{%x}", c)
                                 : std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned char>(text[i + 1]));
        dest.append(buf, buf + n);
        // An ill-formed sequence consumes one byte only, so E2 41 comes out as \x{e2} followed by
        // A.
        i += len == 0 ? 1 : len;
        run = i;
    }
    dest.append(text.data() + run, text.data() + text.size());
}

}  // namespace

std::string line_text(std::string_view message) {
    spdlog::memory_buf_t buf;
    append_controls_escaped(message, buf);
    return std::string(buf.data(), buf.size());
}

std::string quoted(std::string_view text) { return "\"" + escaped(text) + "\""; }

// Unlike the sink's escaping, this also escapes quotes and backslashes and uses the short \n, \r
// and \t forms. For example, a"b followed by a newline becomes a\"b\n.
std::string escaped(std::string_view text) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = sequence_length(text, i);
        if (len == 0) {
            std::snprintf(buf, sizeof buf, "\\x{%02x}", c);
            out += buf;
            ++i;
            continue;
        }
        if (is_c1(text, i, len)) {
            std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned char>(text[i + 1]));
            out += buf;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u{%x}", c);
            out += buf;
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

// A byte scan without UTF-8 checks: tab and newline count, C1 is found as C2 followed by 80..9F,
// and an ill-formed byte alone is not reported.
bool has_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

}  // namespace ov::log
