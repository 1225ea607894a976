#include "audio/decode/mpeg_clip_decoder.h"

#include <algorithm>

#include "audio/decode/mpeg_decoder.h"
#include "audio/decode/mpeg_stream.h"

namespace ravelko {
namespace {

// Small reads keep the first frame's samples close to the start of the
// clip, and the bytes in flight few: the decoder asks for more only when it
// has used what it was given.
constexpr std::size_t kFeedChunk = 4 * 1024;
// Fed this far without a frame coming out, the rest of the clip is junk
// (a file of zeros behind a few frames): it ends, drained, instead of
// costing a core until the end of the file.
constexpr std::uint64_t kMaxBytesWithoutFrame = 1 << 20;

class MpegClipDecoder final : public ClipDecoder {
 public:
  MpegClipDecoder(ClipSource& clip, const MpegStream& stream, const std::atomic<bool>& stop)
      : clip_(clip), stream_(stream), stop_(stop), fed_(stream.begin) {}
  bool ready() const { return decoder_.ready(); }
  int rate() const override { return stream_.rate; }
  int channels() const override { return stream_.channels; }
  Status next(std::span<const std::int16_t>* samples) override;

 private:
  ClipSource& clip_;
  const MpegStream stream_;
  const std::atomic<bool>& stop_;
  MpegDecoder decoder_;
  std::uint8_t chunk_[kFeedChunk];
  std::uint64_t fed_;
  std::uint64_t fedWithoutFrame_ = 0;
};

ClipDecoder::Status MpegClipDecoder::next(std::span<const std::int16_t>* samples) {
  for (;;) {
    switch (decoder_.next(samples)) {
      case MpegDecoder::Result::kFailed:
        return Status::kFailed;
      case MpegDecoder::Result::kNeedMore: {
        if (stop_) return Status::kFailed;
        if (fed_ >= stream_.end || fedWithoutFrame_ >= kMaxBytesWithoutFrame) return Status::kEnded;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kFeedChunk, stream_.end - fed_));
        const std::size_t got = clip_.readAt(fed_, chunk_, want);
        // A file that shrank or cannot be read further ends here, as if
        // its audio ended here.
        if (got == 0) return Status::kEnded;
        if (!decoder_.feed(chunk_, got)) return Status::kFailed;
        fed_ += got;
        fedWithoutFrame_ += got;
        break;
      }
      case MpegDecoder::Result::kFrame:
        fedWithoutFrame_ = 0;
        // The device was opened for the recognised format: a frame in
        // another one (a damaged header, a stray frame of another clip)
        // is dropped like any damaged frame, and the clip goes on.
        if (samples->empty() || decoder_.rate() != stream_.rate || decoder_.channels() != stream_.channels) {
          break;
        }
        return Status::kSamples;
    }
  }
}

}  // namespace

std::unique_ptr<ClipDecoder> openMpegClipDecoder(ClipSource& clip, const std::atomic<bool>& stop) {
  const auto stream = recogniseMpegStream(clip, stop);
  if (!stream || stop) return nullptr;
  auto decoder = std::make_unique<MpegClipDecoder>(clip, *stream, stop);
  if (!decoder->ready()) return nullptr;
  return decoder;
}

}  // namespace ravelko
