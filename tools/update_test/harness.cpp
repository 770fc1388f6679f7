// Runs the update check the way start-up does, then says it carried on.
//   OV_TEST_UPDATE_URL  base address handed to the check
//   OV_TEST_UPDATE_CA   PEM file of the test certificate authority (optional)
#include <cstdio>
#include <cstdlib>

#include "common/log.hpp"
#include "net/update.hpp"

int main() {
    ov::log::Options log_options;
    if (const char* filter = std::getenv("OV_LOG")) log_options.filter = filter;
    ov::log::init(log_options);
    const char* base = std::getenv("OV_TEST_UPDATE_URL");
    ov::update::CheckOptions options;
    options.allow_insecure = std::getenv("ALLOW_INSECURE_UPDATE") != nullptr;
    if (const char* ca = std::getenv("OV_TEST_UPDATE_CA")) options.http.ca_file = ca;
    ov::update::check_and_update(base ? base : "", options);
    std::fflush(stderr);
    std::printf("harness: continued\n");
    return 3;
}
