// The start-up zone's people beyond the courtyard, spread the way a real zone's are: a pair of
// sentries walking the road on the left and a few moss folk roaming the moor a few hundred units
// out (inside the radar's 700 units), and the moss orcs' camp far ahead on the left (on the zone
// map's 2000 units, past the radar and the fog). Those who speak and trade stay in the courtyard
// round the player. Spawn ids 150..169 are theirs.
//
// Server axes: the player starts at (0, 150) facing the courtyard, along falling y; rising x is
// on the player's right, where the river runs (x 100..200); the moor reaches 1400 units out every
// way.
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

/// One of the moor's people, standing on the ground (a size-s figure's origin 0.625 s above its
/// feet).
Json moor_spawn(int id, const char* name, int race, int gender, int level, float size, float x, float y) {
    return {{"id", id},     {"name", name}, {"npc", true}, {"race", race},       {"gender", gender},  {"level", level},
            {"size", size}, {"x", x},       {"y", y},      {"z", 0.625f * size}, {"zone", "dunmere2"}};
}

/// A walk from the spawn's own place through `points` (x, y) and round again.
void walks(Json& spawn, std::initializer_list<std::array<float, 2>> points, float speed) {
    Json path = Json::array();
    for (const auto& p : points) path.push_back({p[0], p[1], spawn["z"]});
    spawn["path"] = std::move(path);
    spawn["speed"] = speed;
}

void add_population(Json& scenario) {
    Json& spawns = scenario["spawns"];
    // The sentries on the road to the left, one behind the other, 350 to 650 units out.
    Json voss = moor_spawn(150, "Sentry_Voss", 1, 0, 8, 6.0f, -380.0f, 60.0f);
    walks(voss, {{-380.0f, -420.0f}, {-380.0f, 60.0f}}, 8.0f);
    spawns.push_back(voss);
    Json mira = moor_spawn(151, "Sentry_Mira", 4, 1, 8, 6.0f, -380.0f, -20.0f);
    walks(mira, {{-380.0f, -420.0f}, {-380.0f, 60.0f}}, 8.0f);
    spawns.push_back(mira);

    // Moss folk on the moor: a whelp in the heather behind the wall, a forager on the river's far
    // bank and a brute rooting about further ahead.
    Json whelp = moor_spawn(152, "a_heath_whelp", 54, 0, 2, 4.0f, -260.0f, 230.0f);
    walks(whelp, {{-300.0f, 170.0f}, {-260.0f, 230.0f}}, 3.0f);
    spawns.push_back(whelp);
    Json forager = moor_spawn(153, "a_moss_forager", 54, 0, 3, 5.0f, 420.0f, -60.0f);
    walks(forager, {{460.0f, -260.0f}, {420.0f, -60.0f}}, 4.0f);
    spawns.push_back(forager);
    Json brute = moor_spawn(154, "a_moss_brute", 54, 0, 7, 8.0f, -120.0f, -480.0f);
    walks(brute, {{80.0f, -520.0f}, {-120.0f, -480.0f}}, 5.0f);
    spawns.push_back(brute);

    // The camp, some 1000 units ahead and 400 to the left: the chieftain, his shaman and a cook,
    // and a sentry walking the camp's edge.
    constexpr float kCampX = -420.0f, kCampY = -980.0f;
    spawns.push_back(moor_spawn(160, "Chieftain_Grusk", 54, 0, 14, 8.0f, kCampX, kCampY));
    spawns.push_back(moor_spawn(161, "a_moss_orc_shaman", 54, 0, 11, 6.0f, kCampX + 25.0f, kCampY + 10.0f));
    spawns.push_back(moor_spawn(162, "a_moss_orc_cook", 54, 0, 9, 6.0f, kCampX - 20.0f, kCampY - 15.0f));
    Json watch = moor_spawn(163, "a_moss_orc_sentry", 54, 0, 10, 6.0f, kCampX + 60.0f, kCampY + 60.0f);
    walks(watch,
          {{kCampX - 60.0f, kCampY + 60.0f},
           {kCampX - 60.0f, kCampY - 60.0f},
           {kCampX + 60.0f, kCampY - 60.0f},
           {kCampX + 60.0f, kCampY + 60.0f}},
          6.0f);
    spawns.push_back(watch);
}

const RegisterScenarioPart population_part("population", add_population);

}  // namespace
}  // namespace ov::demo
