#include "audio/decode/whole_clip.h"

#include <cstdlib>
#include <memory>

#include "audio/decode/clip_decoder.h"
#include "audio/decode/clip_file.h"
#include "audio/decode/clip_format.h"

namespace ravelko {
namespace {

// No one removes an import from under its thread: nothing to tell.
class UnwatchedCalls final : public FileCallWatch {
 public:
  void enteringFileCall() override {}
  void leftFileCall() override {}
};

DecodedClip failure(ClipError error) {
  DecodedClip clip;
  clip.error = error;
  return clip;
}

bool isSilent(const std::vector<std::int16_t>& samples, int silentAtOrBelow) {
  for (const std::int16_t sample : samples) {
    if (std::abs(static_cast<int>(sample)) > silentAtOrBelow) return false;
  }
  return true;
}

DecodedClip decodeAll(ClipDecoder& decoder, const ClipLimits& limits, const std::atomic<bool>& stop) {
  DecodedClip clip;
  clip.rate = decoder.rate();
  clip.channels = decoder.channels();
  const double maxSamples = limits.maxSeconds * clip.rate * clip.channels;
  for (;;) {
    std::span<const std::int16_t> samples;
    switch (decoder.next(&samples)) {
      case ClipDecoder::Status::kFailed:
        return failure(stop ? ClipError::kStopped : ClipError::kUndecodable);
      case ClipDecoder::Status::kEnded:
        if (clip.samples.empty()) return failure(ClipError::kEmpty);
        if (isSilent(clip.samples, limits.silentAtOrBelow)) return failure(ClipError::kSilent);
        return clip;
      case ClipDecoder::Status::kSamples:
        clip.samples.insert(clip.samples.end(), samples.begin(), samples.end());
        if (static_cast<double>(clip.samples.size()) > maxSamples) return failure(ClipError::kTooLong);
        break;
    }
  }
}

}  // namespace

DecodedClip decodeWholeClip(const std::string& utf8Path, const ClipLimits& limits,
                            const std::atomic<bool>& stop) {
  UnwatchedCalls watch;
  const auto file = ClipFile::open(utf8Path, watch);
  if (!file) return failure(ClipError::kUnreadable);
  if (file->size() > limits.maxFileBytes) return failure(ClipError::kTooLarge);
  if (file->size() == 0) return failure(ClipError::kEmpty);
  // A file whose first bytes cannot be read (an I/O error, say) is no
  // audio file we could tell: say so rather than "not audio".
  std::uint8_t first = 0;
  if (file->readAt(0, &first, 1) != 1) return failure(ClipError::kUnreadable);

  const auto decoder = openClipDecoder(*file, stop);
  if (stop) return failure(ClipError::kStopped);
  if (!decoder) {
    // A header of one of the formats makes the file audio that failed.
    const bool recognised = sniffClipFormat(*file).format != ClipFormat::kOther;
    return failure(recognised ? ClipError::kUndecodable : ClipError::kNotAudio);
  }
  return decodeAll(*decoder, limits, stop);
}

}  // namespace ravelko
