// The demo's reading matter and records: a book in Bob's pack, which the archivist in the
// courtyard also hands over when hailed (spawn ids 130..149 belong to these).
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kArchivist = 130;

Json person(int id, const char* name, bool npc, int race, int gender, float x, float y) {
    return {{"id", id},    {"name", name}, {"npc", npc}, {"race", race}, {"gender", gender},  {"level", npc ? 20 : 12},
            {"size", 6.0}, {"x", x},       {"y", y},     {"z", 3.75},    {"zone", "dunmere2"}};
}

constexpr const char* kLay =
    "I.\n"
    "Where the reeds lean over the Dunmere water, the old wall was raised by hands that did not "
    "wait for spring. Stone on stone they set it, and sang while they worked, and the song is the "
    "one the ferrymen still hum when the fog comes down.\n"
    "\n"
    "II.\n"
    "The warden keeps the gate by day, the heron keeps it by night. Between them walks the scout "
    "who counts the posts, and every post is counted twice, for the marsh has a way of moving them.\n"
    "\n"
    "III.\n"
    "Mind the water, traveller. It is shallow where it looks deep and deep where it looks like a "
    "road. The moss folk know this and do not cross; they stand at the edge and scratch their "
    "heads and wait for someone kinder to build a bridge.\n"
    "\n"
    "IV.\n"
    "We built one. It fell. We built another, and that one stands, because the second time we "
    "asked the moss folk where the stones should go.\n"
    "\n"
    "V.\n"
    "So ends the first part of the lay. The second part is sung only at the winter fires, and "
    "the archivist keeps it under lock, for it names the ones who left and did not come back.\n"
    "\n"
    "\n"
    "(Here the page is torn.)\n";

RegisterScenarioPart readers("readers", [](Json& s) {
    s["spawns"].push_back(person(kArchivist, "Archivist_Quell", true, 1, 1, -14.0f, 128.0f));
    s["books"] = Json::array({{{"file", "DUNMERE_LAY"},
                               {"type", 1},
                               {"text", kLay},
                               {"item", {{"slot", 29}, {"id", 1301}, {"name", "The Lay of Dunmere"}, {"icon", 560}}},
                               {"hail", kArchivist}}});
});

}  // namespace
}  // namespace ov::demo
