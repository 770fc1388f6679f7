// The message dispatch of the connection: one table row per understood opcode (in the family
// files dispatch_front.cpp, dispatch_world.cpp and dispatch_items.cpp), looked up here, with the
// phase rule checked once; the row's decoder answers the handshake, keeps what the connection
// itself needs and turns the message into connect::Event values. A payload whose size or content
// breaks its message's rule is dropped without a word, except a list the server sent (a roster,
// the tracking list ...), whose refusal is logged with its reason; opcodes nobody handles (or that
// come in a phase that does not expect them) are reported, once per connection.
#include "net/dispatch.hpp"

#include <algorithm>
#include <array>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "net/connect.hpp"
#include "net/connect_log.hpp"
#include "net/dispatch_internal.hpp"

namespace ov::connect {
namespace {

constexpr std::size_t kZoneHostField = 128;
constexpr std::size_t kShortNameOffset = 64, kShortNameMax = 32;
constexpr std::size_t kLongNameOffset = 96, kLongNameMax = 278;

/// Messages the client knows and deliberately ignores.
bool ignored(std::uint16_t opcode, const Phase& phase) {
    static constexpr std::array<std::uint16_t, 12> kIgnored{0x00d7, 0x0fa6, 0x28aa, 0x3c25, 0x4665, 0x5639,
                                                            0x5996, 0x6536, 0x6957, 0x711e, 0x76a2, 0x7c12};
    if (std::find(kIgnored.begin(), kIgnored.end(), opcode) != kIgnored.end()) return true;
    if (opcode == op::kEnterWorld && phase != Phase::WorldWaitResume) return true;
    // A late camp confirmation is harmless.
    return opcode == op::kLogoutConfirmed && phase != Phase::ZoneLogoutPending;
}

const dispatch::Row* find_in(std::span<const dispatch::Row> rows, std::uint16_t opcode) {
    auto it = std::lower_bound(rows.begin(), rows.end(), opcode,
                               [](const dispatch::Row& r, std::uint16_t op) { return r.opcode < op; });
    return it != rows.end() && it->opcode == opcode ? &*it : nullptr;
}

}  // namespace

namespace dispatch {

const Row* find_row(std::uint16_t opcode) {
    for (auto rows : {front_door_rows(), world_rows(), item_rows()})
        if (const Row* r = find_in(rows, opcode)) return r;
    return nullptr;
}

std::string text_to_nul(Span p) {
    auto end = std::find(p.begin(), p.end(), std::uint8_t{0});
    return utf8::lossy(p.first(static_cast<std::size_t>(end - p.begin())));
}

std::nullopt_t refused(std::string_view list, const std::string& why) {
    logger().warn("{} refused: {}", list, why);
    return std::nullopt;
}

}  // namespace dispatch

ZoneServerInfo parse_zone_server_info(std::span<const std::uint8_t> payload) {
    ZoneServerInfo info;
    info.host = dispatch::text_to_nul(payload.first(std::min(payload.size(), kZoneHostField)));
    if (payload.size() >= kZoneHostField + 2) info.port = dispatch::At{payload}.u16(kZoneHostField);
    return info;
}

namespace {
std::string zone_name_field(std::span<const std::uint8_t> p, std::size_t offset, std::size_t max) {
    if (offset >= p.size()) return {};
    auto field = p.subspan(offset, std::min(max, p.size() - offset));
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    field = field.first(static_cast<std::size_t>(end - field.begin()));
    if (field.empty()) return {};
    for (std::uint8_t b : field)
        if (b < 0x20 || b > 0x7e) return {};
    return std::string(ascii::trim(std::string_view(reinterpret_cast<const char*>(field.data()), field.size())));
}
}  // namespace

ZoneNames parse_zone_names(std::span<const std::uint8_t> payload) {
    ZoneNames names{zone_name_field(payload, kShortNameOffset, kShortNameMax),
                    zone_name_field(payload, kLongNameOffset, kLongNameMax)};
    if (!names.short_name.empty() && !is_safe_zone_short_name(names.short_name)) {
        logger().warn("new zone: ignoring unusable zone short name ({} bytes)", names.short_name.size());
        names.short_name.clear();
    }
    return names;
}

bool is_safe_zone_short_name(std::string_view name) {
    if (name.empty() || name.size() > kShortNameMax) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const char c = ascii::to_lower(ch);
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void on_packet(Connection& c, net::AppPacket packet) {
    if (c.phase == Phase::ZoneLoggedOut) return;  // after a confirmed camp nothing more is read
    auto& log = logger();
    const std::string phase = c.phase.debug_name();
    const std::size_t size = packet.payload.size();
    const dispatch::Row* row = dispatch::find_row(packet.opcode);
    log.debug("  rx op {:#06x} ({} B) in {}", packet.opcode, size, phase);
    if (row && row->phases.allows(c.phase.kind) && size >= row->understood_from) {
        dispatch::Message m(c, packet);
        if (auto event = row->decode(m)) m.push(std::move(*event));
        return;
    }
    if (ignored(packet.opcode, c.phase)) return;
    if (c.unhandled_opcodes.insert(packet.opcode).second)
        log.warn("unhandled Vantrel application opcode {:#06x} ({} B) in {}", packet.opcode, size, phase);
}

}  // namespace ov::connect
