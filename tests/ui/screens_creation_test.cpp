// The creation screen: its normal and compact layouts, the attribute column's arithmetic and
// colours, the create button's rule, and what each control returns (nothing while waiting).
#include "ui/screens_creation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/creation.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::RosterAction;
using Tag = RosterAction::Tag;
using test::has_panel;
namespace pal = screens::palette;

// The colour of the remaining-points line once no points are left.
constexpr ui::Color kGreen{0.45f, 0.9f, 0.55f, 1};

// At 1280 wide: content 1120 from x 80, columns 352 wide at 96, 464 and 832.
constexpr float kC = 352, kX1 = 96, kX2 = 464, kX3 = 832;

// Fixture that draws character_creation at 1280 wide. draw varies the height, and click always
// uses 1280 x 720.
class Creation : public test::UiTest {
protected:
    creation::Draft draft = creation::Draft::make_default();

    RosterAction draw(std::string_view name, float h = 720, bool waiting = false) {
        ui->begin(1280, static_cast<std::uint32_t>(h));
        return screens::character_creation(*ui, name, draft, waiting, 1280, h);
    }
    RosterAction click(float x, float y, std::string_view name = "Brannoc", bool waiting = false) {
        ui->begin(1280, 720);
        ui->pointer().left_click = std::array<float, 2>{x, y};
        return screens::character_creation(*ui, name, draft, waiting, 1280, 720);
    }
    bool serif_at(const ui::Color& c, const std::string& s, float x, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(c, s, x, y, size); });
    }
    bool serif_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        return serif_at(c, s, cx - ui->measure_serif(s, size) / 2, y, size);
    }
    bool sans_at(const ui::Color& c, const std::string& s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    bool sans_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        return sans_at(c, s, cx - ui->measure(s, size) / 2, y, size);
    }
    bool button(const std::string& label, bool primary, float x, float y, float w, float h) {
        const float s = screens::fd_button_label_size(h);
        return has_panel(*ui, x, y, w, h) &&
               serif_centred(primary ? pal::kGold : pal::kCream, label, x + w / 2, y + (h - s) / 2 - 0.1f * s, s);
    }
    // A spinner's value, centred in its box 18 pixels below the label row `y`.
    bool spinner_value(const std::string& value, float x, float y) {
        // The box starts 18 below the label row, and the value sits 6 further down: y + 24.
        return serif_centred(pal::kCream, value, x + kC / 2, y + 24, 16);
    }
};

TEST_F(Creation, NormalLayoutAt1280x720) {
    // Registering the preview texture under this key lets the screen draw the preview quad without
    // a GPU.
    ui->textures["char:preview"] = nullptr;
    draw("Brann");
    EXPECT_TRUE(serif_centred(pal::kGold, "Create Your Character", 640, 28, 34));
    EXPECT_TRUE(
        sans_centred(pal::kMuted, "Identity and origin  /  Classic appearance  /  Starting attributes", 640, 68, 13));
    EXPECT_TRUE(has_panel(*ui, 75, 83, 1130, 576));
    EXPECT_TRUE(has_panel(*ui, 80, 88, 1120, 566));
    EXPECT_TRUE(serif_at(pal::kGold, "NAME", kX1, 102, 14));
    EXPECT_TRUE(has_panel(*ui, kX1, 122, kC, 32));
    // The name text sits 10 in from the box's left edge and 7 below its top.
    EXPECT_TRUE(serif_at(pal::kCream, "Brann_", 106, 129, 16));
    // The identity spinners 58 apart from 168.
    EXPECT_TRUE(spinner_value("Hearthkin", kX1, 168));
    EXPECT_TRUE(spinner_value("Warrior", kX1, 226));
    EXPECT_TRUE(spinner_value("Male", kX1, 284));
    EXPECT_TRUE(spinner_value("Agnostic", kX1, 342));
    EXPECT_TRUE(spinner_value("Tirvalen", kX1, 400));
    // Appearance: the preview 225.6 x 282 under the heading, the face at 426 and its note.
    EXPECT_TRUE(serif_centred(pal::kGold, "APPEARANCE", 640, 102, 17));
    // 527.2 + 225.6 / 2 = 640, the middle column's centre, 464 + 352 / 2.
    EXPECT_TRUE(test::quad_at(*ui, ui->textured["char:preview"], 527.2f, 132, 225.6f, 282));
    EXPECT_TRUE(spinner_value("1 / 8", kX2, 426));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Hair and beard are part of classic faces.", 640, 492, 12));
    // Attributes: rows 36 apart from 166.
    EXPECT_TRUE(serif_at(pal::kGold, "ATTRIBUTES", kX3, 102, 17));
    EXPECT_TRUE(sans_at(pal::kGold, "25 points remaining", kX3, 131, 14));
    EXPECT_TRUE(sans_at(pal::kCream, "Strength", kX3, 172, 14));
    // Attribute values are drawn at kX3 + kC - 118 = 1066, 12 below each row's label y.
    EXPECT_TRUE(sans_at(pal::kGold, "85", kX3 + kC - 118, 172, 16));
    EXPECT_TRUE(sans_at(pal::kCream, "Charisma", kX3, 388, 14));
    // Strength's minus is plain because no points are spent on it. Charisma's plus is primary
    // because points remain.
    EXPECT_TRUE(button("-", false, kX3 + kC - 74, 166, 32, 28));
    EXPECT_TRUE(button("+", true, kX3 + kC - 36, 382, 32, 28));
    EXPECT_TRUE(button("RESET POINTS", false, kX3, 426, kC, 32));
    EXPECT_TRUE(sans_at(pal::kMuted, "Spend all points. No automatic allocation.", kX3, 470, 12));
    EXPECT_TRUE(button("BACK TO CHARACTERS", false, kX1, 608, kC, 32));
    // The create button shows this plain label while 25 points are unspent.
    EXPECT_TRUE(button("NAME / POINTS REQUIRED", false, kX3, 608, kC, 32));
}

