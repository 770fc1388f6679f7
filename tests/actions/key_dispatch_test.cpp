// The key dispatch: who takes a key in each phase and with what open, the in-world bindings in
// their order, Escape's order, and the chat line's keys.
#include "actions/key_dispatch.hpp"

#include <gtest/gtest.h>

#include "actions/targeting.hpp"
#include "actions_fixture.hpp"
#include "settings/character_actions.hpp"

namespace {

using namespace ov;
using front_door::Phase;
using K = connect::Phase::Kind;
using input::Modifiers;

using test::key_code;

// Each test starts in world with the WASD bindings. The key event carries only the code, the down
// flag and the typed text, so the helpers pass modifiers by setting input.modifier_bits just
// before each dispatch.
struct KeyDispatch : test::ActionsFixture {
    // The binding tests depend on these defaults: with WASD, X sits and Alt+C considers, as the
    // comment on the binding test lists.
    KeyDispatch() {
        door.phase = Phase::InWorld;
        settings.keybinds = settings::Keybinds::wasd();
    }
    // Takes parts() afresh for every key, so each key sees the fixture's state as the test last
    // left it. The text is the character the key typed; std::nullopt is for keys that type
    // nothing.
    void press(std::string_view key, std::optional<std::string> text = std::nullopt, std::uint32_t mods = 0) {
        input.modifier_bits = mods;
        auto p = parts();
        key_dispatch::on_key(p, actions::KeyEvent{key_code(key), true, std::move(text)});
    }
    void release(std::string_view key, std::uint32_t mods = 0) {
        input.modifier_bits = mods;
        auto p = parts();
        key_dispatch::on_key(p, actions::KeyEvent{key_code(key), false, std::nullopt});
    }
    // Every character goes out as a press of KeyA carrying that character as its text, so only the
    // text decides what the field receives. For example, "ab" is two KeyA presses with "a" and
    // then "b".
    void type(std::string_view text) {
        for (char c : text) press("KeyA", std::string(1, c));
    }
    // on_escape returns true only when Escape should quit. Of these tests, only the login screen
    // with the options window closed expects true.
    bool escape() {
        auto p = parts();
        return key_dispatch::on_escape(p);
    }
    // The per-character entry is keyed by endpoint, account and character, and the key is
    // lowercased: "Host:1", "Bob", "Bobby" becomes ["host:1","bob","bobby"]. A missing entry reads
    // as page 0.
    std::uint64_t hotbar_page() const {
        auto it =
            settings.character_actions.find(hotbar::character_key(door.login_endpoint, door.account, door.character));
        return it == settings.character_actions.end() ? 0 : it->second.page;
    }
};

// Tab, DEL and the two-byte C1 control are dropped while letters are kept, so "ab\tc\x7f" followed
// by "\xc2\x85d" leaves "abcd".
TEST_F(KeyDispatch, LoginFieldsTakeTypingUpToTwentyFourCharactersWithoutControls) {
    door.phase = Phase::Login;
    type("ab\tc\x7f");
    press("KeyD",
          "\xc2\x85"
          "d");  // a C1 control, then a letter
    EXPECT_EQ(door.account, "abcd");
    // The field already holds 4 characters, so 30 more makes 34 offered, and the account stops at
    // 24.
    type(std::string(30, 'x'));
    EXPECT_EQ(door.account.size(), 24u);
    press("Backspace");
    EXPECT_EQ(door.account.size(), 23u);

    // Tab moves the focus from the account field (0) to the password field (1).
    press("Tab");
    EXPECT_EQ(door.login_focus, 1);
    type("pw");
    press("Backspace");
    EXPECT_EQ(door.password, "p");
    // A release types nothing, even for a key that typed a letter when it was pressed.
    release("KeyA");
    EXPECT_EQ(door.password, "p");

    // NumpadEnter submits the same way Enter does. The host records one open carrying the typed
    // account and password.
    door.login_endpoint = "127.0.0.1:5998";
    press("NumpadEnter");
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].account, door.account);
    EXPECT_EQ(host.opened[0].password, "p");
}

