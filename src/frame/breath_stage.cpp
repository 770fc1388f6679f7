/*
 * Runs one frame of the classic breath meter. Cheap preconditions are checked first; if any fails,
 * the step returns nothing. Checks that depend on authoritative inputs go through a suspension,
 * which logs the first unmet reason and holds the air clock. Once every input is ready, a tick
 * fires only when more than a second has passed since `received_ms`. On that tick the air is
 * refilled, lowered by one, or, once it is empty, turned into damage of an eighth of `hp_max`.
 */
#include "frame/breath_stage.hpp"

#include <string>

#include "frame/frame_log.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {
namespace {

// The air changes at most once a second.
constexpr std::uint64_t kTickMs = 1000;
// The head stands this share of six actor-height units above the feet.
constexpr float kHeadShare = 0.2f;
// For a height of 5 the head sits 0.2 × 5 × 6.2 = 6.2 units above the position.
constexpr float kHeadUnits = 6.2f;

}  // namespace

bool water_breathing_race(std::uint32_t race) { return race == 24 || race == 35 || race == 74; }

std::optional<std::uint32_t> breath_step(BreathState& state, const EnvironmentInputs& env, const BreathInputs& in,
                                         FunctionRef<Result<BreathEffect>()> effective, std::uint64_t now_ms) {
    // The meter is cleared on every call, so it only shows on frames that reach the end with an
    // unbreathable head.
    state.meter.reset();
    const PlayerInputs& p = env.player;
    if (!in.classic_breath || !p.placed || p.dead || p.observing || !in.connected_in_world || !in.air) return {};
    std::optional<character::Air>& air = *in.air;

    BreathEffect effect;
    bool head_in_water = false;
    std::string refusal;
    // The checks run in order and the first failure names the reason, so `effective` runs only
    // after the cheaper checks pass. `refusal` lives outside the lambda so the returned `c_str`
    // pointer stays valid.
    const char* reason = [&]() -> const char* {
        if (!p.inventory_complete) return "waiting for complete inventory";
        if (!(in.hp > 0 && in.hp_max > 0)) return "waiting for live player HP";
        const profile::Profile* profile = p.profile();
        if (!profile) return "waiting for player profile";
        if (!air) return "profile air field unavailable";
        if (!p.own) return "waiting for player actor";
        if (p.own->race != profile->race) return "illusion breathing acceptance pending";
        if (!env.spell_effects || env.spell_effects->by_spell.empty())
            return "original spell effects table unavailable";
        auto e = effective();
        if (!e) {
            refusal = e.error();
            return refusal.c_str();
        }
        effect = *e;
        const Vec3 head{p.position[0], p.position[1] + kHeadShare * p.own->height * kHeadUnits, p.position[2]};
        // An unknown water region, or no zone mesh, suspends the step rather than guessing dry
        // air.
        const auto wet = env.zone_mesh ? env.zone_mesh->water_region_at(head) : std::nullopt;
        if (!wet) return "authored head region unavailable";
        head_in_water = *wet;
        return nullptr;
    }();

    if (reason) {
        state.suspension.suspend(app_log(), "breath", reason);
        // No air changes while suspended: the clock of the next tick starts afresh.
        if (air && (now_ms < air->received_ms || now_ms - air->received_ms > kTickMs)) air->received_ms = now_ms;
        return {};
    }
    state.suspension.resume(app_log(), "breath: authoritative inputs ready");

    const std::uint32_t race = p.profile()->race;
    const bool breathable = !head_in_water || water_breathing_race(race) || effect.water_breathing;
    std::optional<std::uint32_t> damage;
    bool changed = false;
    // A clock behind `received_ms` resynchronises without a tick.
    if (now_ms < air->received_ms) {
        air->received_ms = now_ms;
    } else if (now_ms - air->received_ms > kTickMs) {
        air->received_ms = now_ms;
        if (breathable) {
            changed = air->value != effect.maximum;
            air->value = effect.maximum;
        } else if (air->value > 0) {
            --air->value;
            changed = true;
        } else if (const auto d = static_cast<std::uint32_t>(in.hp_max) / 8; d > 0) {
            damage = d;
        }
    }
    if (!breathable) state.meter = BreathMeter{air->value, effect.maximum};
    if (changed || damage)
        app_log().debug("breath: air={}/{} head_breathable={} hp={}/{} damage={}", air->value, effect.maximum,
                        breathable, in.hp, in.hp_max, damage ? "Some(" + std::to_string(*damage) + ")" : "None");
    return damage;
}

}  // namespace ov::frame