TEST_F(Creation, CompactBelow650) {
    draw("Brann", 649);
    // T = 72, B = 625.
    EXPECT_TRUE(serif_centred(pal::kGold, "Create Your Character", 640, 14, 28));
    EXPECT_TRUE(
        sans_centred(pal::kMuted, "Identity and origin  /  Classic appearance  /  Starting attributes", 640, 50, 13));
    EXPECT_TRUE(has_panel(*ui, 80, 72, 1120, 553));
    // In compact mode the identity spinners are 48 apart from 152, so class is at 200 and city at
    // 344.
    EXPECT_TRUE(spinner_value("Warrior", kX1, 200));
    EXPECT_TRUE(spinner_value("Tirvalen", kX1, 344));
    EXPECT_TRUE(spinner_value("1 / 8", kX2, 346));
    EXPECT_TRUE(sans_at(pal::kGold, "25 points remaining", kX3, 115, 14));
    // The attribute buttons are 30 apart from 146, instead of 36 apart from 166.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(has_panel(*ui, kX3 + kC - 74, 146 + 30.0f * i, 32, 28)) << i;
    EXPECT_TRUE(button("RESET POINTS", false, kX3, 358, kC, 32));
    EXPECT_TRUE(button("BACK TO CHARACTERS", false, kX1, 579, kC, 32));
    EXPECT_FALSE(sans_centred(pal::kMuted, "Hair and beard are part of classic faces.", 640, 492, 12));
    EXPECT_FALSE(sans_at(pal::kMuted, "Spend all points. No automatic allocation.", kX3, 470, 12));

    // 650 high is already the normal layout.
    draw("Brann", 650);
    EXPECT_TRUE(serif_centred(pal::kGold, "Create Your Character", 640, 28, 34));
    EXPECT_TRUE(button("RESET POINTS", false, kX3, 426, kC, 32));
}

