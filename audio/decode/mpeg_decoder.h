// libmpg123 fed from memory: the player hands it only the audio bytes that
// the stream recogniser found, and takes back 16-bit PCM frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct mpg123_handle_struct;

namespace ravelko {

class MpegDecoder {
 public:
  enum class Result { kFrame, kNeedMore, kFailed };

  MpegDecoder();
  ~MpegDecoder();
  MpegDecoder(const MpegDecoder&) = delete;
  MpegDecoder& operator=(const MpegDecoder&) = delete;

  // False when the library could not make a decoder.
  bool ready() const { return handle_ != nullptr; }

  // Appends bytes to the decoder's input. False on failure.
  bool feed(const std::uint8_t* bytes, std::size_t size);

  // Decodes the next frame. kFrame: samples holds its interleaved samples
  // (possibly none) until the next call, and rate/channels its format.
  // Damaged frames are dropped inside and decoding resumes at the next header.
  Result next(std::span<const std::int16_t>* samples);

  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  mpg123_handle_struct* handle_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
};

}  // namespace ravelko
