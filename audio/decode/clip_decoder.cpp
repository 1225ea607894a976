#include "audio/decode/clip_decoder.h"

#include "audio/decode/clip_format.h"
#include "audio/decode/mpeg_clip_decoder.h"
#include "audio/decode/sndfile_clip_decoder.h"

namespace ravelko {

std::unique_ptr<ClipDecoder> openClipDecoder(ClipSource& clip, const std::atomic<bool>& stop) {
  const SniffedFormat sniffed = sniffClipFormat(clip);
  if (stop) return nullptr;
  if (sniffed.format == ClipFormat::kOther) return openMpegClipDecoder(clip, stop);
  auto decoder = openSndfileClipDecoder(clip, sniffed.begin, stop);
  // A WAV file may hold MPEG frames (format tag 0x55, as some recorders and
  // converters write): what libsndfile cannot read there, the MPEG
  // recogniser finds inside the container, as it did before WAV was read.
  if (!decoder && sniffed.format == ClipFormat::kWave && !stop) return openMpegClipDecoder(clip, stop);
  return decoder;
}

}  // namespace ravelko
