// Demo game data: a few items and spells, numbered client strings and the spell data file, all
// written in the formats the client's data loader reads. The strings are every one the client
// shows in the demo world: those it says itself (a refused combine, tracking) and those the demo
// servers send (none yet); the demo data test holds the table to the client's lists.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "generator.hpp"

namespace ov::demo {
namespace {

struct DemoItem {
    int id;
    const char* name;
    int icon, ac, dmg, delay, hp, mana;
    long long price;
    int weight, required_level;
};

const DemoItem kItems[] = {
    {1001, "Rusty Short Sword", 592, 0, 5, 26, 0, 0, 120, 50, 0},
    {1002, "Cloth Cap", 639, 1, 0, 0, 0, 0, 8, 5, 0},
    {1003, "Leather Tunic", 624, 5, 0, 0, 5, 0, 450, 80, 0},
    {1004, "Wooden Staff", 595, 0, 7, 40, 0, 5, 300, 40, 0},
    {1005, "Small Backpack", 565, 0, 0, 0, 0, 0, 100, 10, 0},
    {1006, "Ration", 537, 0, 0, 0, 0, 0, 5, 2, 0},
    {1007, "Water Flask", 529, 0, 0, 0, 0, 0, 4, 5, 0},
    {1008, "Bronze Ring", 502, 1, 0, 0, 10, 10, 2500, 1, 10},
    {1009, "Torch", 511, 0, 1, 30, 0, 0, 2, 10, 0},
    {1010, "Iron Shield", 589, 12, 0, 0, 0, 0, 1800, 120, 5},
    // The wand in the pack (inventory.cpp), the forge's ore, coal and bar (forge.cpp) and the book
    // the archivist hands over (readers.cpp): every item of the demo world has its name here.
    {1052, "Ember Wand", 576, 0, 0, 0, 0, 5, 1500, 8, 0},
    {1061, "Iron Ore", 541, 0, 0, 0, 0, 0, 12, 20, 0},
    {1062, "Lump of Coal", 547, 0, 0, 0, 0, 0, 3, 10, 0},
    {1063, "Iron Bar", 553, 0, 0, 0, 0, 0, 60, 25, 0},
    {1301, "The Lay of Dunmere", 560, 0, 0, 0, 0, 0, 40, 5, 0},
};

struct DemoSpell {
    int id;
    const char* name;
    int icon, mana;
    std::vector<int> class_levels;
    int recovery_ms, recast_ms, timer_group;
    int effect_kind, effect_base, effect_max;
};

const DemoSpell kSpells[] = {
    {200, "Minor Healing", 10, 10, {1, 255, 255, 1}, 2500, 1500, 0, 0, 0, 0},
    {201, "Spark", 20, 5, {255, 1, 1}, 2250, 6000, 0, 0, 0, 0},
    // The spell book's (spellbook.cpp): every class learns them at level 1.
    {206, "Skin like Bark", 55, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2500, 0, 0, 0, 0, 0},
    {207, "Flame Lick", 24, 8, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2250, 3000, 0, 0, 0, 0},
    {208, "Minor Ward", 40, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2500, 0, 0, 0, 0, 0},
    {209, "Glimpse", 30, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2500, 0, 0, 0, 0, 0},
    {202, "Strengthen", 35, 20, {5, 255, 8}, 2500, 0, 0, 4, 5, 10},
    {203, "Enduring Breath", 48, 25, {12, 255, 255, 14}, 2500, 0, 0, 14, 1, 0},
    {204, "See Invisible", 52, 25, {16, 9, 255}, 2500, 0, 0, 65, 1, 0},
    {205, "Shrink", 60, 15, {20}, 2500, 12000, 3, 0, 0, 0},
    // Disciplines (the demo's learned list is in disciplines.cpp): reuse groups 4..6, and one
    // outside every group (99), which the client never holds back.
    {280, "Fearless Strike", 70, 0, {}, 0, 0, 4, 0, 0, 0},
    {281, "Ironhide", 71, 0, {}, 0, 0, 5, 0, 0, 0},
    {282, "Fearless", 72, 0, {}, 0, 0, 6, 0, 0, 0},
    {283, "Battle Focus", 73, 0, {}, 0, 0, 99, 0, 0, 0},
};

std::string items_json() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& it : kItems) {
        j[std::to_string(it.id)] = {
            {"n", it.name}, {"ic", it.icon}, {"ac", it.ac},    {"dmg", it.dmg},   {"dly", it.delay},
            {"hp", it.hp},  {"mn", it.mana}, {"pr", it.price}, {"wt", it.weight}, {"rl", it.required_level}};
    }
    // The array form: values in key order, trailing ones left at their defaults.
    j["1011"] = {"Cracked Lantern", 512, 0, 0, 0, 0, 0, 15};
    return j.dump(1) + "\n";
}

