// Details the settings module shares only with itself and its tests: the text form of the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "settings/settings.hpp"

namespace ov::settings::detail {

/// What one parse of a settings text yields for the load: the record when the text reads as one
/// by the reading rules, and whether the text is JSON at all, with the facts the key-binding
/// migration needs from it.
struct Parsed {
    std::optional<Settings> record;
    bool is_json = false;
    bool has_controls_version = false;  ///< a top-level object member, any value
    bool keybinds_object_lacks_crouch = false;
};

Parsed parse_text(std::string_view text);

/// The pretty-printed file text of a record: two-space indent, no final newline.
Result<std::string> write_text(const Settings& record);

}  // namespace ov::settings::detail
