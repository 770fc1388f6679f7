// The zone features of the scripted servers, in the order they answer. Each factory returns
// nothing when the scenario does not ask for its feature.
#include <nlohmann/json.hpp>

#include "support/scripted_feature.hpp"

namespace ov::test {

// These declarations are matched to their definitions by name and signature at link time; their
// order here means nothing, only the table's order below does.
std::unique_ptr<ZoneFeature> make_tracking_pet_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_chat_commands_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_disciplines_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_books_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_inspect_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_raid_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_guild_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_spellbook_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_loot_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_merchant_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_trade_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_inventory_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_socials_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_bank_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_world_containers_feature(const nlohmann::ordered_json& scenario);
std::unique_ptr<ZoneFeature> make_item_casts_feature(const nlohmann::ordered_json& scenario);

// Features come out in table order, which is the order they answer. Inventory stands before books
// here, unlike in the declarations above.
std::vector<std::unique_ptr<ZoneFeature>> make_zone_features(const nlohmann::ordered_json& scenario) {
    using Factory = std::unique_ptr<ZoneFeature> (*)(const nlohmann::ordered_json&);
    // One entry per line, so that features added side by side merge cleanly.
    // clang-format off
    static constexpr Factory kFactories[] = {
        &make_tracking_pet_feature,
        &make_chat_commands_feature,
        &make_disciplines_feature,
        &make_inventory_feature,
        &make_books_feature,
        &make_inspect_feature,
        &make_raid_feature,
        &make_guild_feature,
        &make_spellbook_feature,
        &make_loot_feature,
        &make_merchant_feature,
        &make_trade_feature,
        &make_socials_feature,
        &make_bank_feature,
        &make_world_containers_feature,
        &make_item_casts_feature,
    };
    // clang-format on
    std::vector<std::unique_ptr<ZoneFeature>> out;
    // A factory that returns null leaves its feature out, so a scenario that asks for nothing
    // yields an empty list.
    for (Factory make : kFactories)
        if (make)
            if (auto f = make(scenario)) out.push_back(std::move(f));
    // Each feature is owned by the returned vector; its position is its turn to answer.
    return out;
}

}  // namespace ov::test
