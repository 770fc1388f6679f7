// The demo's share for socials: Crier Odo stands in the courtyard and repeats what the player
// says aloud (the scripted servers' "socials" feature), so a social made in the social editor
// and pressed on the hot bar is heard line by line, pauses included.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

// The socials' spawn ids are 70..79.
constexpr int kCrier = 70;

void add_socials(Json& scenario) {
    Json crier = {{"id", kCrier}, {"name", "Crier_Odo"}, {"npc", true}, {"race", 1}, {"gender", 0},       {"level", 4},
                  {"size", 6.0},  {"x", -15.0},          {"y", 132.0},  {"z", 3.75}, {"zone", "dunmere2"}};
    scenario["spawns"].push_back(std::move(crier));
    scenario["socials"] = {{"listener", kCrier}};
}

const RegisterScenarioPart socials_part("socials", add_socials);

}  // namespace
}  // namespace ov::demo
