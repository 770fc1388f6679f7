/*
 * Feeds hand-built SDL events through SdlTranslator and checks what comes out: text that follows a
 * key press rides on that press, a modifier change is emitted before the key event that brought
 * it, and mouse motion yields both a cursor position and raw relative motion.
 */
#include "platform/sdl_events.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ov;
using namespace ov::platform;

// Builds a key event for window 7, the window every helper here uses, with the given scancode,
// modifier state and repeat flag.
SDL_Event key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = 7;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 7;
    // Copies at most one byte fewer than the buffer holds, so the zeroed event keeps it
    // terminated.
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    return e;
}
// Gives the key part of a window event, or null for any other event, so a test can assert on it
// before use.
const KeyInput* as_key(const Event& e) {
    auto* w = std::get_if<WindowEvent>(&e);
    return w ? std::get_if<KeyInput>(&w->kind) : nullptr;
}

TEST(SdlEvents, TextFollowingAPressIsAttachedToIt) {
    SdlTranslator t;
    std::vector<Event> out;
    const SDL_Event batch[] = {key(SDL_KEYDOWN, SDL_SCANCODE_A), text("a"), key(SDL_KEYUP, SDL_SCANCODE_A),
                               text("lone")};
    // Four SDL events go in; "a" is folded into the press before it.
    t.translate(batch, out);
    ASSERT_EQ(out.size(), 2u);  // the lone text (an input-method result) is dropped
    const KeyInput* down = as_key(out[0]);
    ASSERT_TRUE(down);
    EXPECT_EQ(keys::name(down->code), "KeyA");
    EXPECT_TRUE(down->pressed);
    EXPECT_EQ(down->text, "a");
    const KeyInput* up = as_key(out[1]);
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->pressed);
    EXPECT_FALSE(up->text.has_value());
}

TEST(SdlEvents, ModifierChangeComesBeforeTheKeyAndOnlyOnChange) {
    SdlTranslator t;
    std::vector<Event> out;
    const SDL_Event batch[] = {key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                               key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 1),
                               key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE)};
    t.translate(batch, out);
    // Three key events give five: a ModifiersChanged before the press, none before the repeat
    // because the bits did not change, and one before the release that clears them.
    ASSERT_EQ(out.size(), 5u);
    auto mods = [&](std::size_t i) { return std::get<ModifiersChanged>(std::get<WindowEvent>(out[i]).kind).bits; };
    EXPECT_EQ(mods(0), kModShift);
    EXPECT_TRUE(as_key(out[1])->pressed);
    EXPECT_TRUE(as_key(out[2])->repeat);
    EXPECT_EQ(mods(3), 0u);
    EXPECT_FALSE(as_key(out[4])->pressed);
    // Right Control, left Alt and right GUI still map to the plain Control, Alt and Super bits.
    EXPECT_EQ(modifier_bits(KMOD_RCTRL | KMOD_LALT | KMOD_RGUI), kModControl | kModAlt | kModSuper);
}

TEST(SdlEvents, MotionGivesCursorAndRawMotion) {
    SdlTranslator t;
    std::vector<Event> out;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = 7;
    m.motion.x = 10;
    m.motion.y = 20;
    m.motion.xrel = -3;
    m.motion.yrel = 4;
    t.translate(std::span(&m, 1), out);
    ASSERT_EQ(out.size(), 2u);
    auto c = std::get<CursorMoved>(std::get<WindowEvent>(out[0]).kind);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 20);
    // Raw motion comes out as a top-level event, not inside a WindowEvent.
    auto r = std::get<RawMotion>(out[1]);
    EXPECT_EQ(r.dx, -3);
    EXPECT_EQ(r.dy, 4);
}

}  // namespace
