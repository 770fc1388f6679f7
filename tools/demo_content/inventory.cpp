// The demo player's belongings, served by the scripted zone server's inventory feature: worn
// clothes and arms, two stacks to split, a backpack with a few things in it, a staff and a wand
// with the details the Item Details view shows (the wand's effect casts Spark), and a purse whose silver carries over
// into gold when it is shown. The items are those of the demo game data (data_tables.cpp), with their icons.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

Json inventory_item(unsigned slot_or_index, bool content, unsigned id, const char* name, unsigned icon) {
    return {{content ? "index" : "slot", slot_or_index}, {"id", id}, {"name", name}, {"icon", icon}};
}

Json stack(Json i, unsigned count, unsigned limit) {
    i["count"] = count;
    i["stack"] = limit;
    return i;
}

const RegisterScenarioPart inventory_part("inventory", [](Json& scenario) {
    Json backpack = inventory_item(23, false, 1005, "Small Backpack", 565);
    backpack["bag_slots"] = 4;
    backpack["bag_size"] = 2;
    backpack["size"] = 2;
    backpack["contents"] = Json::array({inventory_item(0, true, 1009, "Torch", 511),
                                        stack(inventory_item(1, true, 1007, "Water Flask", 529), 5, 20),
                                        inventory_item(2, true, 1011, "Cracked Lantern", 512)});
    // What the Item Details view shows of the staff and the wand: their flags, where they are
    // worn, who may use them, their weight and statistics, and the wand's cast timing.
    Json staff = inventory_item(25, false, 1004, "Wooden Staff", 595);
    staff["size"] = 3;
    staff["details"] = {{"38", 1},  {"9", 8192}, {"52", 65535}, {"53", 65535}, {"5", 40}, {"21", 2}, {"27", 3},
                        {"29", 10}, {"30", 4},   {"50", 9},     {"44", 35},    {"40", 1}, {"19", 5}};
    Json wand = inventory_item(27, false, 1052, "Ember Wand", 576);
    wand["click"] = 201;
    wand["details"] = {{"38", 1}, {"105", 1},   {"9", 16384}, {"52", 6152},
                       {"5", 8},  {"39", 5000}, {"119", 12},  {"137", 1}};
    scenario["inventory"] = {
        {"coins", {12, 7, 35, 9}},
        {"items",
         Json::array(
             {inventory_item(2, false, 1002, "Cloth Cap", 639), inventory_item(17, false, 1003, "Leather Tunic", 624),
              inventory_item(13, false, 1001, "Rusty Short Sword", 592),
              inventory_item(14, false, 1010, "Iron Shield", 589), inventory_item(15, false, 1008, "Bronze Ring", 502),
              stack(inventory_item(22, false, 1006, "Ration", 537), 20, 20), backpack,
              stack(inventory_item(24, false, 1007, "Water Flask", 529), 12, 20), staff, wand})},
    };
});

}  // namespace
}  // namespace ov::demo
