// The demo's two zones. The start-up zone (assets/zones/dunmere2/dunmere2.gltf, zone id 2): a
// tiled courtyard with a wall, a river along its side and a zone line at its north edge, in a
// moor that reaches 1400 units out every way (where the zone's patrols, creatures and camp are),
// with the BSP files that mark the water region and the zone line, and the zone's door and
// ground-object models. The second zone (assets/zones/dunmere/dunmere.gltf, zone id 1): a small
// floor with a pillar, and BSP files of its own (which the breath meter needs to know the
// player's head is out of water) with the zone line back at its edge. "zone_points.json" holds
// the same way back as a circle, for a client that finds no BSP files. "demo_scenario.json"
// tells the scripted servers (tools/scripted_servers) the demo world: zones, doors, objects and
// people.
//
// Regions of the start-up zone (world coordinates, y up): x > 180 is region 3, the zone line to
// zone 1; otherwise 100 < z < 200 is region 2, the river; the rest is region 1. The moor is
// symmetric round the courtyard, so the middle of the zone (where an offline walk starts) stays
// the courtyard's. Regions of the second zone: x > 60 is region 2, the zone line to zone 2; the
// rest is region 1.
#include <stb_image_write.h>

#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr float kHalfSize = 200.0f;
constexpr int kTiles = 8;
constexpr float kZoneLineX = 180.0f;
constexpr float kWaterZ = 100.0f;
constexpr float kRiverFarZ = 200.0f;
// The moor round the courtyard: 200-unit tiles out to 1400 units every way.
constexpr float kMoorHalfSize = 1400.0f;
constexpr float kMoorTile = 200.0f;
constexpr float kSecondZoneLineX = 60.0f;

/// Vertex and index arrays of one primitive.
struct Prim {
    std::vector<float> pos, nrm, uv;
    std::vector<std::uint32_t> idx;

    /// A box between two corners, every face outward.
    void box(std::array<float, 3> lo, std::array<float, 3> hi, float uv_scale) {
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        quad({hi[0], lo[1], lo[2]}, {0, dy, 0}, {0, 0, dz}, {1, 0, 0}, uv_scale);
        quad(lo, {0, 0, dz}, {0, dy, 0}, {-1, 0, 0}, uv_scale);
        quad({lo[0], hi[1], lo[2]}, {0, 0, dz}, {dx, 0, 0}, {0, 1, 0}, uv_scale);
        quad(lo, {dx, 0, 0}, {0, 0, dz}, {0, -1, 0}, uv_scale);
        quad({lo[0], lo[1], hi[2]}, {dx, 0, 0}, {0, dy, 0}, {0, 0, 1}, uv_scale);
        quad(lo, {0, dy, 0}, {dx, 0, 0}, {0, 0, -1}, uv_scale);
    }
    /// A quad from corner `o` along edges `u` and `v` (counter-clockwise seen from u x v).
    void quad(std::array<float, 3> o, std::array<float, 3> u, std::array<float, 3> v, std::array<float, 3> n,
              float uv_scale) {
        const auto base = static_cast<std::uint32_t>(pos.size() / 3);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) pos.push_back(o[k] + c[0] * u[k] + c[1] * v[k]);
            nrm.insert(nrm.end(), n.begin(), n.end());
            uv.insert(uv.end(), {c[0] * uv_scale, c[1] * uv_scale});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

class Writer {
public:
    Json doc = {{"asset", {{"version", "2.0"}, {"generator", "ov_demo_content"}}},
                {"scenes", Json::array()},
                {"nodes", Json::array()},
                {"meshes", Json::array()},
                {"materials", Json::array()},
                {"images", Json::array()},
                {"textures", Json::array()},
                {"accessors", Json::array()},
                {"bufferViews", Json::array()}};
    std::vector<std::uint8_t> bin;

