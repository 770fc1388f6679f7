/*
 * Gates gem casts and the learning of spells (memorizing into a gem, scribing into the book), and
 * keeps the spellbook window, the sitting pose and the pending learning in step.
 * request_spell_update stores a learning only if the book stays open after the posture sync.
 * learning_step then advances it each frame and sends the update once it finishes, cancelling it
 * when the player moves, stands or leaves the world, or when its slot stops being free.
 * spell_requests holds the single learning, the outstanding server update and the remembered
 * posture.
 */
#include "actions/spell_actions.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/log.hpp"
#include "game/db.hpp"
#include "game/discipline.hpp"
#include "game/front_door.hpp"
#include "game/inventory.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"

namespace ov::spell_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr std::uint32_t kMemorizingSkill = 31;
constexpr std::uint32_t kBardClass = 8;
constexpr std::uint8_t kPoseLooting = 105, kPoseFeigned = 102;
/// Inventory slot of a cast that comes from a gem rather than an item.
constexpr std::uint32_t kGemCastSlot = 0xFFFF;

/// Classes that keep a spell book.
bool caster_class(std::uint32_t c) {
    switch (c) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
        case 10:  // clang-format off
        case 11: case 12: case 13: case 14: case 15:  // clang-format on
            return true;
        default:
            return false;
    }
}

bool casting_now(const game::Session& s) { return s.casting.player_casting(s.player.spawn_id); }

const entity::Entity* own_actor(const game::Session& s) { return s.actors.find(s.player.spawn_id); }

bool in_book(const profile::Profile& profile, std::uint32_t spell) {
    return std::ranges::find(profile.spell_book, spell) != profile.spell_book.end();
}

bool memorized(const profile::Profile& profile, std::uint32_t spell) {
    return std::ranges::find(profile.memorized_spells, spell) != profile.memorized_spells.end();
}

/// The level at which the player's class learns `spell`: none when the spell is unknown or the
/// class never learns it (levels 0 and 255 mean never).
std::optional<std::uint8_t> class_level(const db::Db* db, const profile::Profile& profile, std::uint32_t spell) {
    if (!db) return std::nullopt;
    const auto it = db->spells_by_id.find(spell);
    if (it == db->spells_by_id.end() || profile.class_ < 1) return std::nullopt;
    const std::vector<std::int32_t>& levels = it->second.cl;
    if (profile.class_ - 1 >= levels.size()) return std::nullopt;
    const std::int32_t level = levels[profile.class_ - 1];
    if (level < 1 || level > 254) return std::nullopt;
    return static_cast<std::uint8_t>(level);
}

/// The memorising of `spell` into gem `slot` at the player's skill (the server's update since
/// the profile when there is one) and, for a bard, the two instrument values.
spellbook::Learning memorizing(const profile::Profile& profile, const game::Session& s, std::uint32_t slot,
                               std::uint32_t spell, std::uint8_t spell_level) {
    const auto skill_update = s.character.skills.find(kMemorizingSkill);
    // A skill value the server has sent takes precedence over the profile's entry for
    // kMemorizingSkill.
    const std::uint32_t skill =
        skill_update != s.character.skills.end() ? skill_update->second : profile.skills[kMemorizingSkill];
    // A bard's two instrument values sit where the profile record keeps DEX and INT (offsets
    // 2248 and 2252).
    std::optional<std::pair<std::uint32_t, std::uint32_t>> bard;
    if (profile.class_ == kBardClass) bard = std::pair{profile.stats[3], profile.stats[4]};
    return spellbook::Learning::memorize(slot, spell, spell_level, profile.level, skill, bard);
}

