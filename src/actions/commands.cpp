/*
 * Interprets one typed chat line. A line without a leading slash is said aloud. A slash word found
 * in the fixed table runs its handler with a Command holding the parts, context, line, lowered
 * word and trimmed argument, and any other slash word goes to speech::slash_line. Most handlers
 * queue one unsequenced message and echo a chat line; others change session state or call other
 * action modules through Parts and the host. Some, such as sit_toggle and camp, feed a line back
 * through send_chat, so they re-enter this same table.
 */
#include "actions/commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "actions/combat.hpp"
#include "actions/hotbar_actions.hpp"
#include "actions/inspect.hpp"
#include "actions/loot_actions.hpp"
#include "actions/pet_actions.hpp"
#include "actions/social_actions.hpp"
#include "actions/speech.hpp"
#include "actions/spell_actions.hpp"
#include "actions/targeting.hpp"
#include "actions/tracking_actions.hpp"
#include "actions/trade_actions.hpp"
#include "common/ascii.hpp"
#include "common/decimal.hpp"
#include "common/log.hpp"
#include "game/discipline.hpp"
#include "game/entity_names.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "game/social_macro.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "settings/settings.hpp"
#include "ui/chat_text.hpp"
#include "ui/interface_state.hpp"

namespace ov::commands {
namespace {

// Longest command word; longer words are always speech.
constexpr std::size_t kMaxWord = 15;

// Window codes the toggles open.
constexpr std::uint8_t kInventoryWindow = 1, kSpellbookWindow = 2, kCombatAbilitiesWindow = 27;

// Appearance kinds and the value the commands set.
constexpr std::uint16_t kAfkKind = 24, kAnonymousKind = 21, kHelmKind = 43;

// The disarm skill's id in the profile's skill list.
constexpr std::size_t kDisarmSkill = 16;

spdlog::logger& app_log() { return log::get("ov_client"); }

// Adds the line to the session's chat log, not to the status line.
void say_line(Command& cmd, std::string line) { cmd.p.session.chat.push(std::move(line)); }

// Sends one unsequenced message; whether it was queued (never without a connection).
bool queued(Command& cmd, std::uint16_t opcode, ByteSpan payload) {
    // An empty connection gives false without trying to send.
    auto& c = cmd.p.door.connection;
    return c && c->send_raw(opcode, payload);
}

std::uint16_t own_id(const Command& cmd) { return cmd.p.session.player.spawn_id; }
// The name comes from the front door's character, not from the own actor, so it is there even when
// the actor is not.
const std::string& own_name(const Command& cmd) { return cmd.p.door.character; }

// Null when the player's own spawn id is not among the known actors.
const entity::Entity* own_actor(const Command& cmd) { return cmd.p.session.actors.find(own_id(cmd)); }

// Null both without a target and when the target id is no longer among the actors.
const entity::Entity* target_actor(const Command& cmd) {
    const auto& target = cmd.p.session.player.target;
    return target ? cmd.p.session.actors.find(*target) : nullptr;
}

// The argument's whitespace-separated pieces.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        text = ascii::trim(text);
        if (text.empty()) return out;
        // Each pass trims, cuts the text at the first whitespace and drops that piece; "  3  10 "
        // gives "3" then "10", and the emptied text ends the loop.
        const auto end = std::find_if(text.begin(), text.end(), ascii::is_space);
        const auto n = static_cast<std::size_t>(end - text.begin());
        out.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
}

// Only these three fields of the command context reach the hot bar actions.
hotbar_actions::Context hotbar_context(const Context& c) {
    return {.now_s = c.now_s, .placed = c.placed, .mouse_looking = c.mouse_looking};
}

// ---- Abilities ---------------------------------------------------------------------------------

struct Ability {
    std::uint16_t opcode;
    const char* echo;
};
// Each pairs an opcode with the chat echo that send_ability adds once the message is queued.
constexpr Ability kFeign{0x7489, "You attempt to feign death."};
constexpr Ability kHide{0x4312, "You attempt to hide."};
constexpr Ability kSneak{0x74e1, "You attempt to move silently."};
constexpr Ability kMend{0x14ef, "You attempt to mend your wounds."};
constexpr Ability kForage{0x4796, "You attempt to forage for food."};
constexpr Ability kSense{0x05ac, "You sense your heading."};
constexpr Ability kTaunt{0x5e48, "You attempt to taunt your target."};
constexpr Ability kDisarm{0x17d9, "You attempt to disarm your target."};

void ability(Command& cmd, const Ability& a, ByteSpan payload = {}) {
    combat::send_ability(cmd.p, cmd.c.placed, a.opcode, payload, a.echo);
}

// Taking the Ability by reference as a template argument makes one plain function per ability,
// which fits the table's handler type.
template <const Ability& A>
void plain_ability(Command& cmd) {
    ability(cmd, A);
}

// Without a target, taunt sends nothing and says nothing, unlike disarm below.
void taunt(Command& cmd) {
    if (const auto& target = cmd.p.session.player.target) ability(cmd, kTaunt, net::build_taunt(*target));
}

void disarm(Command& cmd) {
    const auto& target = cmd.p.session.player.target;
    if (!target) return say_line(cmd, combat::kSelectTarget);
    const auto& profile = cmd.p.session.character.profile;
    // Skill 0 is sent when the profile is not loaded; otherwise the value at kDisarmSkill in the
    // profile's skill list is used.
    const std::uint32_t skill = profile ? profile->skills[kDisarmSkill] : 0;
    ability(cmd, kDisarm, net::build_disarm(own_id(cmd), *target, skill));
}

// Combat abilities by skill id.
template <std::uint32_t Skill>
void combat_ability(Command& cmd) {
    combat::combat_ability(cmd.p, cmd.c.placed, Skill);
}

// ---- Postures and appearance -------------------------------------------------------------------

// The own actor takes the pose here and, when connected, on the server; with or without a
// connection the player sees it.
void posture(Command& cmd, std::uint32_t value, const char* line) {
    // The pose is set locally and said whether or not the request was queued; only the log line
    // depends on the send.
    const std::uint16_t own = own_id(cmd);
    if (queued(cmd, kAppearanceOpcode, net::build_spawn_appearance(own, kPostureKind, value)))
        app_log().info("posture request: pose={}", value);
    // The value is narrowed to 8 bits for the local pose.
    cmd.p.session.actors.set_pose(own, static_cast<std::uint8_t>(value));
    say_line(cmd, line);
}

void sit(Command& cmd) { posture(cmd, kSitting, "You sit down."); }

// Standing first stops spell learning and any running camp, then takes the pose.
void stand(Command& cmd) {
    spell_actions::cancel_spell_learning(cmd.p);
    cmd.p.host.cancel_camp();
    posture(cmd, kStanding, "You stand up.");
}

void crouch(Command& cmd) {
    spell_actions::cancel_spell_learning(cmd.p);
    cmd.p.host.cancel_camp();
    posture(cmd, kCrouching, "You crouch.");
}

// Goes back through send_chat, so the toggle runs the same /stand or /sit handler; with no own
// actor it always sits.
void sit_toggle(Command& cmd) {
    const entity::Entity* me = own_actor(cmd);
    send_chat(cmd.p, cmd.c, me && me->pose == kSitting ? "/stand" : "/sit");
}

// Flags the server shows to others; said only once the request was queued.
void appearance(Command& cmd, std::uint16_t kind, std::uint32_t value, const char* done, const char* failed) {
    // Unlike posture, nothing changes locally: only a chat line says whether the request was
    // queued.
    if (queued(cmd, kAppearanceOpcode, net::build_spawn_appearance(own_id(cmd), kind, value))) {
        app_log().info("appearance request: kind={} value={}", kind, value);
        say_line(cmd, done);
    } else {
        say_line(cmd, failed);
    }
}

void afk(Command& cmd) {
    appearance(cmd, kAfkKind, 1, "You are now AFK.", "Your AFK flag could not be queued for the server.");
}
void anonymous(Command& cmd) {
    appearance(cmd, kAnonymousKind, 1, "You are now anonymous.",
               "Your anonymous flag could not be queued for the server.");
}
// Roleplay shares the anonymous kind and differs only in its value, 2 instead of 1.
void roleplay(Command& cmd) {
    appearance(cmd, kAnonymousKind, 2, "You are now roleplaying.",
               "Your roleplaying flag could not be queued for the server.");
}
void showhelm(Command& cmd) {
    appearance(cmd, kHelmKind, 1, "Helm graphic toggled.",
               "Your helm graphic toggle could not be queued for the server.");
}

// ---- Where and who -----------------------------------------------------------------------------

void location(Command& cmd) {
    const auto& at = cmd.c.position;
    // The said line gives the second coordinate first, then the first, then the height plus
    // origin_offset. Position (10, 20, 5) with offset 2 reads "20.00, 10.00, 7.00", while the log
    // keeps the raw order.
    say_line(cmd, fmt::format("Your Location is {:.2f}, {:.2f}, {:.2f}", at[1], at[0], at[2] + cmd.c.origin_offset));
    app_log().info("player location: x={:.3f} y={:.3f} z={:.3f} heading={:.3f}", at[0], at[1], at[2], cmd.c.heading);
}

void target(Command& cmd) {
    // An empty argument does nothing and says nothing.
    if (cmd.argument.empty()) return;
    const auto& at = cmd.c.position;
    auto& s = cmd.p.session;
    // The search uses the same offset-corrected height that location shows.
    const auto id = s.actors.nearest_named(cmd.argument, at[0], at[1], at[2] + cmd.c.origin_offset);
    if (!id) return say_line(cmd, fmt::format("No '{}' is near enough to target.", cmd.argument));
    if (const entity::Entity* e = s.actors.find(*id)) {
        app_log().info("target request: id={} name='{}' at ({:.3f},{:.3f},{:.3f})", *id,
                       log::escaped(entity::clean_name(e->name)), e->x, e->y, e->z);
        log::get("ov_client::geometry")
            .debug("target geometry: id={} pose={} fly_mode={} animation={} support={} visual_z={:.6f}", *id, e->pose,
                   e->fly_mode, e->animation, e->uses_ground_support(), e->z);
    }
    // With a connection, the local target is not touched here, and the return skips the local path
    // below.
    if (auto& c = cmd.p.door.connection) {
        // The confirmed request: the target changes when the server answers.
        c->select_target(*id, true);
        return;
    }
    entity::Player& player = s.player;
    // The previous target becomes last_other_target only when it was someone other than the
    // player.
    if (player.target && *player.target != player.spawn_id) player.last_other_target = player.target;
    player.target = id;
}

void consider(Command& cmd) { targeting::consider_target(cmd.p); }
void hail(Command& cmd) { targeting::hail_target(cmd.p); }

void attack(Command& cmd) {
    // attack_state reads the argument against the current flag; an unreadable argument puts its
    // error text in chat.
    const auto next = chat::attack_state(cmd.argument, cmd.p.session.player.auto_attack);
    if (!next) return say_line(cmd, next.error());
    combat::set_auto_attack(cmd.p, cmd.c.placed, *next);
}

void assist(Command& cmd) {
    const auto& target = cmd.p.session.player.target;
    // Without a target nothing is sent or said.
    if (target && queued(cmd, kAssistOpcode, net::build_assist(*target)))
        app_log().info("assist request: target={}", *target);
}

void open_door(Command& cmd) { targeting::click_nearest_door(cmd.p, cmd.c.position); }
void inspect(Command& cmd) {
    const auto target = cmd.p.session.player.target;
    if (!target) return say_line(cmd, "You must target someone to inspect them.");
    inspecting::request_inspection(cmd.p, *target);
}

// ---- Other modules' actions ---------------------------------------------------------------------

void pickup(Command& cmd) { cmd.p.host.click_nearest_object(); }
void loot(Command& cmd) { loot_actions::loot_target(cmd.p); }
void shop(Command& cmd) { cmd.p.host.open_merchant(); }
void trade(Command& cmd) { trade_actions::trade_request(cmd.p); }
void trade_accept(Command& cmd) { trade_actions::trade_accept(cmd.p); }
void trade_cancel(Command& cmd) { cmd.p.host.trade_cancel(); }
void track(Command& cmd) { tracking_actions::request_tracking(cmd.p); }
void hotbutton(Command& cmd) { social_actions::hotbutton(cmd.p, cmd.argument); }

void cast(Command& cmd) {
    // An unparsable argument or 0 does nothing. "/cast 3" becomes gem index 2, and "/cast 1000" is
    // clamped to 255 so it fits in 8 bits.
    const auto n = parse_decimal<std::uint64_t>(cmd.argument);
    if (!n || *n < 1) return;
    // Gems above 8 are the gem cast's to ignore.
    cmd.p.host.cast_gem(static_cast<std::uint8_t>(std::min<std::uint64_t>(*n - 1, 255)));
}

void discipline(Command& cmd) {
    const auto& profile = cmd.p.session.character.profile;
    if (!profile) return say_line(cmd, "Your character profile is not loaded.");
    // resolve looks the argument up in the profile's disciplines and the database; a failure's
    // text goes to chat.
    const auto id = discipline::resolve(profile->disciplines, cmd.c.db, cmd.argument);
    if (!id) return say_line(cmd, id.error());
    cmd.p.host.use_discipline(*id);
}

void pet(Command& cmd) {
    const auto choice = pet::parse_command(cmd.argument);
    if (!choice)
        return say_line(cmd,
                        "Unknown pet command. Use /pet attack, back off, guard, follow, sit, stand, taunt [on|off], "
                        "health, target, or get lost (dismiss).");
    // The parsed choice is a variant: a pet::Command sends its own value, and any other
    // alternative sends kTargetPet.
    const auto* order = std::get_if<pet::Command>(&*choice);
    pet_actions::pet_action(cmd.p, cmd.c.placed, order ? static_cast<std::uint32_t>(*order) : pet_actions::kTargetPet);
}

void tracking_option(Command& cmd) {
    // The options are applied only when the reply carries them, but the notice always goes to the
    // host.
    const auto reply =
        tracking::command(cmd.p.settings.tracking_options, cmd.word, cmd.argument, cmd.p.session.character.class_id());
    if (reply.options) cmd.p.host.set_tracking_options(*reply.options);
    cmd.p.host.tracking_notice(reply.notice);
}

// ---- Group, consent, resurrection ---------------------------------------------------------------

void invite(Command& cmd) {
    // The argument names the invitee; without one, the target's name is used, and with neither
    // nothing happens.
    std::string name(cmd.argument);
    if (name.empty()) {
        const entity::Entity* e = target_actor(cmd);
        if (!e || e->name.empty()) return;
        name = e->name;
    }
    if (queued(cmd, kInviteOpcode, net::build_group_invite(name, own_name(cmd)))) {
        app_log().info("group invitation request: {}", log::quoted(name));
        say_line(cmd, fmt::format("You invite {} to join your group.", name));
    } else {
        say_line(cmd, fmt::format("Your invitation to {} could not be queued for the server.", name));
    }
}

void follow(Command& cmd) {
    auto& pending = cmd.p.session.social.pending_invitation;
    // The pending invitation is cleared only after the join was queued, so a failed send keeps it
    // for another try.
    if (!pending) return say_line(cmd, "You have no pending group invitation.");
    if (!queued(cmd, kJoinOpcode, net::build_group_generic(*pending, own_name(cmd))))
        return say_line(cmd, fmt::format("Joining {}'s group could not be queued for the server.", *pending));
    app_log().info("group join request: {}", log::quoted(*pending));
    say_line(cmd, fmt::format("You join {}'s group.", *pending));
    pending.reset();
}

void leave(Command& cmd) {
    // Leaving clears the local group and says so even when the request could not be queued.
    if (queued(cmd, kLeaveOpcode, net::build_group_generic(own_name(cmd), own_name(cmd))))
        app_log().info("group leave request");
    auto& social = cmd.p.session.social;
    social.group_members.clear();
    social.group_leader.clear();
    say_line(cmd, "You leave the group.");
}

void consent(Command& cmd) {
    // An empty argument does nothing.
    if (cmd.argument.empty()) return;
    if (queued(cmd, kConsentOpcode, net::build_consent(cmd.argument))) {
        app_log().info("consent request: {}", log::quoted(cmd.argument));
        say_line(cmd, fmt::format("You consent {} to drag your corpse.", cmd.argument));
    } else {
        say_line(cmd, fmt::format("Your consent for {} to drag your corpse could not be queued for the server.",
                                  cmd.argument));
    }
}

void accept(Command& cmd) {
    auto& offer = cmd.p.session.social.pending_resurrection;
    // As with follow, the offer is dropped only once the acceptance was queued.
    if (!offer) return say_line(cmd, "You have nothing to accept.");
    if (!queued(cmd, kResurrectOpcode, net::build_rezz_accept(*offer)))
        return say_line(cmd, "Your acceptance of the resurrection could not be queued for the server.");
    app_log().info("resurrection accepted");
    say_line(cmd, "You accept the resurrection.");
    offer.reset();
}

// ---- Numbers -----------------------------------------------------------------------------------

void random_roll(Command& cmd) {
    const auto words = pieces(cmd.argument);
    auto number = [&](std::size_t i) {
        return i < words.size() ? parse_decimal<std::uint32_t>(words[i]) : std::nullopt;
    };
    const std::uint32_t a = number(0).value_or(0);
    // Missing or unparsable pieces count as 0. "/random" sends 0..100, and "/random 10 1" is
    // ordered to 1..10.
    const std::uint32_t b = number(1).value_or(a != 0 ? a : 100);
    const std::uint32_t low = std::min(a, b), high = std::max(a, b);
    if (queued(cmd, kRandomOpcode, net::build_random_req(low, high)))
        app_log().info("random request: {}..{}", low, high);
}

void split(Command& cmd) {
    const auto words = pieces(cmd.argument);
    std::array<std::uint32_t, 4> v{};
    // Up to four pieces are read; extra pieces are ignored, and missing or unparsable ones are 0.
    for (std::size_t i = 0; i < v.size() && i < words.size(); ++i)
        v[i] = parse_decimal<std::uint32_t>(words[i]).value_or(0);
    if (queued(cmd, kSplitOpcode, net::build_split(v[0], v[1], v[2], v[3])))
        app_log().info("split request: {} {} {} {}", v[0], v[1], v[2], v[3]);
}

// ---- Camp --------------------------------------------------------------------------------------

void camp(Command& cmd) {
    game::Session& s = cmd.p.session;
    // A second /camp while the countdown runs cancels it.
    if (s.camp.running()) return cmd.p.host.cancel_camp();
    // The checks run in this order, so a player who is both casting and moving is told about the
    // spell.
    if (s.casting.player_casting(s.player.spawn_id) || s.spell_requests.learning || s.spell_requests.update)
        return say_line(cmd, "Finish casting or learning your spell before camping.");
    if (s.player.dead || cmd.c.moving || s.player.auto_attack || cmd.c.in_water)
        return say_line(cmd, "You must stop moving and fighting before camping.");
    // Without a connection in world, the camp stops silently after the checks.
    if (!cmd.p.door.connected_in_world()) return;
    // The player is sat through the /sit handler before the camp request goes out.
    send_chat(cmd.p, cmd.c, "/sit");
    const camp::Destination destination = camp::from_argument(cmd.argument);
    if (!cmd.p.door.connection->begin_camp(static_cast<std::uint8_t>(destination)))
        return say_line(cmd, "Unable to start camp. Please try again.");
    // The deadline is written only when the sum is finite; otherwise it keeps its previous value.
    if (const double deadline = cmd.c.now_s + kCampSeconds; std::isfinite(deadline)) s.camp.deadline = deadline;
    s.camp.destination = destination;
    app_log().info("camp countdown started: destination={}", camp::debug_name(destination));
    say_line(cmd, "It will take about 30 seconds to prepare your camp.");
}

// ---- Windows, hot bar, socials ------------------------------------------------------------------

template <std::uint8_t Code>
void toggle_window(Command& cmd) {
    cmd.p.interface.toggle_window(Code);
}

void do_hot_button(Command& cmd) {
    const auto n = parse_decimal<std::uint64_t>(cmd.argument);
    // Buttons 1 to 10 on the current page; page 2 with "/dohotbutton 3" activates index 2 * 10 + 2
    // = 22.
    if (!n || *n < 1 || *n > 10) return say_line(cmd, "Usage: /dohotbutton 1\u201310");
    const hotbar::CharacterActions& record = hotbar_actions::character_record(cmd.p);
    cmd.p.host.activate_hotbar(static_cast<std::size_t>(record.page * 10 + (*n - 1)));
}

void do_ability(Command& cmd) {
    const auto slot = hotbar::ability_index(cmd.argument);
    if (!slot) return say_line(cmd, "Usage: /doability 1-6 (Abilities) or 7-10 (Combat)");
    const hotbar::CharacterActions& record = hotbar_actions::character_record(cmd.p);
    // The message counts slots from 1, while slot itself counts from 0.
    if (!record.ability_command(*slot))
        return say_line(cmd, fmt::format("Ability {} is not assigned. Right-click its slot in Actions.", *slot + 1));
    hotbar_actions::activate_button(cmd.p, hotbar_context(cmd.c), record, {hotbar::ButtonKind::Ability, *slot});
}

void do_social(Command& cmd) {
    const hotbar::CharacterActions& record = hotbar_actions::character_record(cmd.p);
    std::optional<std::uint64_t> index;
    // A number from 1 to kSocials is tried first, so "/dosocial 5" is index 4. Otherwise the first
    // social whose non-empty name matches case-insensitively is used.
    if (const auto n = parse_decimal<std::uint64_t>(cmd.argument);
        n && *n >= 1 && *n <= hotbar::CharacterActions::kSocials)
        index = *n - 1;
    for (std::size_t i = 0; !index && i < record.socials.size(); ++i) {
        const std::string& name = record.socials[i].name;
        if (!name.empty() && ascii::iequals(name, cmd.argument)) index = i;
    }
    if (!index) return say_line(cmd, "Usage: /dosocial <name or 1\u2013120>");
    hotbar_actions::activate_button(cmd.p, hotbar_context(cmd.c), record, {hotbar::ButtonKind::Social, *index});
}

void stop_social(Command& cmd) { social_actions::stop(cmd.p); }

void pause(Command& cmd) { say_line(cmd, "Use /pause inside a social."); }

// ---- The vocabulary ----------------------------------------------------------------------------

constexpr Word kWords[] = {
    {"i", inspect},
    {"inspect", inspect},
    {"fd", plain_ability<kFeign>},
    {"feign", plain_ability<kFeign>},
    {"feigndeath", plain_ability<kFeign>},
    {"hide", plain_ability<kHide>},
    {"sneak", plain_ability<kSneak>},
    {"mend", plain_ability<kMend>},
    {"forage", plain_ability<kForage>},
    {"sense", plain_ability<kSense>},
    {"taunt", taunt},
    {"disarm", disarm},
    {"kick", combat_ability<30>},
    {"bs", combat_ability<8>},
    {"backstab", combat_ability<8>},
    {"bash", combat_ability<10>},
    {"dragonpunch", combat_ability<21>},
    {"eaglestrike", combat_ability<23>},
    {"roundkick", combat_ability<38>},
    {"tigerclaw", combat_ability<52>},
    {"flyingkick", combat_ability<26>},
    {"sit", sit},
    {"stand", stand},
    {"crouch", crouch},
    {"sit-toggle", sit_toggle},
    {"afk", afk},
    {"anon", anonymous},
    {"anonymous", anonymous},
    {"rp", roleplay},
    {"roleplay", roleplay},
    {"showhelm", showhelm},
    {"loc", location},
    {"location", location},
    {"tar", target},
    {"target", target},
    {"con", consider},
    {"consider", consider},
    {"hail", hail},
    {"attack", attack},
    {"assist", assist},
    {"open", open_door},
    {"door", open_door},
    {"pickup", pickup},
    {"loot", loot},
    {"shop", shop},
    {"merchant", shop},
    {"trade", trade},
    {"tradeaccept", trade_accept},
    {"tradecancel", trade_cancel},
    {"cast", cast},
    {"disc", discipline},
    {"discipline", discipline},
    {"pet", pet},
    {"track", track},
    {"tracksort", tracking_option},
    {"trackfilter", tracking_option},
    {"trackplayers", tracking_option},
    {"invite", invite},
    {"inv", invite},
    {"follow", follow},
    {"followinvite", follow},
    {"leave", leave},
    {"disband", leave},
    {"consent", consent},
    {"accept", accept},
    {"random", random_roll},
    {"rand", random_roll},
    {"roll", random_roll},
    {"split", split},
    {"camp", camp},
    {"inventory", toggle_window<kInventoryWindow>},
    {"spellbook", toggle_window<kSpellbookWindow>},
    {"combatabilities", toggle_window<kCombatAbilitiesWindow>},
    {"dohotbutton", do_hot_button},
    {"doability", do_ability},
    {"dosocial", do_social},
    {"hotbutton", hotbutton},
    {"stopsocial", stop_social},
    {"pause", pause},
};

// Words that are empty or longer than kMaxWord fail without a scan. Otherwise the first exact
// match in the table wins, and send_chat has already lowered the word.
Handler handler_of(std::string_view word) {
    if (word.empty() || word.size() > kMaxWord) return nullptr;
    for (const Word& w : kWords)
        if (w.word == word) return w.run;
    return nullptr;
}

}  // namespace

// Exposes the whole vocabulary, in table order.
std::span<const Word> words() { return kWords; }

void send_chat(actions::Parts& p, const Context& c, std::string_view line) {
    line = ascii::trim(line);
    // A line that is empty after trimming does nothing.
    if (line.empty()) return;
    if (line.front() != '/') return speech::say(p, speech::channel::kSay, {}, line);
    const std::string_view rest = line.substr(1);
    // The word runs to the first space, or to the end when there is none, in which case the
    // argument is empty.
    const std::size_t space = rest.find(' ');
    // Lowering makes "/SIT" and "/sit" the same word.
    const std::string word = ascii::to_lower(rest.substr(0, space));
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view{} : ascii::trim(rest.substr(space + 1));
    if (const Handler run = handler_of(word)) {
        // The Command refers to this call's line, word and argument, so the handler must use them
        // before it returns.
        Command cmd{p, c, line, word, argument};
        return run(cmd);
    }
    // Unknown words get the trimmed line together with the lowered word and argument.
    speech::slash_line(p, line, word, argument);
}

}  // namespace ov::commands
