/*
 * Implements the mixer. Each channel state holds a queue of sources and a linear resampler that
 * moves source_rate / output_rate source frames per output frame. Channel handles on the main
 * thread and Mixer::mix on the output thread touch that state only under the mixer's mutex. A
 * released channel stays listed until it has finished and create_channel prunes it, so its sources
 * are destroyed outside the mixing pass.
 */
#include "audio/mixer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/clip.hpp"

namespace ov::audio {
namespace {

// Frames fetched from a source per read; sources see their gains and loops at this grain.
constexpr std::size_t kBlockFrames = 256;
// A source far faster than the output would make one output frame consume unbounded input.
constexpr double kMaxStep = 16.0;

// Keeps at most two of the clip's channels. frames_ counts only whole frames, so 7 samples in 3
// channels give 2 frames.
class ClipSource final : public Source {
public:
    ClipSource(std::shared_ptr<const imp::Clip> clip, bool loop)
        : clip_(std::move(clip)),
          loop_(loop),
          in_channels_(std::max<std::uint16_t>(clip_->channels, 1)),
          frames_(clip_->samples.size() / in_channels_) {}

    std::uint16_t channels() const override { return in_channels_ >= 2 ? 2 : 1; }
    std::uint32_t sample_rate() const override { return clip_->sample_rate; }

    std::size_t read(std::span<float> out) override {
        const std::size_t ch = channels();
        const std::size_t want = out.size() / ch;
        std::size_t done = 0;
        // A clip with no whole frame returns 0 at once, even when looped. A looped clip wraps
        // within one call, so its reads never come up short.
        while (done < want && frames_ > 0) {
            if (next_ == frames_) {
                if (!loop_) break;
                next_ = 0;
            }
            const std::int16_t* frame = clip_->samples.data() + next_ * in_channels_;
            for (std::size_t c = 0; c < ch; ++c) out[done * ch + c] = static_cast<float>(frame[c]) / 32768.0f;
            ++next_;
            ++done;
        }
        return done * ch;
    }

private:
    std::shared_ptr<const imp::Clip> clip_;
    bool loop_;
    std::size_t in_channels_;
    std::size_t frames_;
    std::size_t next_ = 0;
};

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

std::unique_ptr<Source> clip_once(std::shared_ptr<const imp::Clip> clip) {
    return std::make_unique<ClipSource>(std::move(clip), false);
}
std::unique_ptr<Source> clip_looped(std::shared_ptr<const imp::Clip> clip) {
    return std::make_unique<ClipSource>(std::move(clip), true);
}

/// One channel as the mixer sees it. Fields are guarded by the mixer's lock.
struct ChannelState {
    float volume = 1.0f;
    bool stopped = false;
    bool owned = true;  ///< a handle still controls it; unowned finished channels are pruned
    std::vector<std::unique_ptr<Source>> queue;
    std::size_t current = 0;  ///< queue[current] plays; earlier ones have ended

    // Linear interpolation between two source frames, `pos` of the way from prev to next.
    bool started = false;
    bool last = false;  ///< `next` repeats `prev` because the source has no more frames
    double pos = 0.0;
    double step = 1.0;
    std::array<float, 2> prev{};
    std::array<float, 2> next{};
    std::array<float, kBlockFrames * 2> block{};
    std::size_t block_len = 0;  ///< frames in block
    std::size_t block_at = 0;   ///< next frame to hand out
    std::uint16_t block_channels = 1;

    bool finished() const { return stopped || current >= queue.size(); }

    // Hands out one frame as a stereo pair, with a mono frame copied to both sides. The block is
    // refilled from the current source when used up, and the method returns false when the source
    // gives no whole frame.
    bool fetch(std::array<float, 2>& frame) {
        if (block_at == block_len) {
            Source& src = *queue[current];
            block_channels = src.channels() >= 2 ? 2 : 1;
            const std::size_t got = src.read(std::span<float>(block.data(), kBlockFrames * block_channels));
            block_len = std::min(got / block_channels, kBlockFrames);
            block_at = 0;
            if (block_len == 0) return false;
        }
        const float* f = block.data() + block_at * block_channels;
        frame = {f[0], block_channels == 2 ? f[1] : f[0]};
        ++block_at;
        return true;
    }

    // Moves to the first queued source that yields a frame; false when the queue is done.
    bool start_source(std::uint32_t out_rate) {
        while (current < queue.size()) {
            block_len = block_at = 0;
            const std::uint32_t rate = queue[current]->sample_rate();
            // Sources with rate 0 or no frames are skipped. Both prev and next are primed before
            // playback, and a one-frame source sets last at once and repeats that frame.
            if (rate > 0 && fetch(prev)) {
                last = !fetch(next);
                if (last) next = prev;
                pos = 0.0;
                // At 22050 Hz into 48000 the step is 0.459375, about two output frames per source
                // frame. A 1 MHz source would give 20.8 and is held to 16.
                step = std::min(static_cast<double>(rate) / out_rate, kMaxStep);
                started = true;
                return true;
            }
            ++current;
        }
        return false;
    }

