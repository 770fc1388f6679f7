// The demo's reading matter and records: a book in Bob's pack, which the archivist in the
// courtyard also hands over when hailed; Tamsin, a fellow player in the courtyard, and what she
// and Bob wear for an inspection (spawn ids 130..149 belong to these).
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

// Spawn id of the archivist. The book's "hail" field below points at it, which ties the book to
// hailing this spawn.
constexpr int kArchivist = 130;
// Also used as the string key of the inspection entry below.
constexpr int kTamsin = 131;
// No spawn is made here for id 10; it is used only as a key in "inspect".
constexpr int kBob = 10;

// The level depends on `npc` (20 or 12). z 3.75 is 0.625 × 6, the standing height moor_spawn in
// population.cpp gives a size-6 figure.
Json person(int id, const char* name, bool npc, int race, int gender, float x, float y) {
    return {{"id", id},    {"name", name}, {"npc", npc}, {"race", race}, {"gender", gender},  {"level", npc ? 20 : 12},
            {"size", 6.0}, {"x", x},       {"y", y},     {"z", 3.75},    {"zone", "dunmere2"}};
}

// Stored verbatim as the book's "text"; a blank line ("\n\n") separates the stanzas.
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

// The raid: fourteen members in three groups and a few without one, Tamsin leading.
Json raid() {
    // One row of the raid table; `group` and `note` become optional keys.
    struct Member {
        const char* name;
        int group;  // -1: no group
        int class_id, level;
        // Written for every member as "group_leader"; the table marks one member per group.
        bool leads;
        const char* note;
    };
    // Three rows have no group (-1).
    constexpr Member kMembers[] = {{"Tamsin", 0, 2, 24, true, "Calls the pulls; follow her mark."},
                                   {"Bob", 0, 4, 12, false, ""},
                                   {"Odo", 0, 3, 22, false, "Off-tank for the bridge."},
                                   {"Merriweather_Longbottom", 0, 6, 20, false, "Slows on the second wave."},
                                   {"Ysolde", 1, 4, 23, true, ""},
                                   {"Brannock", 1, 9, 21, false, "Pulls with Tamsin."},
                                   {"Ceridwen", 1, 11, 19, false, ""},
                                   {"Havel", 1, 5, 25, false, "Rezzes after the fight, not during."},
                                   {"Isolde", 2, 12, 18, true, ""},
                                   {"Jory", 2, 7, 17, false, ""},
                                   {"Kestrel", 2, 8, 22, false, "Songs: speed, then mana."},
                                   {"Linnet", -1, 10, 16, false, ""},
                                   {"Morwen", -1, 13, 21, false, "Late; joins at the gate."},
                                   {"Nim", -1, 14, 15, false, ""}};
    // Rows are emitted in table order, and ordered_json keeps each object's keys in insertion
    // order.
    Json members = Json::array();
    for (const Member& m : kMembers) {
        Json j = {{"name", m.name}, {"class", m.class_id}, {"level", m.level}, {"group_leader", m.leads}};
        // Ungrouped members get no "group" key at all rather than -1.
        if (m.group >= 0) j["group"] = m.group;
        // Testing the first character skips empty notes, so a "" note leaves out the "note" key.
        if (*m.note) j["note"] = m.note;
        members.push_back(j);
    }
    // The leader is named by string, not by spawn id.
    return {{"leader", "Tamsin"},
            {"locked", true},
            {"motd",
             "Gather at the ferry gate at dusk. Bring reeds for the second bridge; the moss folk will "
             "show us where the stones go. No pulling before Tamsin calls it."},
            {"members", members}};
}

// The guild: fifteen wardens, four of them in the courtyard's zone now, and the guild's message of
// the day, which names the guild in the chat at every zone entry.
Json guild() {
    // Unlike the raid's Member, level comes before class_id here, so the table's columns differ
    // between the two.
    struct Member {
        const char* name;
        int level, class_id, rank, zone;
        const char* note;
    };
    constexpr Member kMembers[] = {{"Hale", 30, 1, 2, 2, "Keeps the gate."},
                                   {"Tamsin", 24, 2, 1, 2, "Ferry and bridges."},
                                   {"Bob", 12, 4, 0, 2, ""},
                                   {"Anwen", 27, 6, 1, 1, "The old zone's keeper."},
                                   {"Odo", 22, 3, 0, 0, ""},
                                   {"Ysolde", 23, 4, 0, 0, "Tracks the moss folk."},
                                   {"Brannock", 21, 9, 0, 0, ""},
                                   {"Ceridwen", 19, 11, 0, 0, "Apprentice to the archivist."},
                                   {"Havel", 25, 5, 0, 0, ""},
                                   {"Isolde", 18, 12, 0, 0, ""},
                                   {"Jory", 17, 7, 0, 0, ""},
                                   {"Kestrel", 22, 8, 3, 0, "Keeper of songs."},
                                   {"Linnet", 16, 10, 0, 0, ""},
                                   {"Morwen", 21, 13, 0, 0, ""},
                                   {"Nim", 15, 14, 0, 0, ""}};
    // Unlike the raid, every guild member gets a "note" key, empty or not.
    Json members = Json::array();
    for (const Member& m : kMembers)
        members.push_back({{"name", m.name},
                           {"level", m.level},
                           {"class", m.class_id},
                           {"rank", m.rank},
                           {"zone", m.zone},
                           {"note", m.note}});
    return {{"id", 7},
            {"name", "Wardens of Dunmere"},
            {"members", members},
            {"motd", "Reeds for the second bridge by the ferry gate before dusk."},
            {"motd_by", "Hale"}};
}

// Appends two spawns to the scenario's "spawns" but assigns "inspect", "raid", "guild" and "books"
// outright, replacing any earlier values of those keys.
RegisterScenarioPart readers("readers", [](Json& s) {
    // npc true, so person gives level 20.
    s["spawns"].push_back(person(kArchivist, "Archivist_Quell", true, 1, 1, -14.0f, 128.0f));
    // npc false, so this figure is marked as a player and gets level 12.
    s["spawns"].push_back(person(kTamsin, "Tamsin", false, 1, 1, 8.0f, 110.0f));
    // Worn slots: 0 charm, 2 head, 5 neck, 7 arms, 12 hands, 13 primary, 14 secondary, 17 chest,
    // 18 legs, 19 feet, 20 waist.
    auto item = [](const char* name, int icon) { return Json{{"name", name}, {"icon", icon}}; };
    // Entries are keyed by spawn id as a string, and items by worn-slot number as a string. The
    // second entry has only a message and no "items".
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
                    // Bob inspecting himself sees what he wears in his inventory.
                    {std::to_string(kBob), {{"message", "New to Dunmere."}}}};
    s["raid"] = raid();
    s["guild"] = guild();
    // The single book's "hail" is the archivist's spawn id, which links the book to that spawn.
    // Its "item" describes the copy with slot 29 and item id 1301.
    s["books"] = Json::array({{{"file", "DUNMERE_LAY"},
                               {"type", 1},
                               {"text", kLay},
                               {"item", {{"slot", 29}, {"id", 1301}, {"name", "The Lay of Dunmere"}, {"icon", 560}}},
                               {"hail", kArchivist}}});
});

}  // namespace
}  // namespace ov::demo
