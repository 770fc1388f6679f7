// The output device that pulls the engine's mixer. The system's default device is opened through
// the window library's audio callback; tests and benchmarks use an output that opens nothing
// and pull the mixer themselves. Nothing of the window library shows here.
#pragma once

#include <memory>

#include "common/result.hpp"

namespace ov::audio {

class Mixer;

/// An open output: while it lives, it may pull the mixer from its own thread.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
};

/// Opens an output for a mixer (setting the mixer's rate to the device's) or says why not.
using OutputOpener = Result<std::unique_ptr<OutputDevice>> (*)(Mixer& mixer);

/// The default output device at 48000 Hz stereo (or the rate the device insists on). The
/// driver follows SDL_AUDIODRIVER ("dummy" and "disk" serve tests).
Result<std::unique_ptr<OutputDevice>> open_default_output(Mixer& mixer);

/// Frees what the sound library keeps for the calling thread (its last error text). A thread
/// the library did not start calls it before it ends, once done with the library; the
/// library's own threads and the main thread need not.
void release_thread_state();

/// An output that never pulls: whoever holds the engine mixes with `Audio::pull`.
Result<std::unique_ptr<OutputDevice>> open_manual_output(Mixer& mixer);

}  // namespace ov::audio
