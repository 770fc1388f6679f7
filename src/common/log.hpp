// Logging: one facility, one logger per target (the module path, e.g. "ov_client::net").
//
// The level filter comes from OV_LOG: a comma-separated list of "level" (the default for
// every target) and "target=level" items. A target's level also governs the targets below
// it ("ov_client::net" covers "ov_client::net::x"); the most specific item wins.
// OV_LOG_STYLE chooses colour: "auto" (default), "always" or "never".
#pragma once

#include <spdlog/logger.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::log {

enum class Level { trace, debug, info, warn, error, off };

std::optional<Level> parse_level(std::string_view word);

class Filter {
public:
    /// Parses an OV_LOG value; unknown items are skipped (and listed in `rejected`).
    static Filter parse(std::string_view text, std::vector<std::string>* rejected = nullptr);

    Level level_for(std::string_view target) const;

private:
    Level default_ = Level::info;
    std::vector<std::pair<std::string, Level>> rules_;
};

/// How the application configures logging (from OV_LOG and OV_LOG_STYLE at start-up).
struct Options {
    std::string filter;          ///< an OV_LOG value; empty gives the default level
    std::string style = "auto";  ///< "always", "never" or anything else for automatic colour
};

/// Applies the options to every logger, existing and future.
void init(const Options& options);

/// Replaces the filter (tests, and init).
void set_filter(Filter filter);

/// The logger of one target, created on first use. The reference stays valid for the run.
spdlog::logger& get(std::string_view target);

/// A text from outside the program (a file, the environment, the network) as a log line shows
/// it: in double quotes, with quotes, backslashes, control characters (C0, DEL and C1) escaped
/// as \n, \t, \r or \u{..}, and bytes that are not UTF-8 as \x{..}. A terminal escape or a NUL in
/// such a text then cannot reach the terminal or cut the line.
std::string quoted(std::string_view text);
/// The same without the quotes, for a text that a log line shows bare.
std::string escaped(std::string_view text);

/// A message as the log's sink writes it: control characters other than tab (C0, DEL, C1) as
/// \u{..} and bytes that are not UTF-8 as \x{..}, everything else unchanged. Every line goes
/// through it, so a server's or a file's text in a message cannot drive the terminal or forge
/// a line.
std::string line_text(std::string_view message);

/// Whether a text holds a control character (C0, DEL or C1).
bool has_control(std::string_view text);

}  // namespace ov::log
