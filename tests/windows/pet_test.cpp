// The pet window: without a pet only its two sentences; with one its name, level and health, the
// nine commands, and its effects eight a page from a record that must be this pet's.
#include "windows/pet.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/db.hpp"
#include "game/entity.hpp"
#include "game/pet.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// The window at 1280 x 720 sits at (430, 150).
constexpr float kPetX = 430, kPetY = 150;

// Fixture that draws the pet window from its fields. Each test changes `wolf`, `state`, `shown` or
// `db`, and the next `draw` or `click` sees the change, because the view is built fresh from them
// on every frame.
class PetWindow : public test::UiTest {
protected:
    PetWindow() {
        // Spawn id 111 matches the default `pet_id` of `effects`, so an effect record built
        // without an id belongs to this pet.
        wolf.spawn_id = 111;
        wolf.npc = true;
        wolf.level = 12;
        wolf.hp_pct = 55;
        wolf.name = "Grrl000";
    }
    entity::Entity wolf;
    pet::State state;
    // Pointing at `wolf` gives the window a pet to show; setting it to null gives the no-pet
    // layout.
    const entity::Entity* shown = &wolf;
    // With no tables, every effect name falls back to "Spell " followed by its id, as the paging
    // test expects.
    const db::Db* db = nullptr;

    std::optional<UiAction> draw() {
        // Each frame begins at 1280 x 720, which is what places the window at (430, 150).
        ui->begin(1280, 720);
        return screens::pet_window(*ui, {shown, state, db, 1280, 720});
    }
    std::optional<UiAction> click(float x, float y) {
        // The click is pending for exactly one frame and is cleared afterwards, so a later `draw`
        // cannot act on it again.
        ui->pointer().left_click = std::array{x, y};
        auto clicked = draw();
        ui->pointer().left_click.reset();
        return clicked;
    }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        // Replays the same text call in isolation and checks that the window's foreground vertices
        // contain that run. Colour, string, position and size must therefore all match.
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    void effects(std::size_t count, std::uint16_t pet_id = 111) {
        // Replaces any earlier record, then appends `count` buffs with spell ids 900, 901 and so
        // on, each with the same second field.
        state.pet = pet::Pet{{}, pet_id};
        for (std::size_t i = 0; i < count; ++i) state.pet->buffs.push_back({static_cast<std::uint32_t>(900 + i), 30});
    }
    // Effect rows are 19 pixels apart, starting 225 below the window top: row 0 at y 375 and row 7
    // at y 508.
    static float effect_y(int j) { return kPetY + 225 + 19.0f * static_cast<float>(j); }
};

TEST_F(PetWindow, WithoutAPetOnlyTheTwoSentences) {
    shown = nullptr;
    EXPECT_FALSE(draw());
    EXPECT_TRUE(shows(pal::kMuted, "No active pet.", kPetX + 16, kPetY + 48, 15));
    EXPECT_TRUE(shows(pal::kMuted, "Summon or charm a pet to view its status.", kPetX + 16, kPetY + 78, 12));
    EXPECT_FALSE(shows(pal::kGold, "Pet effects", kPetX + 16, kPetY + 203, 12));
    // This point is the centre of the first command button. Without a pet it must return nothing.
    EXPECT_FALSE(click(kPetX + 16 + 62, kPetY + 110 + 12)) << "no Attack button";
    // The close box lies 12 pixels in from the right edge (430 + 420 - 12 = 838). It works even
    // without a pet.
    EXPECT_EQ(click(kPetX + 420 - 12, kPetY + 10), std::optional<UiAction>(UiAction::Close{}));
}

TEST_F(PetWindow, NameLevelHealthAndTheNineCommands) {
    wolf.name = std::string(50, 'x');
    EXPECT_FALSE(draw());
    // A 50-character name is cut to its first 42 characters.
    EXPECT_TRUE(shows(pal::kGold, std::string(42, 'x'), kPetX + 16, kPetY + 40, 16)) << "cut to 42 characters";
    EXPECT_TRUE(shows(pal::kCream, "Level 12    Health 55%", kPetX + 16, kPetY + 64, 12));

    // Row by row, three columns 130 apart: the code each button orders.
    const std::uint32_t codes[] = {7, 1, 8, 5, 9, 10, 11, 4, 0};
    for (int i = 0; i < 9; ++i) {
        // Button i sits in column i % 3 and row i / 3. For example, i = 4 gives x = 430 + 16 + 130
        // + 62 = 638 and y = 150 + 110 + 28 + 12 = 300, and expects code 9.
        const float x = kPetX + 16 + 130.0f * static_cast<float>(i % 3) + 62;
        const float y = kPetY + 110 + 28.0f * static_cast<float>(i / 3) + 12;
        EXPECT_EQ(click(x, y), std::optional<UiAction>(UiAction::PetCommand{codes[i]})) << "button " << i;
    }
    // An offset of 126 lies between the first button and the second, which begins at 130. A click
    // there must hit neither.
    EXPECT_FALSE(click(kPetX + 16 + 126, kPetY + 110 + 12)) << "the gap between two buttons";
}

