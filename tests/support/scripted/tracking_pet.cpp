// The zone server's tracking and the player's pet.
//
// Scenario keys (both optional; the feature runs when either is present):
//   "tracking": {"class": 4}
//       the player's class in the profile record (4 tracks with sort orders and colour filters;
//       every class can ask for the list). A track list request (0x5d11, empty) is answered
//       with every living spawn of the zone but the player, the pet included, each with its
//       distance from where the player last reported being; a track-target message (0x7085,
//       u32 spawn id, 0 to stop) is checked and kept.
//   "pet": {"id": 110, "name": "Gnash", "race": 54, "level": 1, "size": 4, "offset": [8, -4],
//           "buffs": [202, 204]}
//       at every zone entry the pet appears beside the player's spawn (its owner), "offset"
//       (game x, y) away, followed by its buffs (0x4e31). Pet commands (0x10a1: u32 code, u32
//       target) are answered in the pet's words; Sit and Stand also change its posture.
// Faults: a list request with a payload, a track target or pet command of the wrong size, a
// target that is not in the zone, an unknown command, an attack on nobody, the player or the
// dead, or a pet command while the player has no pet.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/bytes.hpp"
#include "game/entity_names.hpp"
#include "game/entity_records.hpp"
#include "support/loopback_peer.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kTrackListOpcode = 0x5d11;
constexpr std::uint16_t kTrackTargetOpcode = 0x7085;
constexpr std::uint16_t kPetCommandOpcode = 0x10a1;
constexpr std::uint16_t kNewSpawnOpcode = 0x1860;
constexpr std::uint16_t kPetBuffsOpcode = 0x4e31;
constexpr std::uint16_t kPosture = 14;
constexpr std::uint32_t kStanding = 100, kSitting = 110;
constexpr std::size_t kProfileClass = 12;
constexpr std::uint32_t kAttack = 7, kSit = 9, kStand = 10;

std::uint64_t unsigned_or(const nlohmann::ordered_json& j, const char* key, std::uint64_t fallback) {
    return j.contains(key) && j[key].is_number_unsigned() ? j[key].get<std::uint64_t>() : fallback;
}

bool known_command(std::uint32_t code) { return (code >= 1 && code <= 14) || (code >= 16 && code <= 19); }

class TrackingPet final : public ZoneFeature {
public:
    std::optional<std::uint32_t> player_class;
    std::optional<entity::Entity> pet_template;
    std::array<float, 2> pet_offset{8.0f, -4.0f};
    std::vector<std::uint32_t> buffs;

    void shape_profile(Bytes& profile, const ZoneContext&) const override {
        if (!player_class || profile.size() < kProfileClass + 4) return;
        for (std::size_t k = 0; k < 4; ++k)
            profile[kProfileClass + k] = static_cast<std::uint8_t>(*player_class >> (8 * k));
    }