// The selection starts at 0. ArrowUp wraps to the last row (2), ArrowDown wraps back to 0, and a
// second ArrowDown reaches row 1. Row 1 is "b", whose third value, 2, is what Enter writes to
// server_id.
TEST_F(KeyDispatch, ServerListArrowsWrapAndEnterPicks) {
    door.phase = Phase::ServerSelect;
    door.servers = {{"a", "A", 1, 0}, {"b", "B", 2, 0}, {"c", "C", 3, 0}};
    // Enter picks a server only while the connection waits for a server pick.
    connect::Connection& c = connect_in(K::LoginWaitServerPick);
    press("ArrowUp");
    EXPECT_EQ(door.selected_server, 2u);
    press("ArrowDown");
    EXPECT_EQ(door.selected_server, 0u);
    press("ArrowDown");
    press("Enter");
    EXPECT_EQ(c.server_id, 2u);
}

TEST_F(KeyDispatch, CharacterSelectRosterAndCreationKeys) {
    door.phase = Phase::CharacterSelect;
    door.character_names = {"Bob", "Carla"};
    door.roster.resize(2);
    door.roster[0].name = "Bob";
    door.roster[1].name = "Carla";
    door.character = "Bob";
    connect::Connection& c = connect_in(K::WorldCharSelect);
    // From Bob (row 0), ArrowUp wraps to row 1, and both the chosen name and the preview follow
    // the selection.
    press("ArrowUp");
    EXPECT_EQ(door.selected_character, 1u);
    EXPECT_EQ(door.character, "Carla");
    EXPECT_TRUE(door.previewed) << "the preview follows the keys";

    // While a deletion waits for the server, every key is ignored.
    c.pending_delete = connect::PendingDelete{"Bob", clock.now()};
    press("ArrowDown");
    EXPECT_EQ(door.selected_character, 1u) << "every key waits for the server's answer";
    c.pending_delete.reset();

    // The delete prompt: other keys are ignored; Enter keeps the character and the preview
    // follows the roster again.
    door.previewed.reset();
    // An open delete prompt swallows the arrows, and nothing is previewed. Enter dismisses the
    // prompt and restores the preview.
    door.delete_prompt = character_select::DeletePrompt{};
    press("ArrowDown");
    EXPECT_TRUE(door.delete_prompt);
    EXPECT_EQ(door.selected_character, 1u);
    EXPECT_FALSE(door.previewed);
    press("Enter");
    EXPECT_FALSE(door.delete_prompt);
    EXPECT_EQ(c.phase.kind, K::WorldCharSelect) << "Enter on the prompt enters no character";
    EXPECT_TRUE(door.previewed);

    // With creation open, the digit, the space and the apostrophe are dropped. That leaves 17
    // letters, of which only the first 15 ("Abcdefghijklmno") are kept.
    door.creation_open = true;
    door.character.clear();
    type("Ab1 c'defghijklmnopq");
    EXPECT_EQ(door.character, "Abcdefghijklmno") << "letters only, at most 15";
    press("Backspace");
    EXPECT_EQ(door.character, "Abcdefghijklmn");

    // With creation closed and a character chosen, Enter enters the world, and the connection
    // moves to waiting for zone info.
    door.creation_open = false;
    door.character = "Carla";
    press("Enter");
    EXPECT_EQ(c.phase.kind, K::WorldWaitZoneInfo);
}

// Shift+Digit3 selects page 2, so pages are counted from zero. Plain digits then activate slots on
// that page: 3 gives 2×10+2=22, and 0, the tenth key, gives 2×10+9=29. Activating slots does not
// save again.
TEST_F(KeyDispatch, ShiftDigitSetsTheHotBarPageAndSavesOnceThenDigitsActivateThatPage) {
    door.login_endpoint = "Host:1";
    door.account = "Bob";
    door.character = "Bobby";
    press("Digit3", "#", Modifiers::kShiftBit);
    EXPECT_EQ(hotbar_page(), 2u);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(settings.character_actions.count(R"(["host:1","bob","bobby"])"), 1u);
    press("Digit3", "3");
    press("Digit0", "0");
    EXPECT_EQ(host.hotbar_activations, (std::vector<std::size_t>{22, 29}));
    EXPECT_EQ(host.saves, 1);

    // Alt alone casts gems 1..8; Ctrl+3 is neither.
    press("Digit8", std::nullopt, Modifiers::kAltBit);
    press("Digit3", std::nullopt, Modifiers::kControlBit);
    EXPECT_EQ(host.gems_cast, std::vector<std::uint8_t>{7});
    EXPECT_EQ(host.hotbar_activations.size(), 2u);
}

