// The social editor in play: opening it on a social (or on the first free one from the hot-bar
// picker), typing into its six fields, and saving: the refusals shown in the editor, the social
// and its button stored, the settings written at once, and a failed write keeping it open.
#include <gtest/gtest.h>

#include "actions/hotbar_actions.hpp"
#include "actions/social_actions.hpp"
#include "actions_fixture.hpp"
#include "settings/input.hpp"
#include "ui/social_edit.hpp"

namespace ov {
namespace {

using hotbar::Button;
using hotbar::ButtonKind;

struct SocialEditing : test::ActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        connect_in(connect::Phase::Kind::InWorld);
    }
    hotbar::CharacterActions& record() {
        auto p = parts();
        return hotbar_actions::character_record(p);
    }
    void edit(std::uint64_t index, std::optional<std::uint64_t> place) {
        auto p = parts();
        social_actions::edit_social(p, index, place);
    }
    void edit_place(std::uint64_t place) {
        auto p = parts();
        social_actions::edit_place_social(p, place);
    }
    // Presses a key (typing its text) with the modifier bits held.
    bool key(keys::Code code, std::string text = "", std::uint32_t modifiers = 0) {
        input.modifier_bits = modifiers;
        auto p = parts();
        return social_actions::social_editor_key(p, {code, true, text.empty() ? std::nullopt : std::optional(text)});
    }
    void type(std::string_view text) {
        for (char c : text) key(keys::kUnidentified, std::string(1, c));
    }
    const hotbar::Editor& editor() const { return *interface.social_editor; }
};

TEST_F(SocialEditing, TypedFieldsSaveTheSocialWithItsButtonAndTheFile) {
    edit_place(34);
    ASSERT_TRUE(interface.social_editor);
    EXPECT_EQ(interface.open_window, window_code::kSocialEditor);
    EXPECT_EQ(editor().index, 0u) << "the first empty social";
    EXPECT_EQ(editor().focus, 0u);

    type("Greeting and more");  // the name holds 15 characters
    EXPECT_EQ(editor().fields[0].text, "Greeting and mo");
    key(keys::kTab);
    type("/say one");
    key(keys::kEnter);
    type("/pause 20");
    key(keys::kTab, "", input::Modifiers::kShiftBit);
    EXPECT_EQ(editor().focus, 1u);
    key(keys::kTab, "", input::Modifiers::kShiftBit);
    key(keys::kTab, "", input::Modifiers::kShiftBit);
    EXPECT_EQ(editor().focus, 5u) << "Shift+Tab wraps from the name to the last line";
    EXPECT_TRUE(key(keys::kEnter, "", 0)) << "the editor takes every key while open";
    EXPECT_EQ(editor().focus, 0u);

    key(keys::kEnter, "", input::Modifiers::kControlBit);
    EXPECT_FALSE(interface.social_editor) << "Control+Enter saved it";
    EXPECT_EQ(interface.open_window, window_code::kNone);
    EXPECT_EQ(record().socials[0].name, "Greeting and mo");
    EXPECT_EQ(record().socials[0].lines[0], "/say one");
    EXPECT_EQ(record().socials[0].lines[1], "/pause 20");
    EXPECT_EQ(record().at(34), (Button{ButtonKind::Social, 0}));
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(session.chat.lines.back(), "Social 1 saved.");

    // The picker on a slot holding a social edits that social.
    edit_place(34);
    EXPECT_EQ(editor().index, 0u);
    EXPECT_EQ(editor().fields[2].text, "/pause 20");
}

TEST_F(SocialEditing, RefusalsStayInTheEditor) {
    record().socials[5].lines[0] = "/wave";
    edit(5, std::nullopt);
    auto save = [&] {
        auto p = parts();
        social_actions::save_social(p);
    };
    interface.social_editor->fields[0].text = "   ";
    save();
    EXPECT_EQ(editor().error, social_actions::kNeedsName);
    interface.social_editor->fields[0].text = "Bow";
    interface.social_editor->fields[2].text = "/pause 0";
    save();
    EXPECT_EQ(editor().error, hotbar::kPauseUsage);
    interface.social_editor->fields[2].text = "/pause 5";
    host.save_error = "read-only";
    save();
    EXPECT_EQ(editor().error, "Could not save: read-only");
    EXPECT_TRUE(interface.social_editor) << "it stays open";
    EXPECT_EQ(record().socials[5].name, "Bow") << "the record in memory keeps the new social";
    EXPECT_EQ(record().at(0), (Button{ButtonKind::Action, 0})) << "no place was bound";

    // Every social holding something: the picker's create says so and opens nothing.
    interface.social_editor.reset();
    interface.open_window = 0;
    for (auto& s : record().socials) s.name = "x";
    edit_place(3);
    EXPECT_FALSE(interface.social_editor);
    EXPECT_EQ(session.chat.lines.back(), social_actions::kAllSocialsTaken);
    edit(120, std::nullopt);
    EXPECT_FALSE(interface.social_editor) << "no social 121";
}

TEST_F(SocialEditing, ABlankSocialButtonOpensTheEditorInsteadOfRunning) {
    session.player.spawn_id = 10;
    record().socials[2].name = "Empty";
    auto p = parts();
    hotbar_actions::activate_button(p, {.now_s = 1.0, .placed = true}, record(), Button{ButtonKind::Social, 2});
    ASSERT_TRUE(interface.social_editor);
    EXPECT_EQ(editor().index, 2u);
    EXPECT_EQ(editor().slot, std::nullopt);
    EXPECT_FALSE(session.social_runner.running);
}

}  // namespace
}  // namespace ov
