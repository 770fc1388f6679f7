// Demo content generators. Each kind of asset has its own .cpp that registers one function, under
// a name of its own (the program's files are compiled together, so file-local names must differ):
//
//     static ov::demo::Register register_zone("zone", [](const ov::demo::Context& ctx) { ... });
//
// The program runs every registered generator (in name order) into the assets folder.
//
// The demo world the scripted servers serve ("demo_scenario.json") is built the same way: the
// zone's generator writes the base (zones, people, doors, looks) and every registered scenario
// part adds its feature's share, in name order:
//
//     static ov::demo::RegisterScenarioPart merchant_part("merchant", [](nlohmann::ordered_json& s) { ... });
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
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

using ScenarioPart = std::function<void(nlohmann::ordered_json& scenario)>;

struct RegisterScenarioPart {
    RegisterScenarioPart(std::string name, ScenarioPart fn);
};

/// Adds every registered part to the scenario document, in name order.
void add_scenario_parts(nlohmann::ordered_json& scenario);

/// Writes a whole file (creating its folders); an error names the path.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ov::demo
