// A filled in-world session for pictures and timings of the whole HUD: a profile with eight
// gems (two cooling down), 30 buffs and a discipline, a cast in progress, a group of five, a
// target, 200 actors around the player, a chat log with a long line and an item link, a hot bar
// of every button kind and the game data the panels name and draw from. Header-only; the
// program links ov_frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "frame/hud_stage.hpp"
#include "game/db.hpp"
#include "game/session.hpp"
#include "settings/character_actions.hpp"

namespace ov::test {

struct HudFixture {
    static constexpr std::uint64_t kNowMs = 600'000;
    static constexpr std::uint16_t kOwnId = 1;

    game::Session session;
    db::Db db;
    hotbar::CharacterActions actions = hotbar::CharacterActions::defaults();

    HudFixture() {
        const char* names[] = {"Minor Healing", "Spark", "Strengthen", "Enduring Breath", "See Invisible", "Shrink"};
        for (std::uint32_t i = 0; i < 6; ++i)
            db.spells_by_id[200 + i] = {names[i], static_cast<int>(10 + 9 * i), 10, {}};
        db.spells_by_id[5000] = {"Focused Strike", 100, 0, {}};
        db.timings.emplace();
        db.timings->reuse_groups[5000] = 3;

        auto& c = session.character;
        c.profile.emplace();
        c.profile->name = "Ayla";
        c.profile->level = 24;
        c.profile->class_ = 6;
        for (std::uint32_t g = 0; g < 6; ++g) c.profile->memorized_spells[g] = 200 + g;
        c.profile->disciplines[0] = 5000;
        for (std::uint32_t slot = 0; slot < 30; ++slot) c.buffs.push_back({slot, 200 + slot % 6, 60});
        c.buffs.push_back({37, 5000, 30});
        c.mana = 310;
        c.mana_max = 400;
        c.endurance = 80;
        c.experience = {200, 0};
        c.food = c.water = 60;
        c.surname = "Stormborn";

        session.gems.restore(c.profile->memorized_spells, {0, 4500, 0, 0, 12000, 0, 0, 0}, kNowMs);
        session.discipline_reuse.ready_ms[3] = kNowMs + 90'000;
        session.casting.bar = casting::Bar{599.0f, 201, 2.5f};
        session.player.spawn_id = kOwnId;
        session.player.hp = 900;
        session.player.hp_max = 1200;
        session.player.target = 2;

        // The player, then 199 others spiralling out to 650 units: every one on the radar.
        entity::Entity me;
        me.spawn_id = kOwnId;
        me.name = "Ayla";
        session.actors.actors[kOwnId] = me;
        for (std::uint16_t i = 2; i <= 200; ++i) {
            entity::Entity e;
            e.spawn_id = i;
            const float a = static_cast<float>(i) * 0.7f, r = 40.0f + 3.05f * static_cast<float>(i);
            e.x = std::cos(a) * r;
            e.y = std::sin(a) * r;
            e.npc = i % 4 != 0;
            e.level = static_cast<std::uint8_t>(18 + i % 12);
            e.hp_pct = static_cast<std::uint8_t>(30 + i % 70);
            e.name = e.npc ? "a_gnoll_scout0" + std::to_string(i % 10) : "Member" + std::to_string(i);
            session.actors.actors[i] = e;
        }
        for (int m = 4; m <= 20; m += 4) session.social.group_members.push_back("Member" + std::to_string(m));

        for (int i = 0; i < 8; ++i) session.chat.push("Line " + std::to_string(i) + " of the conversation.");
        session.chat.push("Brannoc says, 'Look at this: \x12" + std::string(45, '0') +
                          "Rusty Short Sword\x12 - it was " +
                          "under the old bridge, and nobody had claimed it for a long, long time.'");
        session.chat.push("You feel the effects of Strengthen.");

        net::InvItem rations;
        rations.name = "Ration";
        rations.icon = 537;
        rations.count = 20;
        rations.stackable = true;
        session.inventory.items[22] = rations;
        net::InvItem lantern;
        lantern.name = "Cracked Lantern";
        lantern.icon = 512;
        session.inventory.items[23] = lantern;

        using hotbar::Button;
        using hotbar::ButtonKind;
        actions.slots[5] = Button{ButtonKind::Spell, 0};
        actions.slots[6] = Button{ButtonKind::Spell, 1};
        actions.slots[7] = Button{ButtonKind::Item, 22};
        actions.slots[8] = Button{ButtonKind::Item, 23};
        actions.slots[9] = Button{ButtonKind::Discipline, 5000};
        actions.slots[4] = Button{ButtonKind::Social, 0};
        actions.socials[0].name = "Wave";
    }

    /// The HUD's inputs on a w x h surface at the fixture's clock.
    frame::HudInputs inputs(float w, float h) const {
        frame::HudInputs in{session, actions};
        in.db = &db;
        in.w = w;
        in.h = h;
        in.character_name = "Ayla";
        in.zone_label = "Dunmere";
        in.world_clock = 390.0f;
        in.weather = 49;
        in.endurance_max = 120;
        in.now_s = static_cast<double>(kNowMs) / 1000.0;
        in.now_ms = kNowMs;
        in.chat_input = "/say hello|";
        in.status_line = "zone: dunmere2";
        in.heading = 0.6f;
        in.position = std::array<float, 2>{0.0f, 0.0f};
        return in;
    }
};

}  // namespace ov::test
