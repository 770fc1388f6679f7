// The application's loggers (shared by its source files): the general one and the interface's.
#pragma once

#include "common/log.hpp"

namespace ov::app {

inline spdlog::logger& app_log() { return log::get("ov_client"); }
inline spdlog::logger& ui_log() { return log::get("ov_client::ui"); }

}  // namespace ov::app
