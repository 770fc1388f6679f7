/*
 * Opens the system's default output through SDL, whose callback hands each buffer to Mixer::mix as
 * interleaved stereo floats, or a manual output that opens nothing. A successful default open sets
 * the mixer's rate to the device's before playback starts. The returned SdlOutput closes the
 * device and releases the audio subsystem when destroyed.
 */
#include "audio/output.hpp"

#include <SDL2/SDL.h>

#include <span>
#include <string>

#include "audio/mixer.hpp"

namespace ov::audio {
namespace {

constexpr int kPreferredRate = 48000;
constexpr Uint16 kCallbackFrames = 1024;

void pull_mixer(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(user);
    // len counts bytes; with 32-bit float output the buffer holds len / 4 samples.
    mixer->mix(std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float)));
}

class SdlOutput final : public OutputDevice {
public:
    explicit SdlOutput(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlOutput() override {
        // Closing waits for the callback thread, so the mixer is never pulled after this.
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID id_;
};

class ManualOutput final : public OutputDevice {};

}  // namespace

Result<std::unique_ptr<OutputDevice>> open_default_output(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = &pull_mixer;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request; SDL converts format and channel count
    // itself, so the callback always sees stereo floats.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        std::string error = SDL_GetError();
        // The error text is copied before quitting, and the quit balances the init above.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(error.empty() ? "cannot open the default device" : error);
    }
    mixer.set_rate(have.freq > 0 ? static_cast<std::uint32_t>(have.freq) : kPreferredRate);
    auto device = std::make_unique<SdlOutput>(id);
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<OutputDevice>(std::move(device));
}

void release_thread_state() { SDL_TLSCleanup(); }

Result<std::unique_ptr<OutputDevice>> open_manual_output(Mixer&) {
    return std::unique_ptr<OutputDevice>(std::make_unique<ManualOutput>());
}

}  // namespace ov::audio
