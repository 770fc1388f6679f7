// Demo content generators. Each kind of asset has its own .cpp that registers one function:
//
//     static ov::demo::Register reg("zone", [](const ov::demo::Context& ctx) { ... });
//
// The program runs every registered generator (in name order) into the assets folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/result.hpp"

namespace ov::demo {

struct Context {
    std::filesystem::path assets;  ///< the asset root being written
};

using Generator = std::function<Result<void>(const Context&)>;

struct Register {
    Register(std::string name, Generator fn);
};

/// Writes a whole file (creating its folders); an error names the path.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ov::demo
