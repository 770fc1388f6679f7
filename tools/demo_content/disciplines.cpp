// The demo's disciplines: Bob has learned four combat skills. "/disc iron" or the Combat Skills
// window (Alt+C, then S) uses one; the zone server answers with the reuse timer of its group and
// a line saying what happened, so the window's buttons count down. Two names begin with
// "Fearless", so "/disc fear" asks for more and "/disc fearless" takes the exact one.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

void add_disciplines(nlohmann::ordered_json& scenario) {
    scenario["disciplines"]["learned"] = {
        {{"id", 280}, {"group", 4}, {"seconds", 30}, {"says", "You strike without fear."}},
        {{"id", 281}, {"group", 5}, {"seconds", 90}, {"says", "Your skin hardens like iron."}},
        {{"id", 282}, {"group", 6}, {"seconds", 8}, {"says", "You feel fearless."}},
        {{"id", 283}, {"says", "You focus on the fight."}},
    };
}

const RegisterScenarioPart part("disciplines", add_disciplines);

}  // namespace
}  // namespace ov::demo
