// The demo's reading matter and records: a book in Bob's pack, which the archivist in the
// courtyard also hands over when hailed; Tamsin, a fellow player in the courtyard, and what she
// and Bob wear for an inspection (spawn ids 130..149 belong to these).
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kArchivist = 130;
constexpr int kTamsin = 131;
constexpr int kBob = 10;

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
    s["spawns"].push_back(person(kTamsin, "Tamsin", false, 1, 1, 8.0f, 110.0f));
    // Worn slots: 0 charm, 2 head, 5 neck, 7 arms, 12 hands, 13 primary, 14 secondary, 17 chest,
    // 18 legs, 19 feet, 20 waist.
    auto item = [](const char* name, int icon) { return Json{{"name", name}, {"icon", icon}}; };
    s["inspect"] = {{std::to_string(kTamsin),
                     {{"items",
                       {{"0", item("Heron Feather Charm", 503)},
                        {"2", item("Marsh Reed Circlet", 518)},
                        {"5", item("Ferryman's Token", 524)},
                        {"7", item("Oiled Leather Sleeves", 531)},
                        {"12", item("Fishing Gloves", 537)},
                        {"13", item("Warden's Spear", 545)},
                        {"14", item("Painted Buckler", 552)},
                        {"17", item("Oiled Leather Jerkin", 560)},
                        {"18", item("Waders", 566)},
                        {"19", item("Mud-caked Boots", 571)},
                        {"20", item("Rope Belt", 579)}}},
                      {"message", "Tamsin of the ferry. Ask me about the second bridge."}}},
                    {std::to_string(kBob),
                     {{"items", {{"13", item("Training Sword", 540)}, {"17", item("Patched Tunic", 561)}}},
                      {"message", "New to Dunmere."}}}};
    s["books"] = Json::array({{{"file", "DUNMERE_LAY"},
                               {"type", 1},
                               {"text", kLay},
                               {"item", {{"slot", 29}, {"id", 1301}, {"name", "The Lay of Dunmere"}, {"icon", 560}}},
                               {"hail", kArchivist}}});
});

}  // namespace
}  // namespace ov::demo
