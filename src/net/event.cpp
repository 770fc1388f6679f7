/*
 * Holds Event's out-of-line copy, move and destructor, the name table behind Event::name, and the
 * decoder for a new-zone message's fog, clip, sky and short-name values. The name table is built
 * at compile time from each kind's kName in variant order, so name() is an index lookup by
 * payload.index().
 */
#include "net/event.hpp"

#include <cmath>
#include <utility>

#include "common/ascii.hpp"
#include "common/bytes.hpp"
#include "common/utf8.hpp"

namespace ov::connect {
namespace {

// Expands to one kName per variant index, so entry i always names alternative i.
template <std::size_t... I>
constexpr std::array<std::string_view, Event::kKinds> names_of(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, Event::Payload>::kName...};
}
constexpr auto kNames = names_of(std::make_index_sequence<Event::kKinds>{});

// Events are moved through the inbox in bursts (a zone's spawns); a large fixed-size payload
// belongs on the heap (a vector) so that it does not grow every event.
static_assert(sizeof(Event) <= 128, "a payload made every event larger: move its bulk to the heap");

// 520 is the end of the clip-far f32 at 516. 636 is 604 plus the 32-byte name field.
constexpr std::size_t kEnvMinSize = 520;
constexpr std::size_t kEnvNameMinSize = 636;
constexpr std::size_t kEnvNameOffset = 604;
constexpr std::size_t kEnvNameMax = 32;

}  // namespace

Event::Event(const Event&) = default;
Event::Event(Event&&) noexcept = default;
Event& Event::operator=(const Event&) = default;
Event& Event::operator=(Event&&) noexcept = default;
Event::~Event() = default;

std::string_view Event::name() const { return kNames[payload.index()]; }

std::optional<Event::ZoneEnvironment> parse_zone_environment(std::span<const std::uint8_t> payload) {
    if (payload.size() < kEnvMinSize) return std::nullopt;
    ByteReader r(payload);
    Event::ZoneEnvironment env;
    for (std::size_t i = 0; i < 4; ++i) {
        env.fog_colors[i] = {payload[375 + i], payload[379 + i], payload[383 + i]};
        r.seek(388 + 4 * i);
        env.fog_near[i] = r.f32();
        r.seek(404 + 4 * i);
        env.fog_far[i] = r.f32();
    }
    env.time_type = payload[424];
    env.sky = payload[474];
    r.seek(512);
    env.clip_near = r.f32();
    env.clip_far = r.f32();
    // The reader's state is checked once, after every read and before any float is used.
    if (!r.ok()) return std::nullopt;
    // A single NaN or infinity among the ten floats rejects the whole environment.
    bool finite = std::isfinite(env.clip_near) && std::isfinite(env.clip_far);
    for (std::size_t i = 0; i < 4; ++i)
        finite = finite && std::isfinite(env.fog_near[i]) && std::isfinite(env.fog_far[i]);
    if (!finite) return std::nullopt;
    // Shorter messages leave short_name empty rather than failing.
    if (payload.size() >= kEnvNameMinSize) {
        auto field = payload.subspan(kEnvNameOffset, kEnvNameMax);
        std::size_t len = 0;
        while (len < field.size() && field[len] != 0) ++len;
        env.short_name = ascii::to_lower(utf8::lossy(field.first(len)));
    }
    return env;
}

}  // namespace ov::connect
