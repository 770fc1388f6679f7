#include "audio/vorbis.hpp"

#include <string>

// libstb already holds the decoder's implementation.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace ov::audio {
namespace {

std::string vorbis_error_text(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_unexpected_eof:
            return "unexpected end of file";
        case VORBIS_invalid_setup:
            return "invalid setup header";
        case VORBIS_invalid_stream:
            return "invalid stream";
        case VORBIS_feature_not_supported:
            return "unsupported feature";
        case VORBIS_too_many_channels:
            return "too many channels";
        case VORBIS_missing_capture_pattern:
            return "not an Ogg stream";
        case VORBIS_invalid_stream_structure_version:
            return "unsupported Ogg version";
        case VORBIS_invalid_first_page:
            return "invalid first page";
        case VORBIS_bad_packet_type:
            return "bad packet type";
        case VORBIS_incorrect_stream_serial_number:
            return "incorrect stream serial number";
        default:
            return "vorbis error " + std::to_string(code);
    }
}

class VorbisLoop final : public Source {
public:
    VorbisLoop(std::vector<std::uint8_t> bytes, stb_vorbis* decoder, std::uint16_t channels, std::uint32_t rate)
        : bytes_(std::move(bytes)), decoder_(decoder), channels_(channels), rate_(rate) {}
    ~VorbisLoop() override { stb_vorbis_close(decoder_); }

    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }

    std::size_t read(std::span<float> out) override {
        const int frames_wanted = static_cast<int>(out.size() / channels_);
        int done = 0;
        while (!dead_ && done < frames_wanted) {
            const int got = stb_vorbis_get_samples_float_interleaved(
                decoder_, channels_, out.data() + static_cast<std::size_t>(done) * channels_,
                (frames_wanted - done) * channels_);
            if (got > 0) {
                done += got;
                since_start_ += got;
                continue;
            }
            // End of the stream: start again, unless a whole pass gave nothing.
            if (since_start_ == 0 || !stb_vorbis_seek_start(decoder_)) dead_ = true;
            since_start_ = 0;
        }
        return static_cast<std::size_t>(done) * channels_;
    }

private:
    std::vector<std::uint8_t> bytes_;  // the decoder reads from these
    stb_vorbis* decoder_;
    std::uint16_t channels_;
    std::uint32_t rate_;
    long long since_start_ = 0;
    bool dead_ = false;
};

}  // namespace

Result<std::unique_ptr<Source>> vorbis_looped(std::vector<std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail("file too large");
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (decoder == nullptr) return fail(vorbis_error_text(error));
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    if (info.channels < 1 || info.sample_rate == 0) {
        stb_vorbis_close(decoder);
        return fail("no channels or no sample rate");
    }
    const auto channels = static_cast<std::uint16_t>(info.channels >= 2 ? 2 : 1);
    return std::unique_ptr<Source>(std::make_unique<VorbisLoop>(std::move(bytes), decoder, channels,
                                                                static_cast<std::uint32_t>(info.sample_rate)));
}

}  // namespace ov::audio
