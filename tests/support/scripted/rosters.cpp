// The player's raid and guild in the scripted zone, sent at zone entry: the raid's members with
// their groups, leader, lock, notes and message of the day, and the guild's roster (with the
// guild's id written into the profile).
//
// Scenario keys:
//   "raid": {"leader": "Tamsin", "locked": true, "motd": "Gather at the gate.",
//            "members": [{"name": "Tamsin", "group": 0, "class": 2, "level": 24,
//                         "group_leader": true, "note": "Main healer"}, ...]}
//     - a member without "group" is in no group; each member is one add message (0x1f21,
//       action 0), the leader action 8, the lock action 17, the message action 35, a note 36.
//   "guild": {"id": 7, "name": "Wardens of Dunmere",
//             "members": [{"name": "Bob", "level": 12, "class": 1, "rank": 0, "zone": 2,
//                          "note": "Keeps the gate"}, ...],
//             "motd": "Gate watch at dusk.", "motd_by": "Hale"}
//     - the roster message (0x147d) goes out at zone entry; "zone" 0 is offline. The guild's
//       message of the day (0x475a: four zero bytes, the guild's name and who set it in 64 bytes
//       each, four zero bytes, the text) follows it when "motd" is there.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kRaidOpcode = 0x1f21;
constexpr std::uint16_t kGuildRosterOpcode = 0x147d;
constexpr std::uint16_t kGuildMotdOpcode = 0x475a;
constexpr std::size_t kProfileGuild = 13036;
constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

using Json = nlohmann::ordered_json;

std::string text(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}
std::uint32_t roster_number(const Json& j, const char* key, std::uint32_t otherwise = 0) {
    return j.contains(key) && j[key].is_number_unsigned() ? j[key].get<std::uint32_t>() : otherwise;
}

// A raid message of `size` bytes: the action, then the member's and the leader's names.
Bytes raid_message(std::uint32_t action, std::size_t size, std::string_view member, std::string_view leader) {
    ByteWriter w;
    w.u32(action).fixed_string(member, 64).fixed_string(leader, 64);
    Bytes b = w.take();
    b.resize(size, 0);
    return b;
}

void put_roster_text(Bytes& b, std::size_t at, std::string_view s, std::size_t field) {
    for (std::size_t i = 0; i < s.size() && i + 1 < field; ++i) b[at + i] = static_cast<std::uint8_t>(s[i]);
}

class Raid final : public ZoneFeature {
public:
    explicit Raid(Json raid) : raid_(std::move(raid)) {}

    void on_zone_entry(const ZoneContext& zone) override {
        const std::string leader = text(raid_, "leader");
        const Json members =
            raid_.contains("members") && raid_["members"].is_array() ? raid_["members"] : Json::array();
        for (const Json& m : members) {
            Bytes add = raid_message(0, 140, text(m, "name"), leader);
            const std::uint32_t group = roster_number(m, "group", kNoGroup);
            for (int i = 0; i < 4; ++i) add[132 + i] = static_cast<std::uint8_t>(group >> (8 * i));
            add[136] = static_cast<std::uint8_t>(roster_number(m, "class"));
            add[137] = static_cast<std::uint8_t>(roster_number(m, "level"));
            add[138] = m.contains("group_leader") && m["group_leader"].is_boolean() && m["group_leader"].get<bool>();
            zone.send(kRaidOpcode, add);
        }
        if (!leader.empty()) zone.send(kRaidOpcode, raid_message(8, 72, leader, ""));
        if (raid_.contains("locked") && raid_["locked"].is_boolean() && raid_["locked"].get<bool>())
            zone.send(kRaidOpcode, raid_message(17, 136, "", leader));
        for (const Json& m : members)
            if (const std::string note = text(m, "note"); !note.empty()) {
                Bytes b = raid_message(36, 200, text(m, "name"), leader);
                put_roster_text(b, 136, note, 64);
                zone.send(kRaidOpcode, b);
            }
        if (const std::string motd = text(raid_, "motd"); !motd.empty()) {
            Bytes b = raid_message(35, 1160, "", leader);
            put_roster_text(b, 136, motd, 1024);
            zone.send(kRaidOpcode, b);
        }
    }

private:
    Json raid_;
};

class Guild final : public ZoneFeature {
public:
    explicit Guild(Json guild) : guild_(std::move(guild)) {}

    void shape_profile(Bytes& profile, const ZoneContext&) const override {
        if (profile.size() < kProfileGuild + 4) return;
        const std::uint32_t id = roster_number(guild_, "id", 1);
        for (int i = 0; i < 4; ++i) profile[kProfileGuild + i] = static_cast<std::uint8_t>(id >> (8 * i));
    }

    void on_zone_entry(const ZoneContext& zone) override {
        const Json members =
            guild_.contains("members") && guild_["members"].is_array() ? guild_["members"] : Json::array();
        ByteWriter w;
        w.c_string(text(guild_, "name")).u32be(static_cast<std::uint32_t>(members.size()));
        for (const Json& m : members) {
            w.c_string(text(m, "name")).u32be(roster_number(m, "level")).zeros(4).u32be(roster_number(m, "class"));
            w.u32be(roster_number(m, "rank")).u32be(0).zeros(16);
            w.c_string(text(m, "note")).zeros(2).u16be(static_cast<std::uint16_t>(roster_number(m, "zone")));
        }
        zone.send(kGuildRosterOpcode, w.take());
        if (const std::string motd = text(guild_, "motd"); !motd.empty())
            zone.send(kGuildMotdOpcode, ByteWriter()
                                            .zeros(4)
                                            .fixed_string(text(guild_, "name"), 64)
                                            .fixed_string(text(guild_, "motd_by"), 64)
                                            .zeros(4)
                                            .c_string(motd)
                                            .take());
    }

private:
    Json guild_;
};

}  // namespace

std::unique_ptr<ZoneFeature> make_raid_feature(const nlohmann::ordered_json& scenario) {
    if (!scenario.contains("raid") || !scenario["raid"].is_object()) return nullptr;
    return std::make_unique<Raid>(scenario["raid"]);
}

std::unique_ptr<ZoneFeature> make_guild_feature(const nlohmann::ordered_json& scenario) {
    if (!scenario.contains("guild") || !scenario["guild"].is_object()) return nullptr;
    return std::make_unique<Guild>(scenario["guild"]);
}

}  // namespace ov::test
