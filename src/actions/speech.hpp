// Speech: what the player says to other players. Plain text, the channel words ("/say",
// "/tell", "/ooc" ...) and every slash word the interpreter does not know become one channel
// message to the server (sent whatever the connection's phase, nothing without one) and one echo
// line in the chat log, written the way the game shows one's own speech. Speech is echoed also
// when nothing could be sent: the player sees what they said on the offline walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "actions/host.hpp"

namespace ov::speech {

/// The channel message's opcode.
inline constexpr std::uint16_t kChannelOpcode = 0x1004;

/// Channel numbers as the server knows them.
namespace channel {
inline constexpr std::uint32_t kGuild = 0, kGroup = 2, kShout = 3, kAuction = 4, kOutOfCharacter = 5, kTell = 7,
                               kSay = 8;
}

/// The channel of a channel word (lower-case, without its slash), or none for any other word.
std::optional<std::uint32_t> channel_of(std::string_view word);

/// The echo line of one's own speech on a channel (any unknown channel echoes as said).
std::string echo(std::uint32_t channel, std::string_view target, std::string_view text);

/// Says `text` on `channel` (to `target` for a tell): nothing at all for an empty text;
/// otherwise the channel message goes out when a connection exists and the echo line is added.
void say(actions::Parts& p, std::uint32_t channel, std::string_view target, std::string_view text);

/// A slash line the interpreter has no command for, trimmed, with its word (lower-cased, without
/// its slash) and its trimmed argument: a channel word speaks the argument on its channel (a
/// tell's argument is the name, a space and the words); any other word is said on the say
/// channel as the whole line, slash included, for the server to interpret.
void slash_line(actions::Parts& p, std::string_view line, std::string_view word, std::string_view argument);

}  // namespace ov::speech
