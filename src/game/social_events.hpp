// Chat and social messages turned into chat-log lines and social state: channel chat and tells,
// ready-made lines, numbered client strings, die rolls, group membership and invitations, and
// resurrection offers.
#pragma once

#include <string>
#include <string_view>

#include "game/chat_log.hpp"
#include "game/entity.hpp"
#include "game/social.hpp"
#include "net/event.hpp"

namespace ov::db {
struct Db;
}

namespace ov::social {

/// The chat line of a channel message ("{} says, '{}'" ...; "{}: {}" for unknown channels).
std::string channel_line(std::uint32_t channel, std::string_view sender, std::string_view message);

/// The line by channel; a tell remembers its sender unless it is the player (ASCII case ignored).
void apply(State& social, chat_log::Log& chat, const connect::Event::ChannelMessage& e,
           std::string_view character_name);
void apply(chat_log::Log& chat, const connect::Event::ChatLine& e);
/// The numbered client string with its arguments, or its bracketed form without game data.
void apply(chat_log::Log& chat, const connect::Event::FormattedMessage& e, const db::Db* db);
void apply(chat_log::Log& chat, const connect::Event::RandomResult& e);
/// Joins (0, 9), leaves (1), disband (6), the whole group (7) and a new leader (8).
void apply(State& social, chat_log::Log& chat, const connect::Event::GroupUpdate& e, std::string_view character_name);
void apply(State& social, chat_log::Log& chat, const connect::Event::GroupInvite& e);
void apply(State& social, chat_log::Log& chat, const connect::Event::RezzOffer& e);

}  // namespace ov::social
