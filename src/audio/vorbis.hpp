// Zone music: an Ogg Vorbis file decoded while it plays and repeated without end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer.hpp"
#include "common/result.hpp"

namespace ov::audio {

/// A source over the whole file's bytes (kept by the source) that starts again at the end. The
/// error text says why the stream cannot be decoded. A stream that yields no sample from its
/// start ends instead of spinning.
Result<std::unique_ptr<Source>> vorbis_looped(std::vector<std::uint8_t> bytes);

}  // namespace ov::audio
