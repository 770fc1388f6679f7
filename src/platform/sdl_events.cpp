/*
 * Turns batches of SDL events into the platform's Event values. SdlTranslator::translate walks a
 * batch in order and appends zero or more events for each SDL event. It keeps the last modifier
 * bits in its modifiers member, so a modifier change is emitted only when it differs, and it may
 * consume the text-input event that follows a key press. modifier_bits folds SDL's left and right
 * modifier flags into the four platform bits.
 */
#include "platform/sdl_events.hpp"

#include <cmath>

namespace ov::platform {

// KMOD_SHIFT and the others each cover both the left and right keys, so either side sets the bit;
// other SDL modifier state, such as caps lock or num lock, is dropped.
std::uint32_t modifier_bits(std::uint16_t m) {
    std::uint32_t bits = 0;
    if (m & KMOD_SHIFT) bits |= kModShift;
    if (m & KMOD_CTRL) bits |= kModControl;
    if (m & KMOD_ALT) bits |= kModAlt;
    if (m & KMOD_GUI) bits |= kModSuper;
    return bits;
}

// Appends to out without clearing it; modifiers persists between calls, so a change is detected
// across batches.
void SdlTranslator::translate(std::span<const SDL_Event> batch, std::vector<Event>& out) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const SDL_Event& e = batch[i];
        switch (e.type) {
            case SDL_WINDOWEVENT: {
                WindowEvent w{e.window.windowID, {}};
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Negative sizes are clamped to 0 before the unsigned cast, so -1 becomes
                        // 0 rather than a huge width.
                        w.kind = Resized{static_cast<std::uint32_t>(std::max(0, e.window.data1)),
                                         static_cast<std::uint32_t>(std::max(0, e.window.data2))};
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        w.kind = CloseRequested{};
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        w.kind = Focus{true};
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        w.kind = Focus{false};
                        break;
                    default:
                        // Inside the switch, continue moves on to the next SDL event, so unhandled
                        // window events append nothing.
                        continue;
                }
                out.emplace_back(std::move(w));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // The library reports the new modifier state with the key that changed it; the
                // handler expects the change first, then the key.
                std::uint32_t bits = modifier_bits(e.key.keysym.mod);
                // For example, pressing Shift changes the bits from 0 to kModShift, so the change
                // is emitted before the key; repeats with unchanged modifiers add nothing.
                if (bits != modifiers) {
                    modifiers = bits;
                    out.emplace_back(WindowEvent{e.key.windowID, ModifiersChanged{bits}});
                }
                KeyInput k;
                k.code = keys::from_scancode(e.key.keysym.scancode);
                k.pressed = e.type == SDL_KEYDOWN;
                k.repeat = e.key.repeat != 0;
                // Only a press immediately followed by a text-input event gets that text; ++i
                // consumes it so it is not visited again, and text events arriving elsewhere fall
                // to the default case.
                if (k.pressed && i + 1 < batch.size() && batch[i + 1].type == SDL_TEXTINPUT) {
                    k.text = std::string(batch[i + 1].text.text);
                    ++i;
                }
                out.emplace_back(WindowEvent{e.key.windowID, std::move(k)});
                break;
            }
            case SDL_MOUSEMOTION:
                out.emplace_back(WindowEvent{e.motion.windowID, CursorMoved{double(e.motion.x), double(e.motion.y)}});
                // The relative motion is emitted as its own event, not wrapped in a WindowEvent,
                // carrying the mouse id.
                out.emplace_back(RawMotion{double(e.motion.xrel), double(e.motion.yrel), e.motion.which});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Any button besides left, right and middle maps to Other.
                MouseButton b = e.button.button == SDL_BUTTON_LEFT     ? MouseButton::Left
                                : e.button.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                                : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                       : MouseButton::Other;
                out.emplace_back(WindowEvent{e.button.windowID, MouseInput{b, e.type == SDL_MOUSEBUTTONDOWN}});
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A flipped wheel negates both axes, so scrolling keeps the same sign either way;
                // the precise values keep fractional steps.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.emplace_back(WindowEvent{
                    e.wheel.windowID, Wheel{Wheel::Unit::Lines, sign * e.wheel.preciseX, sign * e.wheel.preciseY}});
                break;
            }
            default:
                break;  // loop bookkeeping, text editing, touch, drops: ignored
        }
    }
}

}  // namespace ov::platform
