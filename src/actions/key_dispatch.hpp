// Every keyboard event of the game window ends here. From the phase and from what is open on
// screen the dispatch decides who gets a key: a modal prompt, a text line, the options window,
// the front-door screens, or the in-world key bindings. Escape has its own order of what it
// closes first.
//
// In world the bindings are tested in a fixed order: options, run, autorun, attack, hail,
// consider, sit and use-centre come before every fixed key (Alt chords, hot-bar digits, camera
// and targeting keys, the reply and tell keys), and those come before the window and target
// bindings, except that R and T yield to the clear-target and trade bindings when these are
// exactly that letter.
#pragma once

#include "actions/host.hpp"

namespace ov::key_dispatch {

/// Login fields take at most this many characters.
inline constexpr std::size_t kLoginFieldMax = 24;
/// A new character's name takes at most this many letters.
inline constexpr std::size_t kCreationNameMax = 15;
/// The orbit pitch Home and Numpad 5 return the camera to, in radians.
inline constexpr float kRestPitch = 0.22f;

/// Applies one key event that is not a press of Escape.
void on_key(actions::Parts& p, const actions::KeyEvent& key);

/// Applies a press of Escape: closes or cancels the first thing open. True means quit (Escape
/// on the login screen with nothing open).
bool on_escape(actions::Parts& p);

/// Whether the connection is loading (changing zones, or on its way between servers): keys
/// then only let go of what is held.
bool loading(const actions::Parts& p);

}  // namespace ov::key_dispatch