    int accessor(const void* data, std::size_t bytes, int component, const char* type, std::size_t count) {
        while (bin.size() % 4) bin.push_back(0);
        const std::size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", component},
                                    {"count", count},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    Json primitive(const Prim& p, int material) {
        const int pos = accessor(p.pos.data(), p.pos.size() * 4, 5126, "VEC3", p.pos.size() / 3);
        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (std::size_t i = 0; i < p.pos.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], p.pos[i]);
            hi[i % 3] = std::max(hi[i % 3], p.pos[i]);
        }
        doc["accessors"][static_cast<std::size_t>(pos)]["min"] = lo;
        doc["accessors"][static_cast<std::size_t>(pos)]["max"] = hi;
        return {{"attributes",
                 {{"POSITION", pos},
                  {"NORMAL", accessor(p.nrm.data(), p.nrm.size() * 4, 5126, "VEC3", p.nrm.size() / 3)},
                  {"TEXCOORD_0", accessor(p.uv.data(), p.uv.size() * 4, 5126, "VEC2", p.uv.size() / 2)}}},
                {"indices", accessor(p.idx.data(), p.idx.size() * 4, 5125, "SCALAR", p.idx.size())},
                {"material", material}};
    }
    int material(Json m, const char* texture = nullptr) {
        if (texture) {
            doc["images"].push_back({{"uri", texture}});
            doc["textures"].push_back({{"source", doc["images"].size() - 1}});
            m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", doc["textures"].size() - 1}};
        }
        doc["materials"].push_back(std::move(m));
        return static_cast<int>(doc["materials"].size() - 1);
    }
    void node(const std::string& name, const std::string& mesh_name, Json primitives) {
        doc["meshes"].push_back({{"name", mesh_name}, {"primitives", std::move(primitives)}});
        doc["nodes"].push_back({{"name", name}, {"mesh", doc["meshes"].size() - 1}});
    }
    /// Writes "<dir>/<name>.gltf" and its buffer with every node in one scene.
    Result<void> write(const std::filesystem::path& dir, const std::string& name) {
        Json nodes = Json::array();
        for (std::size_t i = 0; i < doc["nodes"].size(); ++i) nodes.push_back(i);
        doc["scenes"] = Json::array({{{"nodes", nodes}}});
        doc["scene"] = 0;
        doc["buffers"] = Json::array({{{"uri", name + ".bin"}, {"byteLength", bin.size()}}});
        if (auto r = write_file(dir / (name + ".bin"),
                                std::string_view(reinterpret_cast<const char*>(bin.data()), bin.size()));
            !r)
            return r;
        return write_file(dir / (name + ".gltf"), doc.dump(1));
    }
};

/// A small solid-colour PNG with a faint checker, so textures exist on disk.
Result<void> write_png(const std::filesystem::path& path, std::array<std::uint8_t, 3> rgb) {
    constexpr int kSide = 16;
    std::vector<std::uint8_t> px(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c)
                px[std::size_t((y * kSide + x) * 3 + c)] =
                    std::uint8_t(rgb[std::size_t(c)] - (((x / 4 + y / 4) % 2) ? 12 : 0));
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), std::size_t(size));
        },
        &out, kSide, kSide, 3, px.data(), kSide * 3);
    return write_file(path, out);
}

/// The BSP region table of a zone whose regions all see each other: each region's centre (world
/// coordinates) and its visible set.
Json open_regions(const std::vector<std::array<float, 3>>& centres) {
    Json all = Json::array();
    for (std::size_t r = 1; r <= centres.size(); ++r) all.push_back(r);
    Json regions = {{"region_count", centres.size()}, {"regions", Json::array()}};
    for (std::size_t r = 0; r < centres.size(); ++r)
        regions["regions"].push_back({{"id", r + 1},
                                      {"bounds", {centres[r][0], centres[r][1], centres[r][2], 100}},
                                      {"byte_entries", true},
                                      {"visibility_lists", Json::array({{{"visible", all}}})}});
    return regions;
}

