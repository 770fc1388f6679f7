/*
 * Draws the character creation screen in three columns (identity, appearance, attributes) under a
 * title, with a bottom row for leaving or creating. Every spinner and button reports into one
 * `RosterAction`: spinners go through `take`, which ignores empty steps, and buttons assign
 * directly. A widget later in drawing order therefore overrides an earlier one. The draft is only
 * read; the screen reports at most one step for the caller to apply. While waiting, everything is
 * still drawn but nothing is returned.
 */
#include "ui/screens_creation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "game/creation.hpp"
#include "game/entity_names.hpp"
#include "net/creation_name.hpp"
#include "ui/screens_character_style.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

using namespace palette;
using Tag = RosterAction::Tag;

namespace {

// The colour of the points counter once no free points are left.
constexpr ui::Color kAllSpent{0.45f, 0.9f, 0.55f, 1.0f};

// Index i labels `draft.points[i]` and `base[i]`, and the loop bound comes from this array, so
// both must hold at least seven entries.
constexpr std::array<std::string_view, 7> kAttributes = {"Strength", "Stamina",      "Agility", "Dexterity",
                                                         "Wisdom",   "Intelligence", "Charisma"};

// The creation lists name only what a draft can hold: the thirteen races and fourteen classes.
std::string_view race_label(std::uint32_t race) {
    // A race id absent from `kRaceIds` shows "Unknown" without reaching `race_name`.
    const auto& ids = creation::kRaceIds;
    return std::find(ids.begin(), ids.end(), race) != ids.end() ? entity::race_name(race) : "Unknown";
}

std::string_view class_label(std::uint32_t class_id) {
    // Ids 0 and anything above 14 show "Unknown"; the narrowing cast happens only after the range
    // check, so it never truncates.
    return class_id >= 1 && class_id <= 14 ? entity::class_name(static_cast<std::uint8_t>(class_id)) : "Unknown";
}

// A spinner's step as the action of a choice cycled with a step flag.
RosterAction step(Spin s, Tag tag) {
    // Next sets the action's flag to true and Previous to false; no press gives an empty action
    // that `take` ignores.
    if (s == Spin::None) return {};
    return RosterAction::of(tag, s == Spin::Next);
}

// A spinner's step as one of two actions.
RosterAction either(Spin s, Tag previous, Tag next) {
    // Unlike `step`, the direction selects the tag and no flag is set.
    if (s == Spin::None) return {};
    return RosterAction::of(s == Spin::Next ? next : previous);
}

}  // namespace

