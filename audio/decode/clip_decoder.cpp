#include "audio/decode/clip_decoder.h"

#include "audio/decode/clip_format.h"
#include "audio/decode/mpeg_clip_decoder.h"
#include "audio/decode/sndfile_clip_decoder.h"

namespace ravelko {

std::unique_ptr<ClipDecoder> openClipDecoder(ClipSource& clip, const std::atomic<bool>& stop) {
  const SniffedFormat sniffed = sniffClipFormat(clip);
  if (stop) return nullptr;
  if (sniffed.format == ClipFormat::kOther) return openMpegClipDecoder(clip, stop);
  return openSndfileClipDecoder(clip, sniffed.begin, stop);
}

}  // namespace ravelko