Result<void> write_zone(const Context& ctx) {
    const auto dir = ctx.assets / "zones" / "dunmere2";
    Writer w;
    const int light =
        w.material({{"name", "floor_light"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.55, 0.5, 0.4, 1.0}}}}});
    const int dark =
        w.material({{"name", "floor_dark"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.4, 0.36, 0.3, 1.0}}}}});
    const int heath =
        w.material({{"name", "moor_heath"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.36, 0.4, 0.27, 1.0}}}}});
    const int peat =
        w.material({{"name", "moor_peat"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.32, 0.34, 0.24, 1.0}}}}});
    const int stone = w.material({{"name", "wall_stone"}, {"doubleSided", true}}, "stone.png");
    const int water = w.material({{"name", "pool"},
                                  {"alphaMode", "BLEND"},
                                  {"doubleSided", true},
                                  {"pbrMetallicRoughness", {{"baseColorFactor", {0.6, 0.8, 1.0, 0.6}}}},
                                  {"extras", {{"quorvane_collision_solid", false}}}},
                                 "water01.png");

    // Floor: alternating tiles, counter-clockwise seen from above (+y).
    Prim tiles[2];
    const float step = 2 * kHalfSize / kTiles;
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j)
            tiles[(i + j) % 2].quad({-kHalfSize + i * step, 0, -kHalfSize + j * step + step}, {step, 0, 0},
                                    {0, 0, -step}, {0, 1, 0}, 1.0f);
    w.node("floor", "region_1_2_3_floor", Json::array({w.primitive(tiles[0], light), w.primitive(tiles[1], dark)}));

    // The moor: the same ground level, larger tiles, every one outside the courtyard.
    Prim moor[2];
    const int moor_tiles = static_cast<int>(2 * kMoorHalfSize / kMoorTile);
    for (int i = 0; i < moor_tiles; ++i)
        for (int j = 0; j < moor_tiles; ++j) {
            const float x = -kMoorHalfSize + i * kMoorTile, z = -kMoorHalfSize + j * kMoorTile;
            if (x >= -kHalfSize && x < kHalfSize && z >= -kHalfSize && z < kHalfSize) continue;
            moor[(i + j) % 2].quad({x, 0, z + kMoorTile}, {kMoorTile, 0, 0}, {0, 0, -kMoorTile}, {0, 1, 0}, 4.0f);
        }
    w.node("moor", "region_1_2_3_moor", Json::array({w.primitive(moor[0], heath), w.primitive(moor[1], peat)}));

    // A wall north of the start point, facing it.
    Prim wall;
    wall.quad({-40, 0, -60}, {80, 0, 0}, {0, 20, 0}, {0, 0, 1}, 4.0f);
    w.node("wall", "region_1_wall", Json::array({w.primitive(wall, stone)}));

    // The river's surface, slightly above the floor, over the water region: from the zone line
    // to the moor's far edge.
    Prim pool;
    pool.quad({-kMoorHalfSize, 0.5f, kRiverFarZ}, {kZoneLineX + kMoorHalfSize, 0, 0}, {0, 0, -(kRiverFarZ - kWaterZ)},
              {0, 1, 0}, 8.0f);
    w.node("pool", "region_2_pool", Json::array({w.primitive(pool, water)}));

    if (auto r = w.write(dir, "dunmere2"); !r) return r;
    if (auto r = write_png(dir / "stone.png", {150, 140, 125}); !r) return r;
    if (auto r = write_png(dir / "water01.png", {70, 110, 160}); !r) return r;

    // Node 0 splits at the zone line, node 2 at the river's near bank and node 3 at its far bank.
    const std::string tree =
        "# demo zone regions\n"
        "1,0,0," +
        std::to_string(-kZoneLineX) +
        ",1,2\n"
        "3,Zoneline,Absolute,1\n"
        "0,0,1," +
        std::to_string(-kWaterZ) +
        ",3,6\n"
        "0,0,1," +
        std::to_string(-kRiverFarZ) +
        ",4,5\n"
        "1\n"
        "2,Water\n"
        "1\n";
    if (auto r = write_file(dir / "bsp_tree.txt", tree); !r) return r;
    return write_file(dir / "bsp_regions.json", open_regions({{0, 0, 0}, {0, 0, 150}, {190, 0, 0}}).dump(1));
}

/// One-material model of a box, with its texture beside it.
Result<void> write_box_model(const std::filesystem::path& dir, const std::string& name, std::array<float, 3> lo,
                             std::array<float, 3> hi, std::array<std::uint8_t, 3> rgb) {
    Writer w;
    Prim p;
    p.box(lo, hi, 1.0f);
    const std::string texture = name + ".png";
    const int m = w.material({{"name", name}}, texture.c_str());
    w.node(name, name, Json::array({w.primitive(p, m)}));
    if (auto r = w.write(dir, name); !r) return r;
    return write_png(dir / texture, rgb);
}

/// The start-up zone's door (a wooden leaf hinged at the model's origin, 10 wide and 14 tall) and
/// its ground objects (a crate in the zone's folder, a dropped blade among the shared models).
Result<void> write_zone_objects(const Context& ctx) {
    const auto objects = ctx.assets / "zones" / "dunmere2" / "objects";
    if (auto r = write_box_model(objects, "door_wood", {0, 0, -0.5f}, {10, 14, 0.5f}, {120, 80, 45}); !r) return r;
    if (auto r = write_box_model(objects, "crate", {-1.5f, 0, -1.5f}, {1.5f, 3, 1.5f}, {150, 110, 60}); !r) return r;
    return write_box_model(ctx.assets / "objects" / "global", "it63", {-0.3f, 0, -1.5f}, {0.3f, 0.2f, 1.5f},
                           {190, 190, 200});
}