TEST_F(PetWindow, HealthBarFollowsThePercent) {
    const ui::Color fill{0.882f, 0.29f, 0.247f, 1.0f}, frame{0.1f, 0.1f, 0.13f, 0.92f};
    // The values 0, 55 and 100 cover an empty, a partial and a full bar.
    for (const std::uint8_t hp : {0, 55, 100}) {
        wolf.hp_pct = hp;
        draw();
        EXPECT_TRUE(test::holds_run(*ui, ui->base_verts, [&] {
            // The fill fraction is hp / 100. For 55, that fills 0.55 of the 388-pixel bar, about
            // 213 pixels.
            ui->bar(frame, fill, kPetX + 16, kPetY + 86, 388, 12, hp / 100.0f);
        })) << int(hp);
    }
}

TEST_F(PetWindow, EffectsComeFromThisPetsRecordEightAPage) {
    struct Case {
        const char* what;
        std::size_t count;
        // Zero means no record at all; any other value is the pet id stored in the record.
        std::uint16_t record_pet;
        std::uint64_t page;
        const char* note;   // the muted line at y 229, if any
        const char* label;  // the page label, if any
        int shown;          // effects drawn
        bool previous, next;
    };
    // A record made for pet 99 must be treated like no record, because the shown pet is 111.
    const Case cases[] = {
        {"no record", 0, 0, 0, "Waiting for pet effect data.", nullptr, 0, false, false},
        {"an earlier pet's", 3, 99, 0, "Waiting for pet effect data.", nullptr, 0, false, false},
        {"no effect", 0, 111, 0, "No active effects reported.", "1 / 1", 0, false, false},
        {"nine, first page", 9, 111, 0, nullptr, "1 / 2", 8, false, true},
        {"nine, second page", 9, 111, 1, nullptr, "2 / 2", 1, true, false},
        {"a page past the end", 9, 111, 5, nullptr, "2 / 2", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the record and the page so that one case cannot leak into the next.
        state = {};
        if (c.record_pet) effects(c.count, c.record_pet);
        state.page = c.page;
        EXPECT_FALSE(draw());
        EXPECT_TRUE(shows(pal::kGold, "Pet effects", kPetX + 16, kPetY + 203, 12));
        // Both notes are checked each time, so exactly the expected one, or neither, is drawn.
        for (const char* note : {"Waiting for pet effect data.", "No active effects reported."})
            EXPECT_EQ(shows(pal::kMuted, note, kPetX + 16, kPetY + 229, 12), c.note && std::string(c.note) == note)
                << note;
        if (c.label) {
            EXPECT_TRUE(shows(pal::kMuted, c.label, kPetX + 165, kPetY + 389, 12));
        }
        // Any page above 0 clamps to the second and last page of nine effects, so its first row is
        // spell 908 (900 + 8).
        const std::size_t first = c.page > 0 ? 8 : 0;
        for (int j = 0; j < 8; ++j) {
            const std::string name = "Spell " + std::to_string(900 + first + j);
            // All eight row positions are probed; only the first `shown` must hold text. On the
            // second page only row 0, "Spell 908", is drawn.
            EXPECT_EQ(shows(pal::kCream, name, kPetX + 16, effect_y(j), 12), j < c.shown) << name;
        }
        // Previous is centred 40 pixels into the left button and Next 40 into the right button at
        // x offset 324. Both are on the row at y 383.
        const auto prev = click(kPetX + 16 + 40, kPetY + 383 + 12), next = click(kPetX + 324 + 40, kPetY + 383 + 12);
        // Page 5 clamps to page 1, so Previous still asks for page 0.
        EXPECT_EQ(prev, c.previous ? std::optional<UiAction>(UiAction::PetEffectsPage{0}) : std::nullopt);
        EXPECT_EQ(next, c.next ? std::optional<UiAction>(UiAction::PetEffectsPage{1}) : std::nullopt);
    }
}

TEST_F(PetWindow, EffectNamesFromTheGameDataCutTo48Characters) {
    db::Db tables;
    tables.spells_by_id[900].n = "Spirit of the Wolf";
    // A 60-character name must appear as its first 48 characters.
    tables.spells_by_id[901].n = std::string(60, 'y');
    db = &tables;
    effects(3);
    draw();
    EXPECT_TRUE(shows(pal::kCream, "Spirit of the Wolf", kPetX + 16, effect_y(0), 12));
    EXPECT_TRUE(shows(pal::kCream, std::string(48, 'y'), kPetX + 16, effect_y(1), 12));
    // Spell 902 has no entry in the tables, so its name falls back to the id form.
    EXPECT_TRUE(shows(pal::kCream, "Spell 902", kPetX + 16, effect_y(2), 12)) << "not in the tables";
}

// The count is in characters, not bytes. A multi-byte character is kept whole, a count above the
// length returns the whole string, and empty input stays empty.
TEST(PetWindowText, FirstCharactersNeverSplitsACharacter) {
    EXPECT_EQ(screens::first_characters("abc", 5), "abc");
    EXPECT_EQ(screens::first_characters("abc", 2), "ab");
    EXPECT_EQ(screens::first_characters("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
    EXPECT_EQ(screens::first_characters("\xE2\x80\xA2\xE2\x80\xA2", 1), "\xE2\x80\xA2");
    EXPECT_EQ(screens::first_characters("", 3), "");
}

}  // namespace
