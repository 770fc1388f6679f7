/*
 * Draws the login and world selection screens, each from its inputs alone, and returns what was
 * clicked. The login screen places its title block and box from the surface height. Two
 * `fd_field`s and ENTER are tested in drawing order, so the last one hit sets the action. The
 * world screen lists one 64-pixel row per server and returns the clicked index.
 * `serverselect_back` draws the separate corner button and reports its click.
 */
#include "ui/screens_front.hpp"

#include <algorithm>
#include <string>

#include "common/build_info.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// Characters, not bytes: a multi-byte character of the password is one asterisk.
std::size_t char_count(std::string_view s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "aé" is the bytes 0x61
    // 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, so the count is 2.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

LoginAction login_live(ui::UiRenderer& ui, std::string_view account, std::string_view password, std::uint8_t focus,
                       float w, float h, std::string_view status) {
    const float cx = w / 2.0f;
    // The title is 16% of the height down, but no higher than 70: h = 720 gives 115.2, and h = 400
    // gives 70.
    const float t = std::max(0.16f * h, 70.0f);

    // Title block.
    serif_centered(ui, kGold, "QUORVANE", cx, t, 64.0f);
    serif_centered(ui, kMuted, "C L A S S I C", cx, t + 70.0f, 22.0f);
    gold_rule(ui, cx - 150.0f, t + 104.0f, 300.0f);
    serif_centered(ui, kMuted, "an Saldrim world", cx, t + 112.0f, 14.0f);

    // The box with its heading, the two fields and ENTER.
    const float b = std::max(0.4f * h, t + 150.0f);
    // The inner box is 430 wide and centred; the outer frame adds 5 on each side, making 440.
    const float a = cx - 215.0f;
    ui.panel({0.1f, 0.09f, 0.05f, 0.98f}, kGold, a - 5.0f, b - 5.0f, 440.0f, 260.0f);
    ui.panel({0.04f, 0.05f, 0.08f, 0.98f}, kDimEdge, a, b, 430.0f, 250.0f);
    serif_centered(ui, kGold, "Enter Tirvalen", cx, b + 18.0f, 18.0f);
    gold_rule(ui, cx - 175.0f, b + 46.0f, 350.0f);

    // Tested in drawing order, so at most one of them takes the frame's click.
    LoginAction result;
    // Fields and ENTER are 362 wide, centred on cx.
    const float fx = cx - 181.0f;
    if (fd_field(ui, "Account", account, focus == kFocusAccount, fx, b + 60.0f))
        result = {LoginAction::Kind::Focus, kFocusAccount};
    // Only the asterisk string reaches the field, so the password's own bytes are never drawn.
    const std::string masked(char_count(password), '*');
    if (fd_field(ui, "Password", masked, focus == kFocusPassword, fx, b + 124.0f))
        result = {LoginAction::Kind::Focus, kFocusPassword};
    // Submit carries field 0, which has no meaning for that kind.
    if (fd_button(ui, "ENTER", true, fx, b + 194.0f, kFieldWidth, 42.0f)) result = {LoginAction::Kind::Submit, 0};

    // The status or the hint sits 18 pixels below the box's bottom edge at b + 250.
    if (!status.empty())
        serif_centered(ui, kGold, status, cx, b + 268.0f, 14.0f);
    else
        serif_centered(ui, kMuted, "Click a field to type  \xE2\x80\xA2  Tab switches  \xE2\x80\xA2  Enter to connect",
                       cx, b + 268.0f, 14.0f);

    ui.text(kMuted, std::string("build ") + kBuildId, 12.0f, h - 20.0f, 12.0f);
    return result;
}

std::optional<std::size_t> serverselect_live(ui::UiRenderer& ui, std::span<const login::LoginServer> worlds,
                                             std::size_t selected, float w, float h) {
    const float cx = w / 2.0f;
    // h = 720 puts the title at 100.8; small surfaces keep it at 56.
    const float t = std::max(0.14f * h, 56.0f);
    serif_centered(ui, kGold, "Choose Your World", cx, t, 44.0f);
    gold_rule(ui, cx - 160.0f, t + 56.0f, 320.0f);

    // Rows are up to 460 wide and keep 40 pixels each side on narrow surfaces.
    const float g = std::min(w - 80.0f, 460.0f);
    const float d = cx - g / 2.0f;
    const float y0 = t + 88.0f;
    std::optional<std::size_t> result;
    // With an empty list the loop below does not run, so the result stays empty.
    if (worlds.empty()) {
        ui.panel(kPlainFill, kBronze, d, y0, g, 60.0f);
        serif_centered(ui, kMuted, "contacting login server\xE2\x80\xA6", cx, y0 + 20.0f, 16.0f);
    }
    // Rows continue below the bottom edge when there are more than fit; nothing scrolls.
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const login::LoginServer& world = worlds[i];
        // A 64-pixel row plus a 10-pixel gap gives a step of 74.
        const float y = y0 + 74.0f * static_cast<float>(i);
        const bool chosen = i == selected;
        // A `selected` beyond the list matches no row, so nothing is highlighted.
        if (chosen)
            ui.panel({0.14f, 0.12f, 0.06f, 0.98f}, kGold, d, y, g, 64.0f);
        else
            ui.panel(hovered(ui, d, y, g, 64.0f) ? ui::Color{0.09f, 0.09f, 0.11f, 0.98f} : kPlainFill, kBronze, d, y, g,
                     64.0f);
        // The count travels as an unsigned field but means a signed one: negative is a world that
        // is down.
        const auto players = static_cast<std::int32_t>(world.players);
        const bool down = players < 0;
        ui.rect(down ? ui::Color{0.882f, 0.29f, 0.247f, 1.0f} : ui::Color{0.45f, 0.9f, 0.55f, 1.0f}, d + 18.0f,
                y + 27.0f, 10.0f, 10.0f);
        ui.text_serif(chosen ? kGold : kCream, world.name, d + 40.0f, y + 12.0f, 22.0f);
        ui.text_serif(kMuted, down ? std::string("offline") : std::to_string(players) + " online", d + 40.0f, y + 40.0f,
                      14.0f);
        ui.text_serif(chosen ? kGold : kMuted, "ENTER \xE2\x96\xB6", d + g - 90.0f, y + 24.0f, 15.0f);
        // Rows do not overlap, so at most one can take the click.
        if (ui.clicked_in(d, y, g, 64.0f)) result = i;
    }
    serif_centered(
        ui, kMuted,
        "\xE2\x86\x91\xE2\x86\x93 select  \xE2\x80\xA2  click a world or press Enter  \xE2\x80\xA2  Esc to go back", cx,
        h - 44.0f, 14.0f);
    return result;
}

bool serverselect_back(ui::UiRenderer& ui, float h) {
    // A 160 x 30 button, 24 pixels from the left and 66 from the bottom.
    const float x = 24.0f, y = h - 66.0f, bw = 160.0f, bh = 30.0f;
    ui.panel(hovered(ui, x, y, bw, bh) ? ui::Color{0.13f, 0.13f, 0.16f, 0.98f} : kPlainFill, kBronze, x, y, bw, bh);
    // The label centre of 104 is x + bw / 2 written out, so it must change along with x or bw.
    serif_centered(ui, kCream, "BACK TO LOGIN", 104.0f, h - 60.0f, 15.0f);
    return ui.clicked_in(x, y, bw, bh);
}

}  // namespace ov::screens
