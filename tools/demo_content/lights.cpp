// The demo's lighting files: the start-up zone's point lights ("light_instances.txt" beside its
// glTF: x, y, z, radius, red, green, blue a line, render coordinates with y up) and the actor
// bounds catalogue ("actor-bounds.json": the bounding radius of each character model, by its
// path under the assets folder), which sizes the probes that read the ground's brightness under
// an actor.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

// Surfaces are lit per vertex, so the lamps stand just above corners of the floor's 50-unit
// tiles: two warm ones ahead of the start point (the player starts facing +x), a cold one beside
// them and one before the wall's top corner.
constexpr std::string_view kLights =
    "# x, y, z, radius, red, green, blue\n"
    "50, 4, 0, 40, 1, 0.75, 0.4\n"
    "100, 4, 50, 40, 1, 0.75, 0.4\n"
    "\n"
    "100, 4, -50, 40, 0.3, 0.55, 1\n"
    "40, 18, -55, 30, 0.95, 0.9, 0.7\n";

Result<void> write_lights(const Context& ctx) {
    if (auto r = write_file(ctx.assets / "zones" / "dunmere2" / "light_instances.txt", kLights); !r) return r;
    const nlohmann::ordered_json bounds = {
        {"version", 1}, {"radii", {{"chars/elf.gltf", 3.0}, {"chars/hum.gltf", 3.2}, {"chars/orc.gltf", 3.6}}}};
    return write_file(ctx.assets / "actor-bounds.json", bounds.dump(1));
}

const Register register_lights("lights", write_lights);

}  // namespace
}  // namespace ov::demo