/// The learning may go on: its gem or book slot is still free and, for a scribing, the scroll
/// alone is still on the cursor.
bool still_valid(const spellbook::Learning& l, const profile::Profile& profile, const inventory::State& items) {
    // A memorize stays valid only while the spell is still in the book, the gem index is in range
    // and empty, and the spell is not memorized in any gem.
    if (l.action == spell_ready::kMemorize)
        return in_book(profile, l.spell) && l.slot < spell_ready::kGems && profile.memorized_spells[l.slot] == 0 &&
               !memorized(profile, l.spell);
    if (l.action != spell_ready::kScribe || l.slot >= spellbook::kSlots) return false;
    const auto& cursor = items.cursor;
    // A scribe needs an empty book slot, the spell absent from the book, and a cursor item whose
    // body154 is the spell with a count below 2.
    return profile.spell_book[l.slot] == 0 && !in_book(profile, l.spell) && cursor && cursor->body154 == l.spell &&
           cursor->count < 2;
}

void close_book(actions::Parts& p) {
    // The posture is reset to none even when another window is showing, so the remembered pose is
    // always dropped.
    if (p.interface.open_window == kSpellbookWindow) p.interface.open_window = 0;
    p.session.spell_requests.posture = spellbook::kPostureNone;
}

}  // namespace

std::uint64_t gem_remaining(const game::Session& s, const db::Db* db, std::uint64_t gem, std::uint32_t spell,
                            std::uint64_t now_ms) {
    std::uint64_t r = s.gems.remaining_ms(gem, spell, now_ms);
    if (db && db->timings) {
        const auto it = db->timings->timer_groups.find(spell);
        if (it != db->timings->timer_groups.end() && it->second < spell_ready::kTimerGroups) {
            const std::uint64_t ready = s.gems.group_ready[it->second];
            // The result is the larger of the gem's own wait and the timer group's wait: a gem
            // ready in 200 ms whose group is ready at now+1500 gives 1500. A group already ready
            // counts as 0, and a group index outside the table is ignored.
            r = std::max(r, ready > now_ms ? ready - now_ms : 0);
        }
    }
    return r;
}

void cast_gem(actions::Parts& p, const Context& c, std::uint64_t gem) {
    game::Session& s = p.session;
    const auto& profile = s.character.profile;
    // These refusals are silent: a learning in progress, death, a cast under way, a gem index out
    // of range, no world connection, or no profile.
    if (s.spell_requests.learning || s.player.dead || casting_now(s) || gem >= spell_ready::kGems ||
        !p.door.connected_in_world() || !profile)
        return;
    const std::uint32_t spell = profile->memorized_spells[gem];
    if (spell == 0) {
        s.chat.push(kNoSpell);
        return;
    }
    if (const std::uint64_t r = gem_remaining(s, c.db, gem, spell, c.now_ms); r > 0) {
        s.chat.push(kNotReady);
        app_log().info("spell gem cast blocked by readiness: slot={} spell={} remaining_ms={}", gem, spell, r);
        return;
    }
    // With no target the spell is cast on the player's own spawn.
    const std::uint16_t target = s.player.target.value_or(s.player.spawn_id);
    const Bytes payload = net::build_cast_spell(static_cast<std::uint32_t>(gem), spell, kGemCastSlot, target);
    // The gem is marked as requested only after the send is queued, so a failed send leaves its
    // readiness untouched.
    if (!p.door.in_world() || !p.door.connection->send_raw(kCastOpcode, payload)) return;
    p.host.cancel_camp();
    s.gems.requested(gem, spell, c.now_ms);
    app_log().info("spell gem cast requested: slot={} spell={} pending_ms={}", gem, spell, spell_ready::kRequestHoldMs);
}

bool send_cast_request(actions::Parts& p, ByteSpan payload) {
    if (!p.door.in_world() || p.session.player.dead || !p.door.connected_in_world()) return false;
    if (!p.door.connection->send_raw(kCastOpcode, payload)) return false;
    p.host.cancel_camp();
    return true;
}

