#include "audio/vorbis.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace ov::audio {
namespace {

std::string vorbis_error_text(int code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "invalid Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        case OV_EIMPL:
            return "unsupported feature";
        default:
            return "vorbis error " + std::to_string(code);
    }
}

/// The file's bytes as the decoder's data source: read only, never seeked, so that opening reads
/// the headers alone (a seekable open would scan the whole file for its chained streams).
struct Reader {
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t at = 0;

    static std::size_t read(void* ptr, std::size_t size, std::size_t count, void* self) {
        auto* r = static_cast<Reader*>(self);
        if (size == 0) return 0;
        const std::size_t left = r->bytes->size() - r->at;
        const std::size_t n = std::min(count, left / size);
        if (n > 0) std::memcpy(ptr, r->bytes->data() + r->at, n * size);
        r->at += n * size;
        return n;
    }
};

constexpr ov_callbacks kCallbacks{&Reader::read, nullptr, nullptr, nullptr};

/// One open decoder over the bytes; closed with the object.
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { close(); }

    /// Opens from the first byte; the error code of the decoder on failure (nothing to close then).
    int open(const std::vector<std::uint8_t>& bytes) {
        close();
        reader_ = Reader{&bytes, 0};
        const int rc = ov_open_callbacks(&reader_, &file_, nullptr, 0, kCallbacks);
        open_ = rc == 0;
        return rc;
    }
    void close() {
        if (open_) ov_clear(&file_);
        open_ = false;
    }
    bool is_open() const { return open_; }
    OggVorbis_File& file() { return file_; }

private:
    Reader reader_;
    OggVorbis_File file_{};
    bool open_ = false;
};

/// Packets that yield no sample, or holes, in a row before a read gives up for this call: a
/// damaged stream must not hold the mixing thread.
constexpr int kMaxEmptyReads = 64;

class VorbisLoop final : public Source {
public:
    VorbisLoop(std::vector<std::uint8_t> bytes, std::uint16_t channels, std::uint32_t rate)
        : bytes_(std::move(bytes)), channels_(channels), rate_(rate) {}

    /// Opens the decoder; the error text when the stream cannot be decoded.
    static Result<std::unique_ptr<VorbisLoop>> open(std::vector<std::uint8_t> bytes) {
        auto loop = std::make_unique<VorbisLoop>(std::move(bytes), 1, 0);
        if (const int rc = loop->decoder_.open(loop->bytes_); rc != 0) return fail(vorbis_error_text(rc));
        const vorbis_info* info = ov_info(&loop->decoder_.file(), -1);
        if (info == nullptr || info->channels < 1 || info->rate <= 0 ||
            info->rate > static_cast<long>(std::numeric_limits<std::int32_t>::max()))
            return fail("no channels or no sample rate");
        loop->channels_ = static_cast<std::uint16_t>(info->channels >= 2 ? 2 : 1);
        loop->rate_ = static_cast<std::uint32_t>(info->rate);
        return loop;
    }

    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }

    std::size_t read(std::span<float> out) override {
        const std::size_t frames_wanted = out.size() / channels_;
        std::size_t done = 0;
        int empty = 0;
        int restarts = 0;
        while (!dead_ && done < frames_wanted && empty < kMaxEmptyReads) {
            if (!decoder_.is_open()) {
                // One new pass per call: a stream of a few samples must not reopen (and parse its
                // headers) thousands of times while the mixer waits.
                if (restarts++ > 0 || !restart()) break;
            }
            float** pcm = nullptr;
            int section = 0;
            const long want = static_cast<long>(std::min<std::size_t>(frames_wanted - done, 4096));
            const long got = ov_read_float(&decoder_.file(), &pcm, static_cast<int>(want), &section);
            if (got > 0 && pcm != nullptr) {
                const vorbis_info* info = ov_info(&decoder_.file(), -1);
                const int link_channels = info ? info->channels : 0;
                if (link_channels < 1) {
                    ++empty;
                    continue;
                }
                const long n = std::min(got, want);
                for (long i = 0; i < n; ++i) {
                    float* frame = out.data() + (done + static_cast<std::size_t>(i)) * channels_;
                    frame[0] = pcm[0][i];
                    if (channels_ == 2) frame[1] = link_channels >= 2 ? pcm[1][i] : pcm[0][i];
                }
                done += static_cast<std::size_t>(n);
                since_start_ += n;
                empty = 0;
                continue;
            }
            if (got < 0) {  // a hole or a damaged packet: skipped
                ++empty;
                continue;
            }
            // End of the stream: start again, unless a whole pass gave nothing.
            if (since_start_ == 0) dead_ = true;
            decoder_.close();
            since_start_ = 0;
        }
        return done * channels_;
    }

private:
    bool restart() {
        if (decoder_.open(bytes_) != 0) dead_ = true;
        return !dead_;
    }

    std::vector<std::uint8_t> bytes_;  // the decoder reads from these
    Decoder decoder_;
    std::uint16_t channels_;
    std::uint32_t rate_;
    long long since_start_ = 0;
    bool dead_ = false;
};

}  // namespace

Result<std::unique_ptr<Source>> vorbis_looped(std::vector<std::uint8_t> bytes) {
    auto loop = VorbisLoop::open(std::move(bytes));
    if (!loop) return fail(loop.error());
    return std::unique_ptr<Source>(std::move(*loop));
}

}  // namespace ov::audio
