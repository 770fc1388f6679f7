/*
 * Decodes one raid message into a RaidEvent. parse reads the u32 action and refuses any action
 * whose payload size is not the one size_fits gives for it. Only then does it read the names and
 * the action's own fields at fixed offsets through parse_name. Because the size is checked first,
 * every later window lies inside the payload, and parse_name still refuses a window that leaves
 * the payload or holds no NUL.
 */
#include "net/raid_records.hpp"

#include <algorithm>

#include "common/bytes.hpp"
#include "common/utf8.hpp"

namespace ov::raid {
namespace {

constexpr std::uint32_t kMaxAction = 36;
constexpr std::size_t kName = 64;
constexpr std::size_t kMotd = 1024;

// Actions not listed here are refused, as is a listed action whose size is off by any byte; only
// action 10 accepts either of two sizes.
bool size_fits(std::uint32_t action, std::size_t size) {
    switch (action) {
        case 0:
            return size == 140;
        case 1:
        case 3:
        case 5:
        case 17:
        case 18:
        case 20:
            return size == 136;
        case 14:
        case 30:
            return size == 388;
        case 36:
            return size == 200;
        case 35:
            return size == 1160;
        case 8:
            return size == 72;
        case 10:
            return size == 136 || size == 140;
        default:
            return false;
    }
}

}  // namespace

std::optional<std::string> parse_name(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t max) {
    // offset is compared first, so payload.size() - offset cannot wrap below zero.
    if (offset > payload.size() || max > payload.size() - offset) return std::nullopt;
    auto field = payload.subspan(offset, max);
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    if (nul == field.end()) return std::nullopt;
    return utf8::lossy(field.first(static_cast<std::size_t>(nul - field.begin())));
}

std::optional<net::RaidEvent> parse(std::span<const std::uint8_t> payload) {
    if (payload.size() < 4) return std::nullopt;
    ByteReader r(payload);
    net::RaidEvent e;
    e.action = r.u32();
    if (e.action > kMaxAction || !size_fits(e.action, payload.size())) return std::nullopt;
    // Action 10 carries nothing past its code, so every field but action keeps its default.
    if (e.action == 10) return e;
    // Action 8 is 72 bytes: the code, one 64-byte name and 4 bytes left unread. The name goes to
    // leader and must not be empty.
    if (e.action == 8) {
        auto name = parse_name(payload, 4, kName);
        if (!name || name->empty()) return std::nullopt;
        e.leader = std::move(*name);
        return e;
    }
    auto member = parse_name(payload, 4, kName);
    auto leader = parse_name(payload, 68, kName);
    if (!member || !leader) return std::nullopt;
    e.member = std::move(*member);
    e.leader = std::move(*leader);
    switch (e.action) {
        case 0: {
            if (e.member.empty()) return std::nullopt;
            // Action 0 is 140 bytes: the group u32 at 132, then class at 136, level at 137 and the
            // leader flag at 138. Group 11 passes the check below, and 12 is refused.
            r.seek(132);
            e.group = r.u32();
            // Groups 0..11, or "none" written as all ones: adding one wraps that to zero.
            if (e.group + 1u > 12u) return std::nullopt;
            e.class_id = r.u8();
            e.level = r.u8();
            e.group_leader = r.u8() != 0;
            break;
        }
        case 1:
        case 3:
            if (e.member.empty()) return std::nullopt;
            break;
        case 36: {
            if (e.member.empty()) return std::nullopt;
            // The note is the 64-byte field after both names: 136 + 64 = 200, the size action 36
            // requires.
            auto note = parse_name(payload, 136, kName);
            if (!note) return std::nullopt;
            e.text = std::move(*note);
            break;
        }
        case 14:
        case 20:
        case 30:
            // These actions accept one empty name, but not both.
            if (e.member.empty() && e.leader.empty()) return std::nullopt;
            break;
        case 35: {
            // The message of the day fills the rest of the payload: 136 + 1024 = 1160.
            auto motd = parse_name(payload, 136, kMotd);
            if (!motd) return std::nullopt;
            e.text = std::move(*motd);
            break;
        }
        // Actions 5, 17 and 18 pass with both names as read, empty or not.
        default:
            break;
    }
    return e;
}

}  // namespace ov::raid
