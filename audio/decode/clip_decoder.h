// A clip's audio as 16-bit interleaved samples, a block at a time, whatever
// its format: the player hands each block to the device as it comes, and
// the import collects them all.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/decode/clip_source.h"

namespace ravelko {

// Used by one thread at a time. Reads the clip only through its ClipSource,
// and only inside next() and the opening call.
class ClipDecoder {
 public:
  enum class Status {
    kSamples,  // *samples holds the next samples, at least one frame
    kEnded,    // the audio has ended, or the file cannot be read further
    kFailed,   // the decoder failed, or stop was set: the clip is given up
  };
  virtual ~ClipDecoder() = default;
  // The format of every block: 1 or 2 channels, rate > 0.
  virtual int rate() const = 0;
  virtual int channels() const = 0;
  // Decodes the next block; *samples stays valid until the next call.
  virtual Status next(std::span<const std::int16_t>* samples) = 0;
};

// The decoder for clip, chosen by its content (clip_format.h): WAV, FLAC,
// Ogg Vorbis and Opus through libsndfile, anything else (and a WAV file
// libsndfile cannot read, which may hold MPEG frames) through the MPEG
// stream recogniser and libmpg123. Null when the clip holds no audio of
// these kinds, has more than two channels, or stop was set. Clip must
// outlive the decoder; stop is checked between reads.
std::unique_ptr<ClipDecoder> openClipDecoder(ClipSource& clip, const std::atomic<bool>& stop);

}  // namespace ravelko
