#include "audio/decode/sndfile_clip_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace ravelko {
namespace {

// About 23 ms at 44.1 kHz: the first block reaches the device soon, and
// the device gets blocks as large as the MPEG frames it is used to.
constexpr sf_count_t kBlockFrames = 1024;
// Read this far without a sample coming out, the rest of the clip is junk
// (gigabytes of zeros behind an Ogg stream, whose reader would search them
// all for its next page): the clip ends there. Generous enough for the
// largest cover picture a tagger puts in front of the audio.
constexpr sf_count_t kMaxBytesWithoutSamples = 16 << 20;

bool isOneOfOurFormats(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
      return true;
    default:
      return false;
  }
}

bool hasFloatSamples(int format) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// The bytes from begin to the end of the clip, as a file for libsndfile.
class VirtualClip {
 public:
  VirtualClip(ClipSource& clip, std::uint64_t begin, const std::atomic<bool>& stop)
      : clip_(clip), begin_(begin), length_(static_cast<sf_count_t>(clip.size() - begin)), stop_(stop) {}

  static SF_VIRTUAL_IO callbacks() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* self) { return static_cast<VirtualClip*>(self)->length_; };
    io.seek = [](sf_count_t offset, int whence, void* self) {
      return static_cast<VirtualClip*>(self)->seek(offset, whence);
    };
    io.read = [](void* into, sf_count_t count, void* self) {
      return static_cast<VirtualClip*>(self)->read(into, count);
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* self) { return static_cast<VirtualClip*>(self)->position_; };
    return io;
  }

  sf_count_t seek(sf_count_t offset, int whence) {
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = position_;
    if (whence == SEEK_END) base = length_;
    if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
    position_ = base + offset;
    return position_;
  }

  // A block of samples came out: the bytes read so far were audio.
  void samplesCame() { readWithoutSamples_ = 0; }

  // Rethrows what a read threw (out of memory, say) once the library has
  // returned: an exception must not unwind through its C frames.
  void rethrowFromRead() {
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }

 private:
  sf_count_t read(void* into, sf_count_t count) {
    try {
      return readBytes(into, count);
    } catch (...) {
      thrown_ = std::current_exception();
      return 0;
    }
  }

  sf_count_t readBytes(void* into, sf_count_t count) {
    // A removed player's worker leaves the library at its next read.
    if (stop_ || count <= 0 || position_ >= length_) return 0;
    if (readWithoutSamples_ >= kMaxBytesWithoutSamples) return 0;
    const std::size_t want = static_cast<std::size_t>(
        std::min({count, length_ - position_, kMaxBytesWithoutSamples - readWithoutSamples_}));
    const std::size_t got = clip_.readAt(begin_ + static_cast<std::uint64_t>(position_),
                                         static_cast<std::uint8_t*>(into), want);
    position_ += static_cast<sf_count_t>(got);
    readWithoutSamples_ += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
  }

  ClipSource& clip_;
  const std::uint64_t begin_;
  const sf_count_t length_;
  const std::atomic<bool>& stop_;
  sf_count_t position_ = 0;
  sf_count_t readWithoutSamples_ = 0;
  std::exception_ptr thrown_;
};

class SndfileClipDecoder final : public ClipDecoder {
 public:
  SndfileClipDecoder(ClipSource& clip, std::uint64_t begin, const std::atomic<bool>& stop)
      : source_(clip, begin, stop), stop_(stop) {}
  ~SndfileClipDecoder() override {
    if (file_ != nullptr) sf_close(file_);
  }
  SndfileClipDecoder(const SndfileClipDecoder&) = delete;
  SndfileClipDecoder& operator=(const SndfileClipDecoder&) = delete;

  bool open() {
    SF_VIRTUAL_IO io = VirtualClip::callbacks();
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, &source_);
    source_.rethrowFromRead();
    if (file_ == nullptr || stop_ || !isOneOfOurFormats(info.format)) return false;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) return false;
    // Float WAV samples are taken with 1.0 as full scale (the library would
    // otherwise truncate them to 0 and ±1). Asked of a FLAC file, the same
    // command restarts its decoder, which then fails on any bytes behind
    // the stream: only float data gets it. Beyond full scale, samples
    // saturate instead of wrapping round into loud clicks.
    if (hasFloatSamples(info.format)) sf_command(file_, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // What the library read to open the clip (an Ogg stream's last page,
    // found by searching back from the end) was no junk.
    source_.samplesCame();
    rate_ = info.samplerate;
    channels_ = info.channels;
    block_.resize(static_cast<std::size_t>(kBlockFrames * channels_));
    return true;
  }

  int rate() const override { return rate_; }
  int channels() const override { return channels_; }

  Status next(std::span<const std::int16_t>* samples) override {
    const sf_count_t frames = sf_readf_short(file_, block_.data(), kBlockFrames);
    source_.rethrowFromRead();
    if (stop_) return Status::kFailed;
    if (frames <= 0) return Status::kEnded;
    source_.samplesCame();
    *samples = std::span<const std::int16_t>(block_.data(), static_cast<std::size_t>(frames * channels_));
    return Status::kSamples;
  }

 private:
  VirtualClip source_;
  const std::atomic<bool>& stop_;
  SNDFILE* file_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  std::vector<std::int16_t> block_;
};

}  // namespace

std::unique_ptr<ClipDecoder> openSndfileClipDecoder(ClipSource& clip, std::uint64_t begin,
                                                    const std::atomic<bool>& stop) {
  if (begin >= clip.size() || stop) return nullptr;
  auto decoder = std::make_unique<SndfileClipDecoder>(clip, begin, stop);
  if (!decoder->open()) return nullptr;
  return decoder;
}

}  // namespace ravelko
