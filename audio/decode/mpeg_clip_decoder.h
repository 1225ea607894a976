// The MPEG stream that the recogniser found, decoded by libmpg123 from the
// clip's bytes, fed a small chunk at a time.
#pragma once

#include <atomic>
#include <memory>

#include "audio/decode/clip_decoder.h"

namespace ravelko {

// Null when clip holds no MPEG stream (see recogniseMpegStream), libmpg123
// cannot make a decoder, or stop is set.
std::unique_ptr<ClipDecoder> openMpegClipDecoder(ClipSource& clip, const std::atomic<bool>& stop);

}  // namespace ravelko
