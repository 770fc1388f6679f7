/*
 * Logs one debug line for an action entry point that does nothing else yet.
 */
#include "actions/not_built.hpp"

#include "common/log.hpp"

namespace ov::actions {

void not_built(std::string_view entry) { log::get("ov_client::actions").debug("action: {} not built", entry); }

}  // namespace ov::actions