void send_spell_update(actions::Parts& p, std::uint32_t slot, std::uint32_t spell, std::uint32_t action,
                       std::uint64_t now_ms) {
    if (!p.door.connection) return;
    if (!p.door.connection->send_raw(kMemorizeOpcode, net::build_memorize_spell(slot, spell, action))) {
        p.session.chat.push(kUpdateNotQueued);
        return;
    }
    // The update and its send time are remembered only when queued; while it is set,
    // request_spell_update answers new requests with kWaitingForReply.
    p.session.spell_requests.update = spellbook::Update{slot, spell, action, now_ms};
    p.session.chat.push(kWaitingForServer);
}

void request_spell_update(actions::Parts& p, const Context& c, std::uint32_t slot, std::uint32_t spell,
                          std::uint32_t action) {
    game::Session& s = p.session;
    spellbook::Requests& requests = s.spell_requests;
    // A tome on the cursor is refused before any other check, even while a learning runs.
    if (action == spell_ready::kScribe && s.inventory.cursor && discipline::is_tome(*s.inventory.cursor)) {
        s.chat.push(kTomeNotScroll);
        return;
    }
    if (requests.learning) return;
    // A running learning refuses silently; an outstanding update, or a spellbook that is pending
    // or stale, gets the waiting message.
    if (requests.update || s.spellbook.pending || s.spellbook.stale) {
        s.chat.push(kWaitingForReply);
        return;
    }
    const auto& profile = s.character.profile;
    if (s.player.dead || !p.door.connected_in_world() || !profile) return;
    const bool scribing = action == spell_ready::kScribe;
    // Scribe slots range over the book; memorize and forget slots range over the gems.
    if (slot >= (scribing ? spellbook::kSlots : spell_ready::kGems)) return;
    // Forget skips every check below and is sent at once, with no learning phase.
    if (action == spell_ready::kForget) {
        send_spell_update(p, slot, spell, action, c.now_ms);
        return;
    }
    if (action == spell_ready::kMemorize) {
        if (!in_book(*profile, spell)) return;
        if (memorized(*profile, spell)) {
            s.chat.push(kAlreadyMemorized);
            return;
        }
        if (profile->memorized_spells[slot] != 0) {
            s.chat.push(kGemOccupied);
            return;
        }
    } else if (!scribing) {
        return;
    }
    // Scribing asks only that the class can ever learn the spell.
    const std::optional<std::uint8_t> level = class_level(c.db, *profile, spell);
    // Memorizing also needs the player's level to reach the class level, so a spell learned at 12
    // is refused for a level 10 player.
    if (!level || (!scribing && *level > profile->level)) {
        s.chat.push(kCannotLearn);
        return;
    }
    if (c.moving || s.player.auto_attack || casting_now(s) || c.in_water) {
        s.chat.push(kHoldStill);
        return;
    }
    const spellbook::Learning learning =
        scribing ? spellbook::Learning::scribe(slot, spell) : memorizing(*profile, s, slot, spell, *level);

    // The book is opened and the posture synced before the learning is stored; if the sync closed
    // the book again (moving, water, a wrong pose, a non-caster class), no learning starts.
    p.interface.open_window = kSpellbookWindow;
    sync_spellbook_posture(p, c, false);
    if (p.interface.open_window != kSpellbookWindow) return;
    requests.learning = learning;
    app_log().info("spell learning started: action={} slot={} spell={}", action, slot, spell);
    s.chat.push(std::string("You begin ") + (scribing ? "scribing " : "memorizing ") + db::spell_name(c.db, spell) +
                ".");
}

bool cancel_spell_learning(actions::Parts& p) {
    spellbook::Requests& requests = p.session.spell_requests;
    if (!requests.learning) return false;
    const spellbook::Learning l = *requests.learning;
    // The learning is copied before the reset so that its action can still choose the chat
    // message; any pending pick is dropped along with it.
    requests.learning.reset();
    app_log().info("spell learning interrupted before send: action={} slot={} spell={}", l.action, l.slot, l.spell);
    requests.pick.reset();
    p.session.chat.push(l.action == spell_ready::kScribe ? "Your scribing has been interrupted."
                                                         : "Your memorization has been interrupted.");
    return true;
}

