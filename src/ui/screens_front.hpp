// The first two front-door screens: the login screen (title block, account and password fields,
// ENTER) and the world selection screen (one row per world of the login server's list, and the
// button back to the login screen). They change no state: each returns what the user clicked, and
// the frame applies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "net/login_server.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

/// What the login screen's click did.
struct LoginAction {
    enum class Kind : std::uint8_t { None, Submit, Focus };
    Kind kind = Kind::None;
    std::uint8_t field = 0;  ///< Focus only: 0 account, 1 password

    bool operator==(const LoginAction&) const = default;
};

/// Login focus values: which field takes the typed text (any other value: neither).
inline constexpr std::uint8_t kFocusAccount = 0;
inline constexpr std::uint8_t kFocusPassword = 1;

/// The login screen on a w x h surface. The password is shown as one "*" per character; its text
/// is never drawn. `status`, when not empty, replaces the key hint under the box.
LoginAction login_live(ui::UiRenderer& ui, std::string_view account, std::string_view password, std::uint8_t focus,
                       float w, float h, std::string_view status);

/// The world selection screen: the row of `selected` (none when beyond the list) is highlighted.
/// Returns the index of the row that took the click.
std::optional<std::size_t> serverselect_live(ui::UiRenderer& ui, std::span<const login::LoginServer> worlds,
                                             std::size_t selected, float w, float h);

/// The "BACK TO LOGIN" button in the bottom-left corner. True when it took the click.
bool serverselect_back(ui::UiRenderer& ui, float h);

}  // namespace ov::screens
