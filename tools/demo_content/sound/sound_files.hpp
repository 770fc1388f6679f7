// Writers of the sound files the client plays: RIFF/WAVE clips and Ogg Vorbis music, built
// from generated samples. Used by the demo content generator, the audio tests and the mixing
// benchmark.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ov::demo {

/// A PCM WAV file ("fmt " then "data") of 16-bit samples, or 8-bit when `bits` is 8 (each
/// sample's high byte, offset by 128).
std::string wav_file(std::uint32_t rate, std::uint16_t channels, std::span<const std::int16_t> samples,
                     std::uint16_t bits = 16);

/// A sine tone of `seconds`, frequency sliding linearly from `hz_from` to `hz_to`, peak
/// `amplitude` (0..1), with short fades at both ends so it starts and stops without a click.
std::vector<std::int16_t> tone(std::uint32_t rate, double seconds, double hz_from, double hz_to, double amplitude);

/// An Ogg Vorbis file of interleaved float samples (-1..1), variable bit rate at `quality`
/// (-0.1..1).
Result<std::string> ogg_vorbis_file(std::uint32_t rate, std::uint16_t channels, std::span<const float> samples,
                                    float quality = 0.3f);

}  // namespace ov::demo
