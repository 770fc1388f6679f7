/*
 * Builds every registered demo asset under the folder named on the command line. Each Register and
 * RegisterScenarioPart object, made during static initialisation in its own file, adds its
 * function to a map keyed by name. main then runs each generator in name order, prints any error
 * and goes on to the next one. The scenario parts run only when a generator calls
 * add_scenario_parts.
 */
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {
// A function-local static is built on its first call, so the map exists even when another file's
// registration object is constructed before anything in this file.
std::map<std::string, Generator>& generators() {
    static std::map<std::string, Generator> g;
    return g;
}
std::map<std::string, ScenarioPart>& scenario_parts() {
    static std::map<std::string, ScenarioPart> p;
    return p;
}
}  // namespace

// emplace keeps an entry that already exists, so a second registration under the same name is
// dropped.
Register::Register(std::string name, Generator fn) { generators().emplace(std::move(name), std::move(fn)); }

RegisterScenarioPart::RegisterScenarioPart(std::string name, ScenarioPart fn) {
    scenario_parts().emplace(std::move(name), std::move(fn));
}

void add_scenario_parts(nlohmann::ordered_json& scenario) {
    for (const auto& [name, add] : scenario_parts()) add(scenario);
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    // The error code is ignored here; if the folder can't be made, the open fails and the check
    // below reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close, so a failed flush also counts as a failed write.
    if (!out) return fail("cannot write " + path.string());
    return {};
}

}  // namespace ov::demo

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ov_demo_content <assets-dir>\n");
        return 2;
    }
    ov::demo::Context ctx{argv[1]};
    int failed = 0;
    // One failure doesn't stop the rest; the exit code is 1 if any generator failed, and 2 for
    // wrong usage.
    for (const auto& [name, fn] : ov::demo::generators()) {
        auto r = fn(ctx);
        if (!r) {
            std::fprintf(stderr, "demo content: %s: %s\n", name.c_str(), r.error().c_str());
            ++failed;
        }
    }
    std::printf("demo content: %zu generators, %d failed, written to %s\n", ov::demo::generators().size(), failed,
                argv[1]);
    return failed ? 1 : 0;
}