std::string spells_json() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& s : kSpells)
        j[std::to_string(s.id)] = {{"n", s.name}, {"ic", s.icon}, {"mn", s.mana}, {"cl", s.class_levels}};
    return j.dump(1) + "\n";
}

/// One "^"-separated row of the spell data file with the fields the client reads filled in.
std::string spell_row(const DemoSpell& s) {
    std::vector<std::string> f(168);
    f[0] = std::to_string(s.id);
    f[1] = s.name;
    f[14] = std::to_string(s.recovery_ms);
    f[15] = std::to_string(s.recast_ms);
    if (s.effect_kind) {
        f[20] = std::to_string(s.effect_base);
        f[44] = std::to_string(s.effect_max);
        f[70] = "1";
        f[86] = std::to_string(s.effect_kind);
    }
    f[167] = std::to_string(s.timer_group);
    std::string row;
    for (std::size_t i = 0; i < f.size(); ++i) row += (i ? "^" : "") + f[i];
    return row;
}

std::string spell_data() {
    std::string out;
    for (const auto& s : kSpells) out += spell_row(s) + "\n";
    return out;
}

const char* const kStrings =
    "ovstr_us demo strings\n"
    "100 Welcome to the demo world.\n"
    "101 %1 tells you, '%2'\n"
    "102 You have been given %1 experience.\n"
    "103 %1 is now %T2.\n"
    "104 ready\n"
    // Combine refused (a bag or a station such as the forge): a stack, a container made for another
    // class or race, an item on the cursor, nothing inside.
    "8504 You cannot combine a stack of more than one. Take the extra items off it first.\n"
    "12010 Your class cannot use this container.\n"
    "12011 Your race cannot use this container.\n"
    "12012 Your race cannot use this container.\n"
    "12013 Your race cannot use this container.\n"
    "12014 Your race cannot use this container.\n"
    "12015 Your race cannot use this container.\n"
    "12016 Your race cannot use this container.\n"
    "12017 Your race cannot use this container.\n"
    "12018 Your race cannot use this container.\n"
    "12019 Your race cannot use this container.\n"
    "12020 Your race cannot use this container.\n"
    "12021 Your race cannot use this container.\n"
    "12022 Your race cannot use this container.\n"
    "12023 Your race cannot use this container.\n"
    "12024 Put down the item on your cursor before you combine.\n"
    "12025 There is nothing in the container to combine.\n"
    // Tracking: the notices and the two side words of the direction reports.
    "12040 You begin tracking %1.\n"
    "12499 You have lost your tracking target.\n"
    "12674 right\n"
    "12675 left\n"
    "12676 %1 is straight ahead.\n"
    "12677 %1 is ahead and to the %2.\n"
    "12678 %1 is to the %2.\n"
    "12679 %1 is behind you and to the %2.\n"
    "12680 %1 is straight behind you.\n"
    "12681 The trail has gone cold; you stop tracking.\n"
    "13140 Players are shown in the tracking list.\n"
    "13141 Players are left out of the tracking list.\n"
    "13142 Only your group is shown in the tracking list.\n"
    "13143 Use /trackplayers on, off or group.\n"
    "13149 The tracking list keeps the order it came in.\n"
    "13150 The tracking list is sorted by distance.\n"
    "13151 The tracking list is sorted by consider colour.\n"
    "13152 The tracking list is sorted by distance, farthest first.\n"
    "13153 The tracking list is sorted by consider colour, weakest first.\n"
    "13154 That is not a tracking option.\n"
    "13155 Only a ranger can sort or filter the tracking list.\n"
    "13162 Use /trackfilter with red, yellow, white, blue, lblue or green.\n"
    "13163 %1 creatures are shown in the tracking list again.\n"
    "13164 %1 creatures are hidden from the tracking list.\n";

}  // namespace

static Register register_data_tables("data_tables", [](const Context& ctx) -> Result<void> {
    if (auto r = write_file(ctx.assets / "items.json", items_json()); !r) return r;
    if (auto r = write_file(ctx.assets / "spells.json", spells_json()); !r) return r;
    if (auto r = write_file(ctx.assets / "clientdata" / "ovstr_us.txt", kStrings); !r) return r;
    return write_file(ctx.assets / "spells_us.txt", spell_data());
});

}  // namespace ov::demo
