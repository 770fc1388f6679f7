#include "common/build_info.hpp"
#include "common/log.hpp"

int main(int /*argc*/, char** /*argv*/) {
    ov::log::init_from_env();
    ov::log::get("ov_client").info("ov-client build {}", ov::kBuildId);
    return 0;
}
