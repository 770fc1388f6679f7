// The build tree a test program belongs to, whatever the current folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ov::test {

/// OV_BINARY_DIR when set (ctest sets it), else found from the program's own path:
/// <build>/tests/<suite>/<program>.
inline std::filesystem::path build_dir() {
    if (const char* dir = std::getenv("OV_BINARY_DIR")) return dir;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
}

}  // namespace ov::test
