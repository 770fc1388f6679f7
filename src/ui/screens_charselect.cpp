/*
 * Draws the character-select roster, its details panel and the delete confirmation, each returning
 * one RosterAction for the frame to apply. In charselect_roster every button writes the same
 * result in drawing order, so a later click in the same frame replaces an earlier one, and while
 * waiting the whole screen returns none. The details panel and the DELETE button both depend on
 * the preview's name matching the selected row.
 */
#include "ui/screens_charselect.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "game/creation.hpp"
#include "game/entity_names.hpp"
#include "game/zone_names.hpp"
#include "ui/screens_character_style.hpp"
#include "ui/screens_creation.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

using namespace palette;
using Tag = RosterAction::Tag;

namespace {

constexpr ui::Color kRowHovered{0.09f, 0.09f, 0.11f, 0.98f};
constexpr ui::Color kRowSelected{0.14f, 0.12f, 0.06f, 0.98f};
constexpr ui::Color kBackdrop{0.0f, 0.0f, 0.0f, 0.75f};
constexpr ui::Color kWarning{1.0f, 0.65f, 0.5f, 1.0f};

// Below this pitch a row holds the name only, in a smaller size.
constexpr float kTwoLineRows = 42.0f;

// The details panel shows the selected character only once the preview has caught up with the
// selection (the frame applies a new selection after drawing).
bool details_shown(const RosterView& v) {
    // The bounds check comes first because the selection may lie beyond the roster; the name
    // comparison then holds back the details until the preview matches.
    return v.selected < v.roster.size() && v.roster[v.selected].name == v.preview_name;
}

// The selected character's details and preview, the rotation toggle and ENTER WORLD.
RosterAction details(ui::UiRenderer& ui, const RosterView& v, float x, float d, float h) {
    const float dx = x + d / 2.0f;
    if (!details_shown(v)) {
        ui.text_centered(kMuted, "Select or create a character.", dx, 136.0f, 16.0f);
        return {};
    }
    const character_select::Character& c = v.roster[v.selected];
    const std::string_view class_name = entity::class_name(c.class_id);
    serif_centered(ui, kGold, c.name, dx, 108.0f, 24.0f);
    ui.text_centered(kCream, fmt::format("Level {} {} {}", c.level, entity::race_name(c.race), class_name), dx, 140.0f,
                     14.0f);
    ui.text_centered(kMuted, "Last location: " + zone_names::display_name(c.zone), dx, 163.0f, 13.0f);
    ui.text_centered(kMuted, creation::deity_name(c.deity), dx, 183.0f, 12.0f);

    if (v.preview_model && ui.has_texture(kPreviewTexture)) {
        // Preview height p is the smaller of the height the panel width allows at 0.8 aspect and
        // the space above the buttons; with d 626 and h 800 this is min(747.5, 438) = 438, so the
        // image is 350.4 by 438, centred across the panel.
        const float p = std::min(std::max(d - 28.0f, 0.0f) / kPreviewAspect, std::max(h - 362.0f, 0.0f));
        ui.image(kPreviewTexture, x + (d - kPreviewAspect * p) / 2.0f, 204.0f, kPreviewAspect * p, p);
    } else {
        ui.text_centered(kMuted, "Character model unavailable", dx, 226.0f, 13.0f);
    }

    RosterAction result;
    const bool rotating = v.rotation;
    // The rotation toggle is drawn even without a model, but its click counts only when a model
    // exists.
    if (fd_button(ui, rotating ? "ROTATION: ON" : "ROTATE CHARACTER", rotating, x + 16.0f, h - 142.0f, d - 32.0f,
                  30.0f) &&
        v.preview_model)
        result = RosterAction::of(Tag::ToggleRotation);
    // ENTER WORLD is tested after the rotation toggle, so it wins if both report a click.
    if (fd_button(ui, "ENTER WORLD", !v.waiting, x + 16.0f, h - 98.0f, d - 32.0f, 34.0f))
        result = RosterAction::of(Tag::EnterWorld);
    return result;
}

}  // namespace

// Eight rows share h - 200 pixels, clamped to 30..62; h 600 gives 50, h 720 gives 62 and h 400
// gives 30.
float roster_row_pitch(float h) { return std::min(62.0f, std::max((h - 200.0f) / 8.0f, 30.0f)); }