    void on_zone_entry(const ZoneContext& zone) override {
        player_.reset();
        pet_.reset();
        const entity::Entity* own = zone.own_spawn ? zone.actor(*zone.own_spawn) : nullptr;
        if (own) player_ = std::array<float, 3>{own->x, own->y, own->z};
        if (!pet_template || !own) return;
        entity::Entity pet = *pet_template;
        pet.owner_id = own->spawn_id;
        pet.x = own->x + pet_offset[0];
        pet.y = own->y + pet_offset[1];
        // On the player's floor: an actor's origin stands 0.625 x its size above its feet.
        pet.z = own->z + (pet.size - own->size) * 0.625f;
        pet.heading = own->heading;
        zone.send(kNewSpawnOpcode, entity::build_spawn(pet));
        pet_ = pet;
        zone.send(kPetBuffsOpcode, buff_message(pet.spawn_id));
    }

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        const Bytes& b = request.payload;
        switch (request.opcode) {
            case kPositionOpcode:
                if (b.size() == 36) player_ = std::array<float, 3>{read_f32(b, 24), read_f32(b, 4), read_f32(b, 28)};
                break;
            case kTrackListOpcode:
                if (b.empty()) zone.send(kTrackListOpcode, track_list(zone));
                break;
            case kTrackTargetOpcode:
                if (b.size() == 4) tracked_ = read_u32(b, 0);
                break;
            case kPetCommandOpcode:
                if (b.size() == 8 && pet_ && !check(zone, request)) obey(zone, read_u32(b, 0), read_u32(b, 4));
                break;
            default:
                break;
        }
    }

    const entity::Entity* spawn(std::uint32_t spawn_id) const override {
        return pet_ && pet_->spawn_id == spawn_id ? &*pet_ : nullptr;
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& request) const override {
        const Bytes& b = request.payload;
        auto size_is = [&](std::size_t n) -> std::optional<std::string> {
            if (b.size() == n) return std::nullopt;
            return fmt::format("{} bytes, not {}", b.size(), n);
        };
        switch (request.opcode) {
            case kTrackListOpcode:
                return size_is(0);
            case kTrackTargetOpcode: {
                if (auto wrong = size_is(4)) return wrong;
                const std::uint32_t id = read_u32(b, 0);
                if (id != 0 && !zone.actor(id)) return fmt::format("tracks spawn {}, which is not in the zone", id);
                return std::nullopt;
            }
            case kPetCommandOpcode: {
                if (auto wrong = size_is(8)) return wrong;
                const std::uint32_t code = read_u32(b, 0), target = read_u32(b, 4);
                if (!pet_) return fmt::format("pet command {} while the player has no pet", code);
                if (!known_command(code)) return fmt::format("unknown pet command {}", code);
                if (target != 0 && !zone.actor(target))
                    return fmt::format("pet command {} at spawn {}, which is not in the zone", code, target);
                if (code == kAttack) {
                    const entity::Entity* t = zone.actor(target);
                    if (!t || t->spawn_id == zone.own_spawn || t->dead || t->corpse)
                        return fmt::format("pet attack at {}, not a living other spawn", target);
                }
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

private:
    std::optional<std::array<float, 3>> player_;  ///< where the player last reported being
    std::optional<entity::Entity> pet_;           ///< the pet of this zone session
    std::uint32_t tracked_ = 0;

    Bytes buff_message(std::uint16_t pet_id) const {
        ByteWriter w;
        w.u32(pet_id);
        for (std::size_t i = 0; i < 30; ++i) w.u32(i < buffs.size() ? buffs[i] : 0);
        for (std::size_t i = 0; i < 30; ++i) w.u32(i < buffs.size() ? 600 : 0);
        w.u32(static_cast<std::uint32_t>(std::min<std::size_t>(buffs.size(), 30)));
        return w.take();
    }

    Bytes track_list(const ZoneContext& zone) const {
        std::vector<const entity::Entity*> listed = zone.here;
        if (pet_) listed.push_back(&*pet_);
        ByteWriter w;
        for (const entity::Entity* e : listed) {
            if (e->spawn_id == zone.own_spawn || e->dead || e->corpse) continue;
            float distance = 0.0f;
            if (player_) {
                const float dx = e->x - (*player_)[0], dy = e->y - (*player_)[1], dz = e->z - (*player_)[2];
                distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            w.u32(e->spawn_id).f32(distance);
        }
        return w.take();
    }

    void say(const ZoneContext& zone, const std::string& line) const {
        ByteWriter w;
        w.u32(0).c_string(line);
        zone.send(kEmoteOpcode, w.take());
    }

    void obey(const ZoneContext& zone, std::uint32_t code, std::uint32_t target) {
        const std::string name = entity::clean_name(pet_->name);
        auto says = [&](std::string_view words) { say(zone, fmt::format("{} says, '{}'", name, words)); };
        switch (code) {
            case kAttack: {
                const entity::Entity* t = zone.actor(target);
                says(fmt::format("Attacking {}, Master.", t ? entity::clean_name(t->name) : "it"));
                break;
            }
            case 1:
                says("Backing off, Master.");
                break;
            case 4:
                says(fmt::format("I am at {}% health, Master.", static_cast<unsigned>(pet_->hp_pct)));
                break;
            case 5:
                says("Guarding this spot, Master.");
                break;
            case 8:
                says("Following you, Master.");
                break;
            case kSit:
            case kStand: {
                ByteWriter w;
                w.u16(pet_->spawn_id).u16(kPosture).u32(code == kSit ? kSitting : kStanding);
                zone.send(kAppearanceOpcode, w.take());
                say(zone, fmt::format("{} {}.", name, code == kSit ? "sits down" : "stands up"));
                break;
            }
            case 11:
                says("Taunting now, Master.");
                break;
            default:
                says("As you wish, Master.");
                break;
        }
    }
};

}  // namespace

std::unique_ptr<ZoneFeature> make_tracking_pet_feature(const nlohmann::ordered_json& scenario) {
    const bool tracking = scenario.contains("tracking") && scenario["tracking"].is_object();
    const bool pet = scenario.contains("pet") && scenario["pet"].is_object();
    if (!tracking && !pet) return nullptr;
    auto f = std::make_unique<TrackingPet>();
    if (tracking) {
        const auto& t = scenario["tracking"];
        if (t.contains("class") && t["class"].is_number_unsigned())
            f->player_class = static_cast<std::uint32_t>(t["class"].get<std::uint64_t>());
    }
    if (pet) {
        const auto& p = scenario["pet"];
        const std::uint64_t id = unsigned_or(p, "id", 0);
        if (id == 0 || id > 65535 || !p.contains("name") || !p["name"].is_string()) {
            std::fprintf(stderr, "scripted servers: the pet needs an \"id\" of 1..65535 and a \"name\"\n");
            return f;
        }
        entity::Entity e;
        e.spawn_id = static_cast<std::uint16_t>(id);
        e.name = p["name"].get<std::string>();
        e.npc = true;
        e.hp_pct = 100;
        e.race = static_cast<std::uint32_t>(std::min<std::uint64_t>(unsigned_or(p, "race", 54), 0xffffffffu));
        e.level = static_cast<std::uint8_t>(std::min<std::uint64_t>(unsigned_or(p, "level", 1), 255));
        e.size = p.contains("size") && p["size"].is_number() ? p["size"].get<float>() : 4.0f;
        e.run_speed = 0.7f;
        e.walk_speed = 0.3f;
        f->pet_template = e;
        if (p.contains("offset") && p["offset"].is_array() && p["offset"].size() == 2 && p["offset"][0].is_number() &&
            p["offset"][1].is_number())
            f->pet_offset = {p["offset"][0].get<float>(), p["offset"][1].get<float>()};
        if (p.contains("buffs") && p["buffs"].is_array())
            for (const auto& b : p["buffs"])
                if (b.is_number_unsigned()) f->buffs.push_back(static_cast<std::uint32_t>(b.get<std::uint64_t>()));
    }
    return f;
}

}  // namespace ov::test
