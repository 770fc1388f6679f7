/*
 * Maps channel words to channel numbers, builds the echo line for one's own speech, and sends
 * channel messages. slash_line picks the channel from the word and calls say. say sends only when
 * a connection exists, but it pushes the echo for every non-empty text.
 */
#include "actions/speech.hpp"

#include <array>
#include <utility>

#include "common/ascii.hpp"
#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"

namespace ov::speech {
namespace {

struct ChannelWord {
    std::string_view word;
    std::uint32_t channel;
};

// Lookup is a linear scan with exact, case-sensitive matching, so the word must arrive already
// lower-cased; a word missing from this table is not a channel.
constexpr std::array<ChannelWord, 13> kChannelWords{{
    {"s", channel::kSay},
    {"say", channel::kSay},
    {"g", channel::kGroup},
    {"gsay", channel::kGroup},
    {"group", channel::kGroup},
    {"gu", channel::kGuild},
    {"guild", channel::kGuild},
    {"shout", channel::kShout},
    {"ooc", channel::kOutOfCharacter},
    {"auc", channel::kAuction},
    {"auction", channel::kAuction},
    {"t", channel::kTell},
    {"tell", channel::kTell},
}};

spdlog::logger& speech_log() { return log::get("ov_client::chat"); }

}  // namespace

std::optional<std::uint32_t> channel_of(std::string_view word) {
    for (const ChannelWord& w : kChannelWords)
        if (w.word == word) return w.channel;
    return std::nullopt;
}

std::string echo(std::uint32_t channel, std::string_view target, std::string_view text) {
    switch (channel) {
        case channel::kGuild:
            return fmt::format("You tell the guild, '{}'", text);
        case channel::kGroup:
            return fmt::format("You tell the group, '{}'", text);
        case channel::kShout:
            return fmt::format("You shout, '{}'", text);
        case channel::kAuction:
            return fmt::format("You auction, '{}'", text);
        case channel::kOutOfCharacter:
            return fmt::format("You say out of character, '{}'", text);
        case channel::kTell:
            return fmt::format("You told {}, '{}'", target, text);
        default:
            return fmt::format("You say, '{}'", text);
    }
}

void say(actions::Parts& p, std::uint32_t channel, std::string_view target, std::string_view text) {
    // An empty text sends nothing and echoes nothing, for example "/say" with no argument.
    if (text.empty()) return;
    if (auto& c = p.door.connection) {
        const Bytes message = net::build_channel_message(p.door.character, target, channel, text);
        if (c->send_raw(kChannelOpcode, message))
            speech_log().info("channel message: channel={} target={} bytes={}", channel, log::quoted(target),
                              text.size());
        else
            speech_log().warn("channel message on channel {} could not be queued for the server", channel);
    }
    // The echo is pushed whether the message was queued, failed to queue, or had no connection to
    // go to.
    p.session.chat.push(echo(channel, target, text));
}

void slash_line(actions::Parts& p, std::string_view line, std::string_view word, std::string_view argument) {
    const auto channel = channel_of(word);
    // An unknown word is spoken on the say channel as the whole line, so "/wave" goes out as the
    // text "/wave".
    if (!channel) return say(p, channel::kSay, {}, line);
    if (*channel != channel::kTell) return say(p, *channel, {}, argument);
    // "/tell Name words": the name as typed, the rest trimmed.
    const std::size_t space = argument.find(' ');
    if (space == std::string_view::npos) return;  // a name and no words: nothing to say
    // The name keeps its case, and only the words after the first space are trimmed: "Bob  hi
    // there" gives target "Bob" and text "hi there". Words made only of spaces trim to empty, and
    // say then does nothing.
    say(p, channel::kTell, argument.substr(0, space), ascii::trim(argument.substr(space + 1)));
}

}  // namespace ov::speech
