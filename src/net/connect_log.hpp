// The logger of the connection and its message dispatch (shared by their source files).
#pragma once

#include "common/log.hpp"

namespace ov::connect {

inline spdlog::logger& logger() { return log::get("ov_client::connect"); }

}  // namespace ov::connect
