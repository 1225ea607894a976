#include "audio/decode/mpeg_decoder.h"

#include <mpg123.h>

#include <mutex>

namespace ravelko {
namespace {

// mpg123_init is needed once per process by older libraries and is not
// thread-safe, while players start on worker threads.
void initLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

MpegDecoder::MpegDecoder() {
  initLibraryOnce();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr) return;
  // Quiet: failures end in silence, never in messages on the terminal.
  // Resync without limit: a damaged stretch of any length is passed over.
  bool ok = mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
            mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0) == MPG123_OK &&
            mpg123_format_none(handle) == MPG123_OK;
  // Every stream rate, as 16-bit samples in the stream's own channel count.
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; ok && i < count; ++i) {
    ok = mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) ==
         MPG123_OK;
  }
  if (ok) ok = mpg123_open_feed(handle) == MPG123_OK;
  if (!ok) {
    mpg123_delete(handle);
    return;
  }
  handle_ = handle;
}

MpegDecoder::~MpegDecoder() {
  if (handle_ != nullptr) mpg123_delete(handle_);
}

bool MpegDecoder::feed(const std::uint8_t* bytes, std::size_t size) {
  return mpg123_feed(handle_, bytes, size) == MPG123_OK;
}

MpegDecoder::Result MpegDecoder::next(std::span<const std::int16_t>* samples) {
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const int status = mpg123_decode_frame(handle_, &frame, &audio, &bytes);
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle_, &rate, &channels, &encoding);
      rate_ = static_cast<int>(rate);
      channels_ = channels;
      continue;
    }
    if (status == MPG123_NEED_MORE) return Result::kNeedMore;
    if (status != MPG123_OK) return Result::kFailed;
    *samples = std::span<const std::int16_t>(reinterpret_cast<const std::int16_t*>(audio),
                                             bytes / sizeof(std::int16_t));
    return Result::kFrame;
  }
}

}  // namespace ravelko