TEST_F(Creation, AttributesShowBasePlusSpentPoints) {
    draft.set_identity(2, 1, false);
    draft.points = {3, 0, 0, 0, 0, 0, 2};
    draw("Brann");
    // Race 2, class 1: 113, 105, 87, 70, 70, 60, 55 before the points.
    const char* values[] = {"116", "105", "87", "70", "70", "60", "57"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(sans_at(pal::kGold, values[i], kX3 + kC - 118, 172 + 36.0f * i, 16)) << values[i];
    EXPECT_TRUE(sans_at(pal::kGold, "20 points remaining", kX3, 131, 14));
    EXPECT_TRUE(button("-", true, kX3 + kC - 74, 166, 32, 28)) << "points to take back";
    EXPECT_TRUE(button("-", false, kX3 + kC - 74, 202, 32, 28));

    // With all 25 spent, the count turns green and every plus is drawn plain.
    draft.points = {25, 0, 0, 0, 0, 0, 0};
    draw("Brann");
    EXPECT_TRUE(sans_at(kGreen, "0 points remaining", kX3, 131, 14));
    EXPECT_TRUE(button("+", false, kX3 + kC - 36, 166, 32, 28));
    draft.points = {30, 0, 0, 0, 0, 0, 1};  // more than the pool
    draw("Brann");
    // Spending 31 of a 25-point pool still prints 0, not a negative count.
    EXPECT_TRUE(sans_at(kGreen, "0 points remaining", kX3, 131, 14));
}

TEST_F(Creation, FaceAndUnknownClass) {
    draft.face = 7;
    draw("Brann");
    // Face 7 is shown as "8 / 8", one more than the stored value.
    EXPECT_TRUE(spinner_value("8 / 8", kX2, 426));

    // Class 15: no pool, no name, plus buttons never primary; the create button needs the name
    // alone.
    draft.class_id = 15;
    draw("Brannoc");
    EXPECT_TRUE(spinner_value("Unknown", kX1, 226));
    EXPECT_TRUE(sans_at(kGreen, "0 points remaining", kX3, 131, 14));
    EXPECT_TRUE(button("+", false, kX3 + kC - 36, 166, 32, 28));
    EXPECT_TRUE(button("CREATE CHARACTER", true, kX3, 608, kC, 32));
    draw("Jo");
    EXPECT_TRUE(button("NAME / POINTS REQUIRED", false, kX3, 608, kC, 32));
}

TEST_F(Creation, TheCreateButtonWantsANameAndEveryPoint) {
    draft.points = {25, 0, 0, 0, 0, 0, 0};
    // These names are rejected: two letters, sixteen letters, one containing an apostrophe, and an
    // empty one.
    for (const char* bad : {"Jo", "Abcdefghijklmnop", "O'neil", ""}) {
        SCOPED_TRACE(bad);
        draw(bad);
        EXPECT_TRUE(button("NAME / POINTS REQUIRED", false, kX3, 608, kC, 32));
        EXPECT_EQ(click(kX3 + 10, 620, bad), RosterAction::none());
    }
    draw("mIXEDcase");
    EXPECT_TRUE(button("CREATE CHARACTER", true, kX3, 608, kC, 32));
    EXPECT_EQ(click(kX3 + 10, 620, "mIXEDcase"), RosterAction::of(Tag::CreateCharacter));
    draft.points = {24, 0, 0, 0, 0, 0, 0};
    // Spending 24 of 25 points leaves the create button inert even with a valid name.
    EXPECT_EQ(click(kX3 + 10, 620, "mIXEDcase"), RosterAction::none()) << "a point left";
}

TEST_F(Creation, Clicks) {
    struct Case {
        const char* name;
        std::array<float, 2> at;
        RosterAction want;
    };
    // Spinner arrows are the 30-pixel squares at the ends of the box 18 below the label row.
    const Case cases[] = {
        {"previous race", {kX1 + 5, 190}, RosterAction::of(Tag::PreviousRace)},
        {"next race", {kX1 + kC - 5, 190}, RosterAction::of(Tag::NextRace)},
        {"the race box's middle", {kX1 + 150, 190}, {}},
        {"previous class", {kX1 + 5, 248}, RosterAction::of(Tag::PreviousClass)},
        {"next class", {kX1 + kC - 5, 248}, RosterAction::of(Tag::NextClass)},
        {"gender, left arrow", {kX1 + 5, 306}, RosterAction::of(Tag::ToggleGender)},
        {"gender, right arrow", {kX1 + kC - 5, 306}, RosterAction::of(Tag::ToggleGender)},
        {"previous deity", {kX1 + 5, 364}, RosterAction::of(Tag::CycleDeity, false)},
        {"next deity", {kX1 + kC - 5, 364}, RosterAction::of(Tag::CycleDeity, true)},
        {"previous city", {kX1 + 5, 422}, RosterAction::of(Tag::CycleCity, false)},
        {"next city", {kX1 + kC - 5, 422}, RosterAction::of(Tag::CycleCity, true)},
        {"previous face", {kX2 + 5, 448}, RosterAction::of(Tag::CycleFace, false)},
        {"next face", {kX2 + kC - 5, 448}, RosterAction::of(Tag::CycleFace, true)},
        {"minus of Strength, plain", {kX3 + kC - 60, 180}, RosterAction::of(Tag::AdjustAttribute, false, 0)},
        {"plus of Charisma", {kX3 + kC - 20, 390}, RosterAction::of(Tag::AdjustAttribute, true, 6)},
        {"reset", {kX3 + 100, 440}, RosterAction::of(Tag::ResetPoints)},
        {"back to characters", {kX1 + 100, 620}, RosterAction::of(Tag::ToggleCreation)},
        {"the name field", {kX1 + 100, 140}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(click(c.at[0], c.at[1]), c.want);
        EXPECT_EQ(click(c.at[0], c.at[1], "Brannoc", true), RosterAction::none()) << "waiting";
    }
    draw("Brannoc", 720, true);
    // While waiting, the create button is replaced by this plain label.
    EXPECT_TRUE(button("WAITING FOR SERVER", false, kX3, 608, kC, 32));
}

}  // namespace
