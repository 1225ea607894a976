// Audio decoded ahead of the sound server, in a ring of fixed size: the
// clip's worker shapes samples straight into one end, the event thread
// hands the other end to the streams, and nothing staged is ever moved.
// No lock of its own: the loop lock guards it (see pulse_output.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravelko {

class StagedAudio {
 public:
  // Empties the ring and gives it room for capacity bytes.
  void resize(std::size_t capacity);
  void clear() {
    start_ = 0;
    size_ = 0;
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return bytes_.size(); }
  bool empty() const { return size_ == 0; }
  // Bytes that may still be appended.
  std::size_t room() const { return bytes_.size() - size_; }

  // Appends frames of samples as the streams take them (sample_shaping.h).
  // REQUIRES: they fit in room().
  void append(const std::int16_t* samples, std::size_t frames, int channels, int gainPermille);

  // The oldest count bytes (count <= size()) as two runs, the second empty
  // unless they wrap around the ring's end.
  std::array<std::span<const std::uint8_t>, 2> front(std::size_t count) const;
  // Forgets the oldest count bytes (count <= size()).
  void drop(std::size_t count);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};

}  // namespace ravelko
