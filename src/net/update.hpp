// Self-update of the executable before the window opens.
#pragma once

#include <string>

namespace ov::update {

/// Checks the update server at `base_url` and, when it offers a newer build, installs it,
/// starts it with the same arguments and exits. Returns when there is nothing to do or on
/// any failure (after logging it).
void check_and_update(const std::string& base_url);

}  // namespace ov::update