/// The second zone: a meadow floor with a pillar, and its two BSP regions.
Result<void> write_second_zone(const Context& ctx) {
    constexpr float kHalf = 80.0f;
    constexpr int kSide = 4;
    const auto dir = ctx.assets / "zones" / "dunmere";
    Writer w;
    const int grass =
        w.material({{"name", "grass"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.35, 0.5, 0.3, 1.0}}}}});
    const int moss =
        w.material({{"name", "moss"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.3, 0.44, 0.26, 1.0}}}}});
    const int stone = w.material({{"name", "pillar_stone"}}, "pillar.png");
    Prim tiles[2];
    const float step = 2 * kHalf / kSide;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            tiles[(i + j) % 2].quad({-kHalf + i * step, 0, -kHalf + j * step + step}, {step, 0, 0}, {0, 0, -step},
                                    {0, 1, 0}, 1.0f);
    w.node("floor", "region_1_2_floor", Json::array({w.primitive(tiles[0], grass), w.primitive(tiles[1], moss)}));
    Prim pillar;
    pillar.box({-4, 0, -24}, {4, 24, -16}, 2.0f);
    w.node("pillar", "region_1_pillar", Json::array({w.primitive(pillar, stone)}));
    if (auto r = w.write(dir, "dunmere"); !r) return r;
    if (auto r = write_png(dir / "pillar.png", {135, 130, 120}); !r) return r;
    // Node 0 splits at the zone line.
    const std::string tree =
        "# second demo zone regions\n1,0,0," + std::to_string(-kSecondZoneLineX) + ",1,2\n2,Zoneline,Absolute,2\n1\n";
    if (auto r = write_file(dir / "bsp_tree.txt", tree); !r) return r;
    return write_file(dir / "bsp_regions.json", open_regions({{0, 0, 0}, {70, 0, 0}}).dump(1));
}

/// The zone points file: the way back from the second zone, a circle at its east edge (game
/// y 60 is render x 60), for a client that finds no BSP files there.
Result<void> write_zone_points(const Context& ctx) {
    const Json points = {{"dunmere", Json::array({{{"x", 0.0}, {"y", 60.0}, {"z", 0.0}, {"t", 2}}})}};
    return write_file(ctx.assets / "zone_points.json", points.dump(1));
}

/// One actor of the demo: standing on the floor (its size-6 figure's origin 3.75 above its feet).
Json demo_spawn(int id, const char* name, bool npc, int race, int gender, float x, float y, const char* zone) {
    return {{"id", id},    {"name", name}, {"npc", npc}, {"race", race}, {"gender", gender}, {"level", npc ? 4 : 1},
            {"size", 6.0}, {"x", x},       {"y", y},     {"z", 3.75},    {"zone", zone}};
}