TEST_F(KeyDispatch, BindingsComeBeforeFixedKeysAndWindowTogglesPlayTheirSounds) {
    // WASD: crouch is C, consider Alt+C, sit X; the inventory default is I.
    press("KeyI");
    EXPECT_EQ(interface.open_window, 1);
    press("KeyI");
    EXPECT_EQ(interface.open_window, 0);
    press("KeyC", std::nullopt, Modifiers::kAltBit);
    EXPECT_EQ(interface.open_window, 0) << "Alt+C is the consider binding, not the combat abilities window";
    settings.keybinds.consider.clear();
    press("KeyC", std::nullopt, Modifiers::kAltBit);
    EXPECT_EQ(interface.open_window, 27);
    press("KeyX");
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/sit"});

    // The function keys F11, F10 and F12 each set their own flag, and Home resets the pitch once.
    press(keys::name(keys::kF11));
    EXPECT_TRUE(interface.show_diagnostics);
    press("F10");
    EXPECT_TRUE(interface.hidden);
    press("F12");
    EXPECT_TRUE(input.mouse_look);
    press("Home");
    EXPECT_EQ(host.pitch_resets, 1);
    // The "consider" hook comes from the first Alt+C press, made before its binding was cleared.
    // F3 and Backquote then add "party 2" and "nearest npc".
    press("F3");
    press("Backquote");
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"consider", "party 2", "nearest npc"}));
}

// R opens a reply only once a tell has been received. A clear-target binding on R takes precedence
// and clears the target instead.
TEST_F(KeyDispatch, TheReplyKeyNeedsATellAndYieldsToAClearTargetBindingOfR) {
    press("KeyR");
    EXPECT_FALSE(chat.line) << "no tell received";
    session.social.last_tell_sender = "Carla";
    press("KeyR");
    ASSERT_TRUE(chat.line);
    EXPECT_EQ(chat.line->text, "/tell Carla ");
    // The cursor sits at the end of the line, so typing continues right after the name.
    EXPECT_EQ(chat.line->cursor, chat.line->text.size());
    chat.line.reset();

    settings.keybinds.clear_target = "R";
    session.player.target = 7;
    press("KeyR");
    EXPECT_FALSE(chat.line);
    EXPECT_FALSE(session.player.target);

    // T opens "/tell " until trade is bound to T. After that, T opens window 7 and no chat line.
    press("KeyT");
    ASSERT_TRUE(chat.line);
    EXPECT_EQ(chat.line->text, "/tell ");
    chat.line.reset();
    settings.keybinds.trade = "T";
    press("KeyT");
    EXPECT_FALSE(chat.line);
    EXPECT_EQ(interface.open_window, 7);
}

// Shift does not stop Enter from opening the chat line. Alt+Enter toggles fullscreen both in world
// and at login, even with the options window open: it applies and saves each time and never
// reaches the options window.
TEST_F(KeyDispatch, EnterOpensTheChatLineButAltEnterTogglesFullscreenEverywhere) {
    press("Enter", std::nullopt, Modifiers::kShiftBit);
    EXPECT_TRUE(chat.line);
    chat.line.reset();
    for (Phase phase : {Phase::InWorld, Phase::Login}) {
        door.phase = phase;
        interface.options_open = phase == Phase::Login;
        const bool before = settings.fullscreen;
        press("Enter", std::nullopt, Modifiers::kAltBit);
        EXPECT_NE(settings.fullscreen, before);
        EXPECT_FALSE(chat.line);
    }
    EXPECT_EQ(host.fullscreen_applies, 2);
    EXPECT_EQ(host.saves, 2);
    EXPECT_TRUE(host.options_keys.empty());
}

