/*
 * Turns chat, roll, group, invitation and resurrection events into chat-log lines, updating the
 * social state where an event carries one. Each `apply` overload handles one event type. The group
 * update switches on its kind to add, remove, clear or replace members and set the leader.
 */
#include "game/social_events.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "common/ascii.hpp"
#include "common/log.hpp"
#include "game/db.hpp"
#include "game/entity_names.hpp"

namespace ov::social {
namespace {

// Only channel 7 records a reply target.
constexpr std::uint32_t kTellChannel = 7;

// Membership is an exact, case-sensitive comparison, unlike the tell-sender check.
bool member(const State& social, std::string_view name) {
    return std::find(social.group_members.begin(), social.group_members.end(), name) != social.group_members.end();
}

}  // namespace

// Channels without a case, such as 1 and 6, get the plain "sender: message" form.
std::string channel_line(std::uint32_t channel, std::string_view sender, std::string_view message) {
    switch (channel) {
        case 0:
            return fmt::format("{} tells the guild, '{}'", sender, message);
        case 2:
            return fmt::format("{} tells the group, '{}'", sender, message);
        case 3:
            return fmt::format("{} shouts, '{}'", sender, message);
        case 4:
            return fmt::format("{} auctions, '{}'", sender, message);
        case 5:
            return fmt::format("{} says out of character, '{}'", sender, message);
        case kTellChannel:
            return fmt::format("{} tells you, '{}'", sender, message);
        case 8:
            return fmt::format("{} says, '{}'", sender, message);
        default:
            return fmt::format("{}: {}", sender, message);
    }
}

void apply(State& social, chat_log::Log& chat, const connect::Event::ChannelMessage& e,
           std::string_view character_name) {
    const net::ChannelMessage& m = e.message;
    // A tell from the player's own name, ignoring ASCII case, leaves the reply target unchanged.
    if (m.channel == kTellChannel && !ascii::iequals(m.sender, character_name)) social.last_tell_sender = m.sender;
    chat.push(channel_line(m.channel, m.sender, m.text));
}

void apply(chat_log::Log& chat, const connect::Event::ChatLine& e) { chat.push(e.text); }

void apply(chat_log::Log& chat, const connect::Event::FormattedMessage& e, const db::Db* db) {
    // Without game data the line comes from `missing_ov_string`.
    chat.push(db ? db->format_ov_string(e.string_id, e.args) : db::missing_ov_string(e.string_id, e.args));
}

void apply(chat_log::Log& chat, const connect::Event::RandomResult& e) {
    const net::RandomReply& r = e.roll;
    chat.push(
        fmt::format("**A Magic Die is rolled by {}. It could have been {} to {}, but this time it turned up a {}.",
                    entity::clean_name(r.name), r.low, r.high, r.result));
}

void apply(State& social, chat_log::Log& chat, const connect::Event::GroupUpdate& e, std::string_view character_name) {
    const net::GroupInfo& g = e.group;
    switch (g.kind) {
        case 0:
        case 9:
            for (const std::string& name : g.members) {
                // The player and names already listed (exact case) are skipped. Past
                // `kMaxGroupMembers`, a name is only logged, with no chat line.
                if (name == character_name || member(social, name)) continue;
                if (social.group_members.size() >= kMaxGroupMembers) {
                    log::get("ov_client").warn("group list full: {} not added", log::quoted(name));
                    continue;
                }
                chat.push(fmt::format("{} has joined the group.", name));
                social.group_members.push_back(name);
            }
            return;
        case 1:
            for (const std::string& name : g.members) {
                // The leave line is pushed even when the name was not listed.
                std::erase(social.group_members, name);
                chat.push(fmt::format("{} has left the group.", name));
            }
            return;
        case 6:
            // A disband keeps any pending invitation.
            social.group_members.clear();
            social.group_leader.clear();
            chat.push("Your group has been disbanded.");
            return;
        case 7:
            // The whole list is replaced with no cap and no removal of the player's name.
            social.group_members = g.members;  // the message names at most five
            social.group_leader = g.leader;
            return;
        case 8:
            // An empty name list keeps the old leader.
            if (!g.members.empty()) social.group_leader = g.members.front();
            return;
        default:
            return;
    }
}

void apply(State& social, chat_log::Log& chat, const connect::Event::GroupInvite& e) {
    chat.push(fmt::format("{} invites you to join a group. (/follow to accept)", e.inviter));
    // A newer invitation replaces an earlier pending one.
    social.pending_invitation = e.inviter;
}

void apply(State& social, chat_log::Log& chat, const connect::Event::RezzOffer& e) {
    social.pending_resurrection = e.payload;
    chat.push(fmt::format("{} is attempting to resurrect you. Type /accept to be resurrected.",
                          entity::clean_name(e.offer.name)));
}

}  // namespace ov::social
