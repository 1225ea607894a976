// What kind of audio a clip holds, told by its first bytes, never by its
// name: a FLAC file called .mp3 is FLAC.
#pragma once

#include <cstdint>

#include "audio/decode/clip_source.h"

namespace ravelko {

enum class ClipFormat {
  kWave,       // "RIFF" or "RF64", then "WAVE": PCM or float, plain or extensible
  kFlac,       // "fLaC"
  kOggVorbis,  // "OggS" whose first packet is a Vorbis identification header
  kOggOpus,    // "OggS" whose first packet is "OpusHead"
  kOther,      // anything else: left to the MPEG stream recogniser
};

struct SniffedFormat {
  ClipFormat format = ClipFormat::kOther;
  // Where the format's own bytes begin: after the leading ID3v2 tags that
  // some taggers put in front of any file.
  std::uint64_t begin = 0;
};

// Reads the leading tags' headers and a few dozen bytes after them.
SniffedFormat sniffClipFormat(ClipSource& clip);

}  // namespace ravelko