// While the chat line is open, releasing a movement key still clears the held movement and types
// nothing. An open quantity prompt takes the release instead, so forward stays held.
TEST_F(KeyDispatch, AMovementKeyIsLetGoWhileTheChatLineIsOpenButNotPastAPrompt) {
    press("KeyW");
    EXPECT_TRUE(input.keys.forward);
    press("Enter");
    ASSERT_TRUE(chat.line);
    release("KeyW");
    EXPECT_FALSE(input.keys.forward);
    EXPECT_EQ(chat.line->text, "");

    chat.line.reset();
    press("KeyW");
    host.prompt_open = true;
    release("KeyW");
    EXPECT_TRUE(input.keys.forward) << "the quantity prompt takes the release";
    EXPECT_EQ(host.prompt_keys.size(), 1u);
}

// Slash opens the chat line with "/" already typed. Autorun is kept, while held movement and mouse
// look are let go.
TEST_F(KeyDispatch, OpeningTheChatLineKeepsAutorunAndLetsGoOfHeldKeys) {
    press("KeyW");
    input.keys.autorun = true;
    input.mouse_look = true;
    press("Slash", "/");
    ASSERT_TRUE(chat.line);
    EXPECT_EQ(chat.line->text, "/");
    EXPECT_TRUE(input.keys.autorun);
    EXPECT_FALSE(input.keys.forward);
    EXPECT_FALSE(input.mouse_look);
}

