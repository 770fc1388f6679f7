#include "net/update.hpp"

namespace ov::update {

// Not built yet: start-up goes on with the running executable.
void check_and_update(const std::string& /*base_url*/) {}

}  // namespace ov::update
