// The demo's tracking and pet: Bob is a ranger, so the Track button lists the zone's people with
// every option, and a small orc companion, Gnash, waits beside him in each zone with two buffs
// of the demo spell list; a moss whelp keeps to the heather left of the courtyard, one more row
// in another consider colour. Spawn ids 110..129 are this feature's.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

void add_tracking_and_pet(Json& scenario) {
    scenario["tracking"] = {{"class", 4}};
    scenario["pet"] = {{"id", 110},   {"name", "Gnash"},        {"race", 54},         {"level", 1},
                       {"size", 4.0}, {"offset", {6.0, -10.0}}, {"buffs", {202, 204}}};
    scenario["spawns"].push_back({{"id", 111},
                                  {"name", "a_moss_whelp"},
                                  {"npc", true},
                                  {"race", 54},
                                  {"gender", 0},
                                  {"level", 2},
                                  {"size", 4.0},
                                  {"x", -200.0},
                                  {"y", -60.0},
                                  {"z", 2.5},
                                  {"zone", "dunmere2"},
                                  {"path", {{-200.0, -60.0, 2.5}, {-200.0, -20.0, 2.5}}},
                                  {"speed", 3.0}});
}

const RegisterScenarioPart tracking_pet_part("tracking_pet", add_tracking_and_pet);

}  // namespace
}  // namespace ov::demo