// Each Enter, typed line, Enter cycle sends the line and records it in the history.
TEST_F(KeyDispatch, ChatHistoryBrowsesAndRestoresTheDraft) {
    for (const char* line : {"first", "second"}) {
        press("Enter");
        type(line);
        press("Enter");
    }
    EXPECT_EQ(host.chat_lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(chat.line);

    press("Enter");
    type("dra");
    // ArrowUp first shows the newest entry, and a further ArrowUp past the oldest entry stays on
    // "first". Going back down past the newest entry restores the draft "dra", with the cursor at
    // its end (3).
    press("ArrowUp");
    EXPECT_EQ(chat.line->text, "second");
    press("ArrowUp");
    press("ArrowUp");
    EXPECT_EQ(chat.line->text, "first");
    press("ArrowDown");
    press("ArrowDown");
    EXPECT_EQ(chat.line->text, "dra");
    EXPECT_EQ(chat.line->cursor, 3u);

    // An empty line closes and records nothing.
    chat.line->text.clear();
    chat.line->cursor = 0;
    press("NumpadEnter");
    EXPECT_FALSE(chat.line);
    EXPECT_EQ(chat.history.entries.size(), 2u);
}

// A pending bind request counts as loading. Every key, Escape included, only releases what is
// held: it opens nothing and Escape does not quit.
TEST_F(KeyDispatch, WhileLoadingEveryKeyOnlyLetsGoOfTheKeyboard) {
    press("KeyW");
    connect::Connection& c = connect_in(K::InWorld);
    c.bind_requested_at = clock.now();
    press("KeyI");
    press("Enter");
    EXPECT_FALSE(input.keys.forward);
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_FALSE(chat.line);
    EXPECT_FALSE(escape());
}

// With the options window open, keys go to the options handler. During a capture, a key without a
// label such as Escape is ignored, Ctrl+Q is stored as "Ctrl+Q" and saved once, and the capture
// ends.
TEST_F(KeyDispatch, OptionsWindowTakesKeysAndRebinds) {
    interface.options_open = true;
    press("KeyQ");
    EXPECT_EQ(host.options_keys, std::vector<keys::Code>{key_code("KeyQ")});
    interface.rebinding = 19;  // clear_target
    press("Escape");           // a key without a label: rebinding waits on
    EXPECT_TRUE(interface.rebinding);
    press("KeyQ", std::nullopt, Modifiers::kControlBit);
    EXPECT_EQ(settings.keybinds.clear_target, "Ctrl+Q");
    EXPECT_FALSE(interface.rebinding);
    EXPECT_EQ(host.saves, 1);
    // The options binding still works while the window is open, and here it closes the window.
    press("KeyO", std::nullopt, Modifiers::kAltBit);  // the options binding
    EXPECT_EQ(host.options_closed, 1);
}

// At login, Escape first closes the options window and does not quit. Only when the window is
// closed does Escape return true.
TEST_F(KeyDispatch, EscapeClosesTheOptionsWindowBeforeQuittingTheLoginScreen) {
    door.phase = Phase::Login;
    interface.options_open = true;
    EXPECT_FALSE(escape());
    EXPECT_EQ(host.options_closed, 1);
    // The recording host counts the close without clearing the flag, so the test clears it by
    // hand.
    interface.options_open = false;  // what close_options does
    EXPECT_TRUE(escape());
}

// In world, each Escape undoes one thing, in this order: the chat line, then the open window
// (running the "end loot" hook), then the target, which also sends at least one cancel.
TEST_F(KeyDispatch, EscapeInWorldClosesTheChatLineThenTheWindowThenTheTarget) {
    session.actors.actors.emplace(5, entity::Entity{});
    session.player.target = 5;
    interface.open_window = 5;
    press("Enter");
    EXPECT_FALSE(escape());
    EXPECT_FALSE(chat.line);
    EXPECT_EQ(interface.open_window, 5);
    EXPECT_FALSE(escape());
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_EQ(host.hooks, std::vector<std::string>{"end loot"});
    EXPECT_TRUE(session.player.target);
    EXPECT_FALSE(escape());
    EXPECT_FALSE(session.player.target);
    EXPECT_GE(host.cancels, 1);
}

// At character select, Escape leaves the delete prompt open while a deletion is pending. Otherwise
// it closes the prompt, then creation. With neither open, it opens a fresh login for the account
// and returns to the Login phase.
TEST_F(KeyDispatch, EscapeAtCharacterSelectClosesThePromptOrCreationOrGoesBackToTheServers) {
    door.phase = Phase::CharacterSelect;
    connect::Connection& c = connect_in(K::WorldCharSelect);
    door.delete_prompt = character_select::DeletePrompt{};
    c.pending_delete = connect::PendingDelete{"Bob", clock.now()};
    EXPECT_FALSE(escape());
    EXPECT_TRUE(door.delete_prompt) << "a deletion waits for the server";
    c.pending_delete.reset();
    EXPECT_FALSE(escape());
    EXPECT_FALSE(door.delete_prompt);

    door.creation_open = true;
    EXPECT_FALSE(escape());
    EXPECT_FALSE(door.creation_open);

    door.account = "bob";
    EXPECT_FALSE(escape());
    EXPECT_EQ(host.opened.size(), 1u) << "a fresh login leads back to the server list";
    EXPECT_EQ(door.phase, Phase::Login);
}

// Choosing the player after 9 records 9 as last_other_target. The target key then swaps between 9
// and the player's own id (1), but only once it is bound.
TEST_F(KeyDispatch, TheTargetKeySwapsBetweenThePlayerAndThePreviousTarget) {
    session.player.spawn_id = 1;
    session.actors.actors.emplace(1, entity::Entity{});
    session.actors.actors.emplace(9, entity::Entity{});
    auto p = parts();
    targeting::select_control_target(p, 9);
    targeting::select_control_target(p, 1);  // as F1 would
    EXPECT_EQ(session.player.last_other_target, 9);
    press("KeyG");  // nothing bound
    settings.keybinds.target = "G";
    press("KeyG");
    EXPECT_EQ(session.player.target, 9);
    press("KeyG");
    EXPECT_EQ(session.player.target, 1);

    // An id missing from the actor table clears the target instead of setting it.
    targeting::select_control_target(p, 44);
    EXPECT_FALSE(session.player.target) << "not in the actor table";

    // A connection that refuses (not in world) keeps the target.
    session.player.target = 9;
    connect_in(K::WorldCharSelect);
    targeting::select_control_target(p, 1);
    EXPECT_EQ(session.player.target, 9);
}

}  // namespace