/// What the scripted servers serve for the demo (tools/scripted_servers, started by
/// scripts/demo.sh): the zone names by id and the names they are shown by, the start-up zone's
/// door and ground objects, the player's character in each zone, a few people who walk and emote,
/// the time when the servers start (their clock runs on across zone changes) and the weather, and
/// the zones' looks: the start-up zone's sky follows the time of day (the demo sky set has its
/// colours) over a pale haze.
/// Server axes: game x is the render z axis and game y the render x axis; the zone line is
/// at game y 180, the wall at game x -60.
Result<void> write_scenario(const Context& ctx) {
    Json door = {{"name", "DOOR_WOOD"}, {"id", 1},   {"x", -60.0}, {"y", 60.0}, {"z", 0.0},
                 {"heading", 0},        {"type", 0}, {"size", 100}};
    Json objects = Json::array({{{"id", 1}, {"name", "IT63_ACTORDEF"}, {"x", -20.0}, {"y", 30.0}, {"z", 0.0}},
                                {{"id", 2}, {"name", "CRATE_ACTORDEF"}, {"x", -30.0}, {"y", 40.0}, {"z", 0.0}}});
    // The player's character: a level 12 Hearthkin ranger, as the raid and guild rosters have him,
    // the same in the character list (with his deity, which only the list shows) and in the world.
    constexpr int kRace = 1, kGender = 0, kLevel = 12, kClass = 4, kDeity = 214;
    const Json character = {{"name", "Bob"}, {"level", kLevel},   {"class", kClass},
                            {"race", kRace}, {"gender", kGender}, {"deity", kDeity}};
    // In either zone, with the speeds the movement needs.
    Json bob = demo_spawn(10, "Bob", false, kRace, kGender, 0.0f, 150.0f, "dunmere2");
    // In the second zone well clear of the circle of its way back (40 round game (0, 60)): one
    // on its edge would send the player back at once.
    Json bob_away = demo_spawn(10, "Bob", false, kRace, kGender, 30.0f, 0.0f, "dunmere");
    for (Json* b : {&bob, &bob_away}) {
        (*b)["level"] = kLevel;
        (*b)["class"] = kClass;
        (*b)["run_speed"] = 0.7;
        (*b)["walk_speed"] = 0.3;
    }
    bob["heading"] = 256.0;  // facing the courtyard (south), the zone line behind
    Json warden = demo_spawn(20, "Warden_Hale", true, 1, 0, 20.0f, 125.0f, "dunmere2");
    warden["emotes"] = {"Warden Hale waves.", "Warden Hale says, 'Mind the water, traveller.'"};
    // The people speak now and then, a line every twenty seconds or so between them, so that a
    // player's own lines stay in the chat box for a while: each says its first some seconds in.
    warden["emote_every"] = 45.0;
    warden["first_emote"] = 4.0;
    warden["emote_animation"] = 29;
    // The scout walks her round ahead of the courtyard, 240 to 470 units out; the moss orc paces
    // the river's bank further on.
    Json scout = demo_spawn(21, "Scout_Ilsa", true, 4, 1, -140.0f, -80.0f, "dunmere2");
    scout["path"] =
        Json::array({{-140.0, -300.0, 3.75}, {70.0, -300.0, 3.75}, {70.0, -80.0, 3.75}, {-140.0, -80.0, 3.75}});
    scout["speed"] = 12.0;
    Json brute = demo_spawn(22, "a_moss_orc", true, 54, 0, 88.0f, -360.0f, "dunmere2");
    brute["path"] = Json::array({{88.0, -540.0, 3.75}, {88.0, -360.0, 3.75}});
    brute["speed"] = 6.0;
    brute["emotes"] = {"A moss orc grunts.", "A moss orc scratches its head."};
    brute["emote_every"] = 80.0;
    brute["first_emote"] = 30.0;
    brute["emote_animation"] = 29;
    Json keeper = demo_spawn(23, "Keeper_Anwen", true, 4, 1, 10.0f, -10.0f, "dunmere");
    keeper["path"] = Json::array({{10.0, -10.0, 3.75}, {-10.0, -10.0, 3.75}, {-10.0, 10.0, 3.75}, {10.0, 10.0, 3.75}});
    keeper["speed"] = 5.0;
    keeper["emotes"] = {"Keeper Anwen hums softly.", "Keeper Anwen bows."};
    keeper["emote_every"] = 40.0;
    keeper["first_emote"] = 6.0;
    keeper["emote_animation"] = 48;
    Json scenario = {{"server_name", "Quorvane Demo"},
                     {"other_server", false},
                     {"characters", Json::array({character})},
                     {"zone_short", "dunmere2"},
                     {"zone_long", "Dunmere Reach"},
                     {"zones", {{"1", "dunmere"}, {"2", "dunmere2"}}},
                     {"zone_long_names", {{"dunmere", "Dunmere Meadow"}}},
                     {"doors", {{"dunmere2", Json::array({door})}}},
                     {"objects", {{"dunmere2", objects}}},
                     {"looks",
                      {{"dunmere2",
                        {{"sky", 1},
                         {"time_type", 2},
                         {"fog", {190, 205, 225}},
                         {"fog_near", 20.0},
                         {"fog_far", 900.0},
                         {"clip_near", 1.0},
                         {"clip_far", 1000.0}}},
                       {"dunmere",
                        {{"fog", {140, 150, 160}},
                         {"fog_near", 100.0},
                         {"fog_far", 700.0},
                         {"clip_near", 2.0},
                         {"clip_far", 1000.0},
                         {"sky", 0}}}}},
                     {"time_of_day", {10, 30}},
                     {"weather", {{"kind", 49}, {"intensity", 3}}},
                     {"food_and_water", {100, 100}},
                     {"player_hp", 100},
                     {"spawns", Json::array({bob, bob_away, warden, scout, brute, keeper})}};
    add_scenario_parts(scenario);
    return write_file(ctx.assets / "demo_scenario.json", scenario.dump(1));
}

Result<void> write_zones(const Context& ctx) {
    for (auto* step : {&write_zone, &write_zone_objects, &write_second_zone, &write_zone_points, &write_scenario})
        if (auto r = step(ctx); !r) return r;
    return {};
}

const Register register_zone("zone", write_zones);

}  // namespace
}  // namespace ov::demo
