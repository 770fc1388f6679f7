/*
 * Builds sound files in memory as byte strings, writing nothing to disk. wav_file writes a
 * little-endian RIFF/WAVE header followed by PCM samples, and tone synthesises a sine sweep with
 * faded ends in the 16-bit form wav_file takes. ogg_vorbis_file feeds interleaved float frames
 * through libvorbis analysis and the bitrate manager, then packs the packets into libogg pages.
 * The helpers at the top write integers byte by byte, least significant first, so the output does
 * not depend on the host's byte order.
 */
#include "sound_files.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov::demo {
namespace {

// Low byte first, as every RIFF integer field is little-endian.
void put_u16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// libogg keeps a page as two separate buffers; appending the header and then the body gives the
// page exactly as it lies in a file.
void append_page(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

std::string wav_file(std::uint32_t rate, std::uint16_t channels, std::span<const std::int16_t> samples,
                     std::uint16_t bits) {
    // Any `bits` other than 8 gives 16-bit output, so the header and the sample loop below both
    // fall back to 16.
    const std::uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
    const auto data_size = static_cast<std::uint32_t>(samples.size() * bytes_per_sample);
    std::string out;
    out += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 8 + 16 for the fmt
    // chunk, 8 for the data header, the data, and a pad byte when the data is odd. For example,
    // three 16-bit samples give 6 data bytes and a size of 42.
    put_u32(out, 4 + 8 + 16 + 8 + data_size + (data_size & 1));
    out += "WAVE";
    out += "fmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, channels);
    put_u32(out, rate);
    // Byte rate; for example, 22050 Hz mono 16-bit gives 44100.
    put_u32(out, rate * channels * bytes_per_sample);
    put_u16(out, static_cast<std::uint16_t>(channels * bytes_per_sample));
    put_u16(out, bits == 8 ? 8 : 16);
    out += "data";
    put_u32(out, data_size);
    for (std::int16_t s : samples) {
        // 8-bit WAV samples are unsigned. The shift keeps the high byte (-128..127) and +128 moves
        // it to 0..255, so -32768 becomes 0 and 0 becomes 128.
        if (bits == 8)
            out += static_cast<char>(static_cast<std::uint8_t>((s >> 8) + 128));
        else
            put_u16(out, static_cast<std::uint16_t>(s));
    }
    // RIFF chunks are word-aligned; only an odd count of 8-bit samples needs this pad byte, which
    // the RIFF size above already counts.
    if (data_size & 1) out += '\0';
    return out;
}

std::vector<std::int16_t> tone(std::uint32_t rate, double seconds, double hz_from, double hz_to, double amplitude) {
    // Negative durations are clamped to zero and give an empty tone.
    const auto n = static_cast<std::size_t>(std::max(seconds, 0.0) * rate);
    // The fade is rate/200 + 1 samples (111 at 22050 Hz), capped at half the tone so the fade-in
    // and fade-out never cross.
    const std::size_t ramp = std::min<std::size_t>(n / 2, rate / 200 + 1);  // 5 ms
    std::vector<std::int16_t> out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // t runs from 0 at the first sample to 1 at the last; a single-sample tone stays at
        // hz_from.
        const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        const double hz = hz_from + (hz_to - hz_from) * t;
        // The phase is accumulated step by step rather than computed as hz × time, so the sine
        // stays continuous while the frequency slides.
        phase += 2.0 * std::numbers::pi * hz / rate;
        double env = 1.0;
        if (i < ramp) env = static_cast<double>(i) / ramp;
        // n - 1 - i is the distance to the last sample; taking the minimum lets the fade-out win
        // once it is lower than the fade-in.
        if (n - 1 - i < ramp) env = std::min(env, static_cast<double>(n - 1 - i) / ramp);
        out[i] = static_cast<std::int16_t>(std::lround(std::sin(phase) * amplitude * env * 32767.0));
    }
    return out;
}

Result<std::string> ogg_vorbis_file(std::uint32_t rate, std::uint16_t channels, std::span<const float> samples,
                                    float quality) {
    // A channel count of zero would divide by zero when frames are counted below.
    if (channels == 0) return fail("ogg vorbis: no channels");
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only `info` exists, so it is the one thing released.
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return fail("ogg vorbis: the encoder refuses this rate, channel count or quality");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x6f76);  // any serial number; one stream per file

    std::string out;
    ogg_page page;
    ogg_packet header, header_comment, header_code;
    // The three Vorbis header packets are flushed onto their own pages before any audio, so the
    // audio begins on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

    // Takes every block the analyser has ready, runs it through the bitrate manager and queues
    // each packet. pageout emits only pages that are full, so the rest waits for the next call or
    // the final flush.
    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append_page(out, page);
            }
        }
    };
    // Integer division drops a trailing partial frame.
    const std::size_t frames = samples.size() / channels;
    constexpr std::size_t kChunk = 1024;
    // The input is fed in chunks of 1024 frames and de-interleaved into the per-channel buffers
    // libvorbis hands out.
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of the stream. The drain then emits the last packets, and
    // the flush writes the final, partly filled page.
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

    // Everything is released in the reverse order it was set up.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace ov::demo