RosterAction character_creation(ui::UiRenderer& ui, std::string_view typed_name, const creation::Draft& draft,
                                bool waiting, float w, float h) {
    // Compact mode starts below a height of 650.
    const bool compact = h < kCreationCompactBelow;
    // The frame is at most 1120 wide and keeps 24 pixels each side on narrower surfaces.
    const float m = std::min(w - 48.0f, 1120.0f);
    const float x0 = (w - m) / 2.0f;
    // Four 16-pixel gutters (64) surround three equal columns: m = 1120 gives c = 352, with x2 =
    // x1 + 368 and x3 = x2 + 368.
    const float c = (m - 64.0f) / 3.0f;
    const float x1 = x0 + 16.0f, x2 = x1 + c + 16.0f, x3 = x2 + c + 16.0f;
    const float top = compact ? 72.0f : 88.0f;
    const float bottom = compact ? h - 24.0f : h - 66.0f;
    RosterAction result;
    // Ignoring None keeps an untouched spinner from erasing a step taken by an earlier one.
    auto take = [&result](RosterAction a) {
        if (a.tag != Tag::None) result = a;
    };

    serif_centered(ui, kGold, "Create Your Character", w / 2.0f, compact ? 14.0f : 28.0f, compact ? 28.0f : 34.0f);
    ui.text_centered(kMuted, "Identity and origin  /  Classic appearance  /  Starting attributes", w / 2.0f,
                     compact ? 50.0f : 68.0f, 13.0f);
    ui.panel(kOuterFill, kGold, x0 - 5.0f, top - 5.0f, m + 10.0f, bottom - top + 10.0f);
    ui.panel(kInnerFill, kDimEdge, x0, top, m, bottom - top);

    // Name and identity.
    ui.text_serif(kGold, "NAME", x1, top + 14.0f, 14.0f);
    ui.panel(kFieldFill, kGold, x1, top + 34.0f, c, 32.0f);
    // The trailing underscore is always drawn as the typing mark; the name is not clipped to the
    // box.
    ui.text_serif(kCream, fmt::format("{}_", typed_name), x1 + 10.0f, top + 41.0f, 16.0f);

    const float y0 = top + 80.0f;
    const float gap = compact ? 48.0f : 58.0f;
    take(either(spinner(ui, "Race", race_label(draft.race), x1, y0, c), Tag::PreviousRace, Tag::NextRace));
    take(
        either(spinner(ui, "Class", class_label(draft.class_id), x1, y0 + gap, c), Tag::PreviousClass, Tag::NextClass));
    const std::string_view gender = draft.gender == 0 ? "Male" : "Female";
    // Both arrows report the same toggle, so either direction flips between the two values.
    take(either(spinner(ui, "Gender", gender, x1, y0 + 2.0f * gap, c), Tag::ToggleGender, Tag::ToggleGender));
    take(step(spinner(ui, "Deity", creation::deity_name(draft.deity), x1, y0 + 3.0f * gap, c), Tag::CycleDeity));
    take(step(spinner(ui, "Starting city", creation::city_name(draft.city), x1, y0 + 4.0f * gap, c), Tag::CycleCity));

    // Appearance: the preview above the face.
    const float face_row = compact ? 346.0f : 426.0f;
    serif_centered(ui, kGold, "APPEARANCE", x2 + c / 2.0f, top + 14.0f, 17.0f);
    if (ui.has_texture(kPreviewTexture)) {
        // The preview height is the smaller of two limits: the room between 44 pixels below the
        // top and 12 above the face row, and the column width (minus 12) over the aspect. It is
        // then centred horizontally in the column.
        const float p = std::min(face_row - (top + 44.0f) - 12.0f, (c - 12.0f) / kPreviewAspect);
        ui.image(kPreviewTexture, x2 + (c - kPreviewAspect * p) / 2.0f, top + 44.0f, kPreviewAspect * p, p);
    }
    // The face index is shown 1-based, so face 0 reads "1 / 8".
    take(step(spinner(ui, "Classic face", fmt::format("{} / 8", draft.face + 1), x2, face_row, c), Tag::CycleFace));
    if (!compact) ui.text_centered(kMuted, "Hair and beard are part of classic faces.", x2 + c / 2.0f, 492.0f, 12.0f);

    // Attributes and their free points.
    const std::uint32_t pool = creation::free_points(draft.class_id);
    // The sum is taken in 64 bits so it can be compared with the pool without wrapping.
    const std::uint64_t spent = std::accumulate(draft.points.begin(), draft.points.end(), std::uint64_t{0});
    const bool points_left = pool > spent;
    ui.text_serif(kGold, "ATTRIBUTES", x3, top + 14.0f, 17.0f);
    // When spent exceeds the pool, 0 is shown instead of an unsigned difference: pool 20 with 25
    // spent reads "0 points remaining".
    ui.text(points_left ? kGold : kAllSpent, fmt::format("{} points remaining", points_left ? pool - spent : 0), x3,
            top + 43.0f, 14.0f);
    const creation::Attributes base = creation::base(draft.race, draft.class_id);
    for (std::size_t i = 0; i < kAttributes.size(); ++i) {
        // Row positions are fixed, not derived from top: the seventh row (i = 6) sits at 382 in
        // normal mode and at 326 in compact mode.
        const float y = compact ? 146.0f + 30.0f * static_cast<float>(i) : 166.0f + 36.0f * static_cast<float>(i);
        ui.text(kCream, kAttributes[i], x3, y + 6.0f, 14.0f);
        // Summed wide: a base and a count near the top of their range must not wrap.
        ui.text(kGold, std::to_string(std::uint64_t{base[i]} + draft.points[i]), x3 + c - 118.0f, y + 6.0f, 16.0f);
        // Pressed whatever their look: the draft refuses what it cannot do.
        if (fd_button(ui, "-", draft.points[i] > 0, x3 + c - 74.0f, y, 32.0f, 28.0f))
            result = RosterAction::of(Tag::AdjustAttribute, false, i);
        // Shown as primary only while points remain; the two buttons' rectangles do not overlap.
        if (fd_button(ui, "+", points_left, x3 + c - 36.0f, y, 32.0f, 28.0f))
            result = RosterAction::of(Tag::AdjustAttribute, true, i);
    }
    if (fd_button(ui, "RESET POINTS", false, x3, compact ? 358.0f : 426.0f, c, 32.0f))
        result = RosterAction::of(Tag::ResetPoints);
    if (!compact) ui.text(kMuted, "Spend all points. No automatic allocation.", x3, 470.0f, 12.0f);

    // Leave, or create once the name and the points allow it.
    const float row = bottom - 46.0f;
    // Tested before the waiting check, but a click here is then dropped while waiting.
    if (fd_button(ui, "BACK TO CHARACTERS", false, x1, row, c, 32.0f)) result = RosterAction::of(Tag::ToggleCreation);
    if (waiting) {
        fd_button(ui, "WAITING FOR SERVER", false, x3, row, c, 32.0f);
        // Returns an empty action, discarding any spinner or button click taken earlier in this
        // frame.
        return RosterAction::none();
    }
    // Only a class with free points can have points left to spend before creating.
    const bool unspent = draft.class_id >= 1 && draft.class_id <= 14 && points_left;
    // A class outside 1..14 never blocks on points; the name must also pass `normalized_name`.
    const bool ready = !unspent && creation::normalized_name(typed_name).has_value();
    if (!ready) {
        // This placeholder's click is ignored, so an unready draft can never produce
        // CreateCharacter.
        fd_button(ui, "NAME / POINTS REQUIRED", false, x3, row, c, 32.0f);
    } else if (fd_button(ui, "CREATE CHARACTER", true, x3, row, c, 32.0f)) {
        result = RosterAction::of(Tag::CreateCharacter);
    }
    return result;
}

}  // namespace ov::screens
