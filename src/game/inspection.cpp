/*
 * Answers another player's inspection with the worn items and this character's note. It also turns
 * the answer to the player's own inspection into chat lines and, for the current target, into
 * inspect window state. Notes are looked up by a lower-cased endpoint/account/character key, so
 * stored keys must be lower case to match.
 */
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/ascii.hpp"
#include "game/entity_names.hpp"
#include "game/inspection_events.hpp"
#include "net/builders.hpp"

namespace ov::inspection {

std::string note_key(const Identity& who) {
    return ascii::to_lower(fmt::format("{}/{}/{}", who.login_endpoint, who.account, who.character));
}

void apply(const inventory::Items& inventory, const connect::Event::InspectionRequest& e, std::uint16_t own_id,
           const Identity& who, const std::map<std::string, std::string>& notes, outgoing::Send send) {
    if (e.target_id != own_id) return;
    auto it = notes.find(note_key(who));
    // When no note is stored, an empty note is sent.
    const std::string_view note = it == notes.end() ? std::string_view() : std::string_view(it->second);
    send(kAnswerOpcode, net::build_inspect_answer(e.inspector_id, own_id, inventory, note));
}

void apply(State& inspection, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::InspectAnswer& e,
           const entity::World& actors) {
    const net::InspectAnswer& a = e.answer;
    // A spawn id beyond 16 bits cannot name an actor, so the name falls back to "Target".
    const entity::Entity* actor = a.spawn_id <= std::numeric_limits<std::uint16_t>::max()
                                      ? actors.find(static_cast<std::uint16_t>(a.spawn_id))
                                      : nullptr;
    const std::string name = actor ? entity::clean_name(actor->name) : std::string("Target");
    // Rows with an empty name are empty slots, left out of both the count and the listing.
    const auto shown = static_cast<std::size_t>(
        std::count_if(a.items.begin(), a.items.end(), [](const net::InspectItem& row) { return !row.name.empty(); }));
    if (shown == 0) {
        chat.push(fmt::format("{} is wearing no visible equipment.", name));
    } else {
        chat.push(fmt::format("--- {}'s equipment ({} items) ---", name, shown));
        for (const net::InspectItem& row : a.items) {
            if (!row.name.empty()) chat.push(fmt::format("   {}", row.name));
        }
    }
    // Chat lines are written for any answer. Only an answer about the actor the player asked to
    // inspect replaces the kept rows and note and opens the window.
    if (!inspection.target || *inspection.target != a.spawn_id) return;
    inspection.equipment = a.items;
    inspection.note = a.message;
    open_window = kInspectWindow;
}

}  // namespace ov::inspection