    void mix_into(std::span<float> out, std::uint32_t out_rate) {
        const float vol = volume;
        const std::size_t frames = out.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            // When the queue is done, the rest of the span is left untouched; mix zeroed it
            // beforehand.
            if (!started && !start_source(out_rate)) return;
            const float t = static_cast<float>(pos);
            out[2 * i] += vol * (prev[0] + (next[0] - prev[0]) * t);
            out[2 * i + 1] += vol * (prev[1] + (next[1] - prev[1]) * t);
            pos += step;
            // Each whole step consumes one source frame, and a step above 1 consumes several. Once
            // the last frame is passed, the next queued source starts at the following output
            // frame, with pos reset there.
            while (pos >= 1.0) {
                pos -= 1.0;
                if (last) {
                    ++current;
                    started = false;
                    break;
                }
                prev = next;
                if (!fetch(next)) {
                    next = prev;
                    last = true;
                }
            }
        }
    }
};

Channel::Channel(Mixer* mixer, std::shared_ptr<ChannelState> state) : mixer_(mixer), state_(std::move(state)) {}

Channel::Channel(Channel&& other) noexcept : mixer_(other.mixer_), state_(std::move(other.state_)) {
    other.mixer_ = nullptr;
}

Channel& Channel::operator=(Channel&& other) noexcept {
    if (this != &other) {
        // The channel this handle held is stopped and released before it takes the other's.
        release(true);
        mixer_ = other.mixer_;
        state_ = std::move(other.state_);
        other.mixer_ = nullptr;
    }
    return *this;
}

Channel::~Channel() { release(true); }

// Clearing owned lets prune_locked free the state once it has finished. With stop false the
// channel plays its queue on.
void Channel::release(bool stop) {
    if (!state_ || !mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (stop) state_->stopped = true;
    state_->owned = false;
    state_.reset();
}

void Channel::set_volume(float volume) {
    std::lock_guard lock(mixer_->mutex_);
    state_->volume = finite_or_zero(volume);
}

float Channel::volume() const {
    std::lock_guard lock(mixer_->mutex_);
    return state_->volume;
}

void Channel::append(std::unique_ptr<Source> source) {
    if (!source) return;
    std::lock_guard lock(mixer_->mutex_);
    // Ended sources are freed here, on the main thread, rather than in the output callback.
    auto& q = state_->queue;
    // Sources before current have ended. Erasing them and shifting current keeps it on the same
    // source: current 3 of 4 becomes current 0 of 1 before the push.
    const auto done = static_cast<std::ptrdiff_t>(std::min(state_->current, q.size()));
    q.erase(q.begin(), q.begin() + done);
    state_->current -= static_cast<std::size_t>(done);
    q.push_back(std::move(source));
}

void Channel::stop() {
    std::lock_guard lock(mixer_->mutex_);
    state_->stopped = true;
}

bool Channel::finished() const {
    std::lock_guard lock(mixer_->mutex_);
    return state_->finished();
}

void Channel::detach() && { release(false); }

// A rate of at least 1 keeps the rate division in start_source defined; set_rate holds the same
// floor.
Mixer::Mixer(std::uint32_t output_rate) : rate_(std::max<std::uint32_t>(output_rate, 1)) {}

Mixer::~Mixer() = default;

void Mixer::prune_locked() {
    std::erase_if(channels_, [](const auto& c) { return !c->owned && c->finished(); });
}

std::optional<Channel> Mixer::create_channel() {
    auto state = std::make_shared<ChannelState>();
    std::lock_guard lock(mutex_);
    prune_locked();
    // The cap counts every channel kept after pruning, including finished ones whose handle is
    // still alive.
    if (channels_.size() >= kMaxChannels) return std::nullopt;
    channels_.push_back(state);
    return Channel(this, std::move(state));
}

void Mixer::mix(std::span<float> stereo) noexcept {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    std::lock_guard lock(mutex_);
    // Only whole stereo pairs are mixed, so an odd trailing sample keeps the zero written above.
    const std::span<float> frames = stereo.first(stereo.size() / 2 * 2);
    for (const auto& c : channels_) {
        if (c->finished()) continue;
        c->mix_into(frames, rate_);
    }
    // Summed channels can leave -1..1 or turn non-finite. Each sample is clamped, and NaN or
    // infinity becomes 0.
    for (float& s : stereo) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}

void Mixer::set_rate(std::uint32_t output_rate) {
    std::lock_guard lock(mutex_);
    // Channels compute step only when a source starts, so a new rate reaches each channel at its
    // next source.
    rate_ = std::max<std::uint32_t>(output_rate, 1);
}

std::uint32_t Mixer::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

std::size_t Mixer::live_channels() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(channels_.begin(), channels_.end(), [](const auto& c) { return !c->finished(); }));
}

}  // namespace ov::audio
