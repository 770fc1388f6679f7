// The demo's disciplines: Bob has learned four combat skills. "/disc iron" or the Combat Skills
// window (Alt+C, then S) uses one; the zone server answers with the reuse timer of its group and
// a line saying what happened, so the window's buttons count down. Two names begin with
// "Fearless", so "/disc fear" asks for more and "/disc fearless" takes the exact one. The
// drillmaster (spawn 80, ids 80..89 are the disciplines') stands ready as a target: a discipline
// used with him selected carries his spawn id, which the zone server checks.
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

    scenario["spawns"].push_back({{"id", 80},
                                  {"name", "Drillmaster_Orrin"},
                                  {"npc", true},
                                  {"race", 1},
                                  {"gender", 0},
                                  {"level", 6},
                                  {"size", 6.0},
                                  {"x", -10.0},
                                  {"y", 118.0},
                                  {"z", 3.75},
                                  {"zone", "dunmere2"},
                                  {"emotes", {"Drillmaster Orrin says, 'Show me your discipline.'"}},
                                  {"emote_every", 60.0},
                                  {"first_emote", 18.0}});
}

const RegisterScenarioPart disciplines_part("disciplines", add_disciplines);

}  // namespace
}  // namespace ov::demo