void sync_spellbook_posture(actions::Parts& p, const Context& c, bool moving_keys) {
    game::Session& s = p.session;
    spellbook::Requests& requests = s.spell_requests;
    // Death or the loss of the world connection closes the book and interrupts any learning,
    // whichever window is open.
    if (s.player.dead || !p.door.connected_in_world()) {
        close_book(p);
        cancel_spell_learning(p);
        return;
    }
    const entity::Entity* own = own_actor(s);
    if (!own) return;
    const std::uint8_t pose = own->pose;

    if (p.interface.open_window == kSpellbookWindow) {
        if (!s.character.profile || !caster_class(s.character.profile->class_)) {
            close_book(p);
            cancel_spell_learning(p);
            requests.pick.reset();
            s.spellbook.selection.reset();
            s.spellbook.confirm_delete = false;
            app_log().info("spellbook access: rejected noncaster class");
            return;
        }
        // Once a posture is remembered, the book stays open only while the player sits; any other
        // pose closes it and interrupts the learning.
        if (requests.posture != spellbook::kPostureNone) {
            if (pose == entity::kPoseSitting) return;
            close_book(p);
            cancel_spell_learning(p);
            app_log().info("spellbook posture: closed after leaving seated pose");
            return;
        }
        if (moving_keys || c.moving || c.in_water) {
            close_book(p);
            s.chat.push(kStopMoving);
            return;
        }
        if (pose == kPoseFeigned || pose == kPoseLooting || pose == entity::kPoseLying) {
            close_book(p);
            s.chat.push(kWrongState);
            return;
        }
        const bool sitting = pose == entity::kPoseSitting;
        // Posture 1 records that the player was already sitting, and 0 that the book sat them down
        // with /sit, which also switches auto attack off.
        requests.posture = sitting ? 1 : 0;
        if (!sitting) {
            p.host.send_chat("/sit");
            if (s.player.auto_attack) p.host.set_auto_attack(false);
        }
        app_log().info("spellbook posture: opened previously_sitting={}", sitting);
        return;
    }

    // While the book is closed, every call cancels any learning and consumes the remembered
    // posture, so the stand below is sent at most once per opening.
    cancel_spell_learning(p);
    const std::uint8_t remembered = requests.posture;
    requests.posture = spellbook::kPostureNone;
    // Only a player whom the book sat down is stood back up, and not while a camp is running.
    if (pose == entity::kPoseSitting && remembered == 0 && !s.camp.running()) {
        p.host.send_chat("/stand");
        app_log().info("spellbook posture: restored standing on close");
    }
}

void learning_step(actions::Parts& p, const Context& c, bool keys_moving) {
    game::Session& s = p.session;
    if (!s.spell_requests.learning) return;
    const auto& profile = s.character.profile;
    if (!profile) {
        cancel_spell_learning(p);
        return;
    }
    spellbook::Learning& l = *s.spell_requests.learning;
    const bool valid = still_valid(l, *profile, s.inventory);
    const entity::Entity* own = own_actor(s);
    // Any of these ends the learning before anything is sent: moving keys, death, the book closed,
    // water, a slot that is no longer valid, auto attack, the world connection lost, no own actor,
    // or a pose other than sitting.
    if (keys_moving || s.player.dead || p.interface.open_window != kSpellbookWindow || c.in_water || !valid ||
        s.player.auto_attack || !p.door.connected_in_world() || !own || own->pose != entity::kPoseSitting) {
        cancel_spell_learning(p);
        return;
    }
    // Nothing more happens this frame unless tick returns true; the learning is then copied,
    // cleared, and its update sent.
    if (!l.tick(s.spell_requests.last_step, c.now_ms)) return;
    const spellbook::Learning done = l;
    s.spell_requests.learning.reset();
    app_log().info("spell learning completed; requesting server: action={} slot={} spell={}", done.action, done.slot,
                   done.spell);
    send_spell_update(p, done.slot, done.spell, done.action, c.now_ms);
}

}  // namespace ov::spell_actions
