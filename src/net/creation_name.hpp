// Rules of character creation shared by the creation screen and the connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov::creation {

/// The name as the server expects it: 4 to 15 ASCII letters, lower case with the first letter
/// upper-cased; nothing for any other text.
std::optional<std::string> normalized_name(std::string_view name);

}  // namespace ov::creation
