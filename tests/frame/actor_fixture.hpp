// Small in-memory actor models for the actor-stage tests: one root node (joint 0) with the two
// hand mounts under it, a square of four vertices on the root, and named clips of given lengths
// in which the root rises one unit a second (so a mount's height tells the clip time).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frame/actor_looks.hpp"
#include "game/entity.hpp"
#include "render/skinned.hpp"

namespace ov::test {

inline skinned::SkinnedModel tiny_model(const std::vector<std::pair<std::string, float>>& clips, bool mounts = true) {
    skinned::SkinnedModel m;
    for (int i = 0; i < 4; ++i) {
        skinned::SkinnedVertex v;
        v.position = {i & 1 ? 0.5f : -0.5f, i & 2 ? 2.0f : 0.0f, 0.0f};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 3, 0, 3, 2};
    m.submeshes.push_back({});
    m.submeshes.back().index_count = 6;
    m.materials = {zone::MaterialDef::gltf_default()};
    m.drop_back_faces = {false};
    m.joints = {0};
    m.inverse_bind = {skinned::kIdentity};
    m.node_names = {"root"};
    m.rest_pose = {skinned::Transform{}};
    m.children = {{}};
    m.roots = {0};
    if (mounts) {
        for (const char* name : {"r_point", "l_point"}) {
            const std::size_t node = m.node_names.size();
            m.node_names.push_back(name);
            skinned::Transform t;
            t.translation = {name[0] == 'r' ? -1.0f : 1.0f, 1.0f, 0.0f};
            m.rest_pose.push_back(t);
            m.children.push_back({});
            m.children[0].push_back(node);
            m.mounts.emplace(name, node);
        }
    }
    m.bounds_min = {-0.5f, 0.0f, 0.0f};
    m.bounds_max = {0.5f, 2.0f, 0.0f};
    for (const auto& [name, seconds] : clips) {
        skinned::Animation a;
        a.duration = seconds;
        skinned::Channel rise;
        rise.node = 0;
        rise.times = {0.0f, seconds};
        rise.values = skinned::Translations{{{0, 0, 0}, {0, seconds, 0}}};
        a.channels.push_back(rise);
        m.animations.emplace(name, std::move(a));
    }
    return m;
}

/// A look with idle "p01" (2 s), walk "l01" (1 s), attack "c01" (0.5 s), death "d05" (1.2 s)
/// and any extra clips.
inline actor_looks::Look tiny_look(std::vector<std::pair<std::string, float>> extra = {}) {
    extra.insert(extra.end(), {{"p01", 2.0f}, {"l01", 1.0f}, {"c01", 0.5f}, {"d05", 1.2f}});
    return actor_looks::make_look(tiny_model(extra));
}

/// An actor of `race` (1: "hum", 4 female: "elf", 54: "orc") at server position (x, y, z).
inline entity::Entity actor(std::uint16_t id, std::uint32_t race, std::uint8_t gender = 0, float x = 0, float y = 0,
                            float z = 0) {
    entity::Entity e;
    e.spawn_id = id;
    e.name = "Actor" + std::to_string(id);
    e.race = race;
    e.gender = gender;
    e.x = x;
    e.y = y;
    e.z = z;
    e.size = 6.0f;
    e.npc = true;
    return e;
}

}  // namespace ov::test