RosterAction charselect_roster(ui::UiRenderer& ui, const RosterView& v, float w, float h) {
    // Creation replaces the whole screen, and its action is returned without the waiting filter at
    // the end of this function.
    if (v.creation_open) return character_creation(ui, v.preview_name, v.draft, v.waiting, w, h);

    // Content is at most 1040 wide and centred with at least 24 pixels on each side; at w 1280, m
    // is 1040, x0 is 120 and the list is 390 wide.
    const float m = std::min(w - 48.0f, 1040.0f);
    const float x0 = (w - m) / 2.0f;
    const float cx = w / 2.0f;
    const float list = std::min(0.42f * m, 390.0f);
    const float pitch = roster_row_pitch(h);
    RosterAction result;

    serif_centered(ui, kGold, "Select Your Character", cx, 24.0f, 32.0f);
    ui.text_centered(kMuted, "Your characters on this world", cx, 64.0f, 12.0f);
    if (fd_button(ui, "BACK TO SERVERS", false, x0, 52.0f, 160.0f, 30.0f))
        result = RosterAction::of(Tag::BackToServers);

    const std::size_t rows = std::min(v.roster.size(), kRosterRows);
    for (std::size_t i = 0; i < rows; ++i) {
        const character_select::Character& c = v.roster[i];
        const float y = 96.0f + pitch * static_cast<float>(i);
        const float rh = pitch - 5.0f;
        const bool selected = i == v.selected;
        if (selected)
            ui.panel(kRowSelected, kGold, x0, y, list, rh);
        else
            ui.panel(hovered(ui, x0, y, list, rh) ? kRowHovered : kPlainFill, kBronze, x0, y, list, rh);
        ui.text_serif(selected ? kGold : kCream, c.name, x0 + 12.0f, y + 5.0f, pitch < kTwoLineRows ? 16.0f : 20.0f);
        if (pitch >= kTwoLineRows)
            ui.text(kMuted, fmt::format("Level {} {}", c.level, entity::class_name(c.class_id)), x0 + 12.0f, y + 29.0f,
                    12.0f);
        if (ui.clicked_in(x0, y, list, rh)) result = RosterAction::of(Tag::Select, false, i);
    }
    if (v.roster.empty()) ui.text(kMuted, "No characters on this account.", x0 + 14.0f, 116.0f, 14.0f);

    // NEW CHARACTER and DELETE under the list.
    const float bw = (list - 8.0f) / 2.0f;
    const bool room = v.roster.size() < kRosterRows;
    // The label tells why the button does nothing, while waiting or when all kRosterRows slots are
    // taken; the click counts only with room and no wait.
    const char* left = v.waiting ? "PLEASE WAIT" : room ? "NEW CHARACTER" : "SLOTS FULL";
    if (fd_button(ui, left, true, x0, h - 90.0f, bw, 34.0f) && room && !v.waiting)
        result = RosterAction::of(Tag::ToggleCreation);
    const bool deletable = details_shown(v);
    if (fd_button(ui, "DELETE", deletable && !v.waiting, x0 + bw + 8.0f, h - 90.0f, bw, 34.0f) && deletable &&
        !v.waiting)
        result = RosterAction::of(Tag::AskDelete);

    // The details panel beside the list.
    const float x = x0 + list + 24.0f;
    // The details panel takes the rest of the content width after the list and a 24-pixel gap; the
    // outer panel frames the inner one by 5 pixels.
    const float d = m - list - 24.0f;
    ui.panel(kOuterFill, kGold, x - 5.0f, 91.0f, d + 10.0f, h - 138.0f);
    ui.panel(kInnerFill, kDimEdge, x, 96.0f, d, h - 148.0f);
    if (const RosterAction chosen = details(ui, v, x, d, h); chosen.tag != Tag::None) result = chosen;

    ui.text_centered(kMuted, "Up / Down to select    Enter to play    Esc to servers", cx, h - 30.0f, 12.0f);
    // Discards any click made while waiting, including BACK TO SERVERS.
    return v.waiting ? RosterAction::none() : result;
}

RosterAction character_delete_confirm(ui::UiRenderer& ui, const character_select::DeletePrompt& prompt, bool waiting,
                                      float w, float h) {
    // A full-surface window with a darkened backdrop puts the prompt over the roster.
    ui.begin_window(0.0f, 0.0f, w, h);
    ui.rect(kBackdrop, 0.0f, 0.0f, w, h);

    const float p = std::min(w - 64.0f, 560.0f);
    const float x = (w - p) / 2.0f;
    // Centres the 224-high inner panel; the outer panel adds 5 pixels on each side.
    const float y = (h - 224.0f) / 2.0f;
    const float cx = w / 2.0f;
    ui.panel(kOuterFill, kGold, x - 5.0f, y - 5.0f, p + 10.0f, 234.0f);
    ui.panel(kInnerFill, kDimEdge, x, y, p, 224.0f);

    const character_select::Character& c = prompt.character;
    serif_centered(ui, kGold, "Delete Character?", cx, y + 18.0f, 26.0f);
    ui.text_centered(kCream, c.name, cx, y + 60.0f, 18.0f);
    ui.text_centered(kMuted, fmt::format("Level {} {}", c.level, entity::class_name(c.class_id)), cx, y + 86.0f, 13.0f);
    ui.text_centered(kWarning, "This permanently deletes the character and possessions.", cx, y + 113.0f, 13.0f);
    ui.text_centered(kMuted, "Escape / Enter cancels. Deletion cannot be undone here.", cx, y + 136.0f, 12.0f);

    RosterAction result;
    // The two buttons share the width left after 20-pixel margins on both sides and a 20-pixel gap
    // between them.
    const float bw = (p - 60.0f) / 2.0f;
    // Each button checks waiting itself because this function has no final filter; DELETE
    // CHARACTER is tested last, so it wins if both report a click.
    if (fd_button(ui, "CANCEL", !waiting, x + 20.0f, y + 172.0f, bw, 32.0f) && !waiting)
        result = RosterAction::of(Tag::CancelDelete);
    if (fd_button(ui, waiting ? "WAITING FOR SERVER" : "DELETE CHARACTER", false, x + bw + 40.0f, y + 172.0f, bw,
                  32.0f) &&
        !waiting)
        result = RosterAction::of(Tag::ConfirmDelete);
    return result;
}

}  // namespace ov::screens
