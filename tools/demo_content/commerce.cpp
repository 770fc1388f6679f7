// The demo's trade goods, served by the scripted zone server's loot, merchant, bank and trade
// features: a corpse to loot beside the player, a merchant with stock, a player who trades and a
// banker with the player's savings. Spawn ids 90..109 are theirs. The items are those of the demo game data
// (data_tables.cpp), with their icons.
#include <nlohmann/json.hpp>

#include "generator.hpp"
#include "scenario_items.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

/// An actor of the courtyard (server axes; the player stands at (0, 150) facing south).
Json courtyard_spawn(int id, const char* name, bool npc, int race, float x, float y) {
    return {{"id", id},    {"name", name}, {"npc", npc}, {"race", race}, {"gender", 0},       {"level", 4},
            {"size", 6.0}, {"x", x},       {"y", y},     {"z", 3.75},    {"zone", "dunmere2"}};
}

const RegisterScenarioPart loot("loot", [](Json& scenario) {
    Json corpse = courtyard_spawn(90, "a_moss_orc's_corpse", true, 54, 10.0f, 140.0f);
    corpse["corpse"] = true;
    scenario["spawns"].push_back(corpse);
    Json rations = slot_item(2, 1006, "Ration", 537);
    rations["count"] = 3;
    rations["stack"] = 20;
    scenario["corpses"] = Json::array({{{"spawn", 90},
                                        {"coins", {0, 2, 5, 7}},
                                        {"items", Json::array({slot_item(0, 1009, "Torch", 511),
                                                               slot_item(1, 1008, "Bronze Ring", 502), rations})}}});
});

Json offer(unsigned slot, unsigned id, const char* name, unsigned icon, unsigned price) {
    Json o = slot_item(slot, id, name, icon);
    o["price"] = price;
    return o;
}

const RegisterScenarioPart merchant("merchant", [](Json& scenario) {
    Json trader = courtyard_spawn(91, "Merchant_Tobin", true, 1, -4.0f, 104.0f);
    trader["class"] = 41;
    scenario["spawns"].push_back(trader);
    Json rations = offer(0, 1006, "Ration", 537, 5);
    rations["stack"] = 20;
    Json flasks = offer(1, 1007, "Water Flask", 529, 4);
    flasks["stack"] = 20;
    flasks["in_stock"] = 12;
    scenario["merchants"] = Json::array(
        {{{"spawn", 91},
          {"stock",
           Json::array({rations, flasks, offer(2, 1009, "Torch", 511, 2), offer(3, 1001, "Rusty Short Sword", 592, 120),
                        offer(4, 1010, "Iron Shield", 589, 1800), offer(5, 1008, "Bronze Ring", 502, 250000)})}}});
});

const RegisterScenarioPart trade("trade", [](Json& scenario) {
    Json pell = courtyard_spawn(92, "Pell", false, 1, -6.0f, 126.0f);
    pell["level"] = 6;
    scenario["spawns"].push_back(pell);
    Json flasks = slot_item(1, 1007, "Water Flask", 529);
    flasks["count"] = 4;
    flasks["stack"] = 20;
    scenario["traders"] = Json::array({{{"spawn", 92},
                                        {"coins", {1, 3, 0, 0}},
                                        {"items", Json::array({slot_item(0, 1004, "Wooden Staff", 595), flasks})}}});
});

const RegisterScenarioPart bank("bank", [](Json& scenario) {
    Json banker = courtyard_spawn(93, "Banker_Ulla", true, 1, -24.0f, 118.0f);
    banker["class"] = 40;
    banker["gender"] = 1;
    scenario["spawns"].push_back(banker);
    scenario["bank"] = {{"coins", {3, 40, 12, 250}}};
});

// What lies in the bank: named after the inventory's part so that it runs after it and adds to
// its items.
const RegisterScenarioPart bank_items("inventory_bank", [](Json& scenario) {
    const auto inventory = scenario.find("inventory");
    if (inventory == scenario.end() || !inventory->contains("items")) return;
    Json satchel = slot_item(2000, 1005, "Small Backpack", 565);
    satchel["bag_slots"] = 4;
    satchel["bag_size"] = 2;
    satchel["size"] = 2;
    satchel["contents"] = Json::array({{{"index", 0}, {"id", 1008}, {"name", "Bronze Ring"}, {"icon", 502}}});
    Json rations = slot_item(2003, 1006, "Ration", 537);
    rations["count"] = 7;
    rations["stack"] = 20;
    for (Json& i : Json::array({satchel, rations, slot_item(2009, 1010, "Iron Shield", 589)}))
        (*inventory)["items"].push_back(std::move(i));
});

}  // namespace
}  // namespace ov::demo
