// The demo content written once into a temporary folder for the tests of one program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace ov::test {

/// The demo asset root, generated on first use; empty when the generator failed.
inline const std::filesystem::path& demo_assets() {
    static TempDir dir("ov-frame-demo");
    static const bool written = [] {
        const std::string cmd = "'" + std::string(OV_DEMO_CONTENT_TOOL) + "' '" + dir.path().string() + "' > /dev/null";
        return std::system(cmd.c_str()) == 0;
    }();
    static const std::filesystem::path none;
    return written ? dir.path() : none;
}

}  // namespace ov::test
