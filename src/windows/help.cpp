/*
 * Draws the command help card as a centred 470 x 430 window: each row of kHelpRows becomes one
 * line with its command in gold and its description in muted text. The close box is the only
 * control, so the window returns Close or nothing.
 */
#include "windows/help.hpp"

#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

// Each command here is one the command line runs itself (or a chat channel it speaks on); a slash
// word it does not know is said aloud, which the last row tells.
const std::array<HelpRow, 24> kHelpRows{{
    {"/say <msg>", "speak to those nearby"},
    {"/tell <name> <msg>", "private message"},
    {"/shout <msg>", "shout zone-wide"},
    {"/ooc <msg>", "out of character"},
    {"/auction <msg>", "sell/buy channel"},
    {"/group <msg>", "message your group"},
    {"/guild <msg>", "message your guild"},
    {"/target <name>", "target the nearest of that name"},
    {"/consider", "judge your target's strength"},
    {"/hail", "greet your target"},
    {"/assist", "target what your target targets"},
    {"/attack [on|off]", "auto attack"},
    {"/cast <1-8>", "cast the spell of a gem"},
    {"/invite [name]", "invite to group (else your target)"},
    {"/follow", "join the group you were invited to"},
    {"/disband", "leave the group"},
    {"/sit, /stand", "sit down, stand up"},
    {"/loc", "show your coordinates"},
    {"/random [a] [b]", "roll a number"},
    {"/inspect", "inspect your target"},
    {"/anon, /afk", "appear anonymous, away"},
    {"/pet <command>", "command your pet"},
    {"/camp [desktop]", "back to character select (or quit)"},
    {"/other words", "said aloud as typed, slash included"},
}};

std::optional<UiAction> help_window(ui::UiRenderer& ui, const HelpView& v) {
    const WindowBox box = WindowBox::centred(470, 430, v.w, v.h);
    // The close box is checked before any row is drawn, so on the frame it is clicked the function
    // returns at once and the rows are not drawn.
    if (window_with_close(ui, "Help \xE2\x80\x94 Commands", box)) return UiAction::Close{};
    for (std::size_t i = 0; i < kHelpRows.size(); ++i) {
        // Rows start 44 below the top and step 15: the 24th row (i = 23) sits at 44 + 345 = 389,
        // inside the 430 height.
        const float y = box.y + 44.0f + 15.0f * static_cast<float>(i);
        ui.text(kGold, kHelpRows[i].command, box.x + 20, y, 13);
        // The description column is fixed 150 in, whatever the width of the command beside it.
        ui.text(kMuted, kHelpRows[i].description, box.x + 150, y, 12);
    }
    return std::nullopt;
}

}  // namespace ov::screens
