// The engine's own output mixer: playback channels, each a queue of sources played one after
// another at one volume, summed into interleaved stereo floats at the output rate. The output
// device (or a test, or a benchmark) pulls `Mixer::mix`; everything else runs on the main
// thread. Channel controls and queues are shared with the output thread behind the mixer's
// one lock, held for one mixing pass at a time; sources themselves never lock or allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ov::audio {

namespace imp {
struct Clip;
}

/// A stream of samples: interleaved frames of 1 or 2 channels at its own rate, as floats in
/// -1..1. `read` runs on the output thread, under the mixer's lock: no allocation, no locks.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint16_t channels() const = 0;     ///< 1 or 2
    virtual std::uint32_t sample_rate() const = 0;  ///< frames per second; 0 ends the source
    /// Fills whole frames from the start of `out`; returns the samples written, 0 at the end.
    virtual std::size_t read(std::span<float> out) = 0;
};

/// A clip played from its shared samples, once or repeated without end. Frames of more than two
/// channels play their first two.
std::unique_ptr<Source> clip_once(std::shared_ptr<const imp::Clip> clip);
std::unique_ptr<Source> clip_looped(std::shared_ptr<const imp::Clip> clip);

struct ChannelState;  // mixer.cpp
class Mixer;

/// A handle on one playback channel. Dropping the handle stops the channel; `detach` lets it
/// play its queue to the end on its own. The mixer must outlive its handles.
class Channel {
public:
    Channel(Channel&& other) noexcept;
    Channel& operator=(Channel&& other) noexcept;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel();

    void set_volume(float volume);  ///< linear gain on every sample; not finite counts as 0
    float volume() const;
    void append(std::unique_ptr<Source> source);
    void stop();
    /// True once the queue has played out (or was never filled) or the channel was stopped.
    bool finished() const;
    void detach() &&;

private:
    friend class Mixer;
    Channel(Mixer* mixer, std::shared_ptr<ChannelState> state);
    void release(bool stop);

    Mixer* mixer_ = nullptr;
    std::shared_ptr<ChannelState> state_;
};

class Mixer {
public:
    /// At most this many channels play at once: it bounds the output thread's work per frame.
    static constexpr std::size_t kMaxChannels = 256;

    explicit Mixer(std::uint32_t output_rate = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// A new, empty channel at volume 1; none when kMaxChannels are live.
    std::optional<Channel> create_channel();

    /// Adds nothing and overwrites `stereo` (interleaved left/right) with the mix of every
    /// channel; the output thread calls this. A trailing odd sample is zeroed.
    void mix(std::span<float> stereo) noexcept;

    void set_rate(std::uint32_t output_rate);
    std::uint32_t rate() const;
    std::size_t live_channels() const;  ///< channels not yet finished, detached ones included

private:
    friend class Channel;
    void prune_locked();

    mutable std::mutex mutex_;
    std::uint32_t rate_;
    std::vector<std::shared_ptr<ChannelState>> channels_;
};

}  // namespace ov::audio
