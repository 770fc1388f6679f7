// The demo's spell book: Bob is a ranger with six spells in his book (four on the first spread,
// two on the second) and nothing memorised. Ctrl+B opens the book and sits him down; a left
// click on a spell and then on an empty gem memorises it, a right click on a spell and another
// slot moves or swaps them; the zone server answers each request. Spawn ids 60..69 are this
// feature's (it has no people of its own).
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

const RegisterScenarioPart spellbook_part("spellbook", [](Json& scenario) {
    Json book = Json::array();
    const std::pair<int, int> spells[] = {{0, 200}, {1, 206}, {2, 207}, {5, 208}, {16, 209}, {17, 203}};
    for (const auto& [slot, id] : spells) book.push_back({{"slot", slot}, {"id", id}});
    scenario["spellbook"] = {{"class", 4}, {"book", book}};
});

}  // namespace
}  // namespace ov::demo
