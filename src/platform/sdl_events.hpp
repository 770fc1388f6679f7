// Translation of SDL events into platform events. Internal to the platform layer (and its
// tests): it includes SDL.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/events.hpp"

namespace ov::platform {

/// The client's modifier bits for SDL's modifier state.
std::uint32_t modifier_bits(std::uint16_t sdl_mod);

/// Keeps the last modifier state seen, to report changes as events of their own.
struct SdlTranslator {
    std::uint32_t modifiers = 0;

    /// Translates one batch in order. A text-input event right after a key press is attached to
    /// that press; other text-input events and everything not listed in events.hpp are dropped.
    void translate(std::span<const SDL_Event> batch, std::vector<Event>& out);
};

}  // namespace ov::platform
