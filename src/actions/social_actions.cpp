#include "actions/social_actions.hpp"

#include <algorithm>
#include <string>

#include "actions/hotbar_actions.hpp"
#include "actions/not_built.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "game/entity_names.hpp"
#include "game/session.hpp"
#include "game/social_macro.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"

namespace ov::social_actions {
namespace {

spdlog::logger& hotbar_log() { return log::get("ov_client::hotbar"); }

bool blank(std::string_view line) { return utf8::trim(utf8::lossy(line)).empty(); }

}  // namespace

void tick(actions::Parts& p, double now_s) {
    auto line = p.session.social_runner.tick(now_s);
    if (!line) return;
    const game::Session& s = p.session;
    const entity::Entity* target = s.player.target ? s.actors.find(*s.player.target) : nullptr;
    const entity::Entity* pet = s.pet.primary(s.actors, s.player.spawn_id);
    const std::string target_name = target ? entity::clean_name(target->name) : "yourself";
    const std::string pet_name = pet ? entity::clean_name(pet->name) : "pet";
    const hotbar::Expansion names{
        .target = target_name,
        .pet = pet_name,
        .gender = target ? target->gender : std::uint8_t{2},
        .race = target && !target->npc ? entity::race_name(target->race) : std::string_view{},
    };
    p.host.send_chat(hotbar::expand(*line, names));
}

void run(actions::Parts& p, const hotbar::CharacterActions& record, std::uint64_t index, double now_s) {
    if (index >= record.socials.size()) return;
    const hotbar::Social social = record.socials[index];
    if (std::all_of(social.lines.begin(), social.lines.end(), blank)) {
        actions::not_built("edit_social");
        return;
    }
    if (auto started = p.session.social_runner.start(social, now_s); !started) {
        p.session.chat.push(started.error());
        return;
    }
    hotbar_log().info("social {} started", index + 1);
}

void stop(actions::Parts& p) {
    p.session.social_runner.cancel();
    p.session.chat.push(kCancelled);
}

void hotbutton(actions::Parts& p, std::string_view argument) {
    auto social = hotbar::from_command(argument);
    if (!social) return p.session.chat.push(social.error());
    hotbar::CharacterActions& record = hotbar_actions::character_record(p);
    record.sanitize();
    const auto free =
        std::find_if(record.socials.begin(), record.socials.end(), [](const hotbar::Social& s) { return s.empty(); });
    if (free == record.socials.end()) return p.session.chat.push(kSocialsFull);
    *free = std::move(*social);
    free->sanitize();
    const auto index = static_cast<std::uint64_t>(free - record.socials.begin());
    if (auto saved = p.host.try_save_settings(); !saved)
        return p.session.chat.push("Could not save hotbutton: " + saved.error());
    p.input.hot_press.reset();
    p.input.hot_drag = hotbar::Source{std::nullopt, hotbar::Button{hotbar::ButtonKind::Social, index}};
    p.session.chat.push(kPlaceHotbutton);
}

}  // namespace ov::social_actions
