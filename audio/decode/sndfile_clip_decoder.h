// WAV, FLAC, Ogg Vorbis and Opus clips, decoded by libsndfile from the
// clip's bytes: the library reads only through the ClipSource, so every
// read is bracketed for the file-call watch and given up once stop is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/decode/clip_decoder.h"

namespace ravelko {

// The clip's audio from byte `begin` on (after any leading tags), as
// libsndfile reads it. Null when the library cannot open it, finds another
// format than WAV, FLAC or Ogg there, more than two channels, or stop is set.
std::unique_ptr<ClipDecoder> openSndfileClipDecoder(ClipSource& clip, std::uint64_t begin,
                                                    const std::atomic<bool>& stop);

}  // namespace ravelko
