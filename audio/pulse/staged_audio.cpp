/*
 * Ring of shaped bytes: append writes at start_ + size_, wrapping at most once; front shows the
 * oldest bytes as two spans; drop advances start_.
 */
#include "audio/pulse/staged_audio.h"

#include <algorithm>
#include <cassert>

#include "audio/pulse/sample_shaping.h"

namespace ravelko {

void StagedAudio::resize(std::size_t capacity) {
  bytes_.resize(capacity);
  clear();
}

void StagedAudio::append(const std::int16_t* samples, std::size_t frames, int channels,
                         int gainPermille) {
  const std::size_t count = shapedSampleCount(frames, channels);
  const std::size_t bytes = count * sizeof(std::int16_t);
  assert(bytes <= room());
  if (bytes == 0) return;
  // Appending begins here: capacity 8, start 6, size 4 gives end 2.
  const std::size_t end = (start_ + size_) % bytes_.size();
  // Whole samples up to the ring's end, the rest from its start.
  const std::size_t first = std::min(count, (bytes_.size() - end) / sizeof(std::int16_t));
  shapeSamples(samples, channels, gainPermille, 0, first, bytes_.data() + end);
  // The rest follows the first part; when that part filled the ring to its end, the modulo moves
  // it to 0 (capacity 8, end 4, count 3 gives first 2, rest at 0).
  shapeSamples(samples, channels, gainPermille, first, count - first,
               bytes_.data() + (end + first * sizeof(std::int16_t)) % bytes_.size());
  size_ += bytes;
}

std::array<std::span<const std::uint8_t>, 2> StagedAudio::front(std::size_t count) const {
  assert(count <= size_);
  const std::size_t first = std::min(count, bytes_.size() - start_);
  return {std::span<const std::uint8_t>(bytes_.data() + start_, first),
          std::span<const std::uint8_t>(bytes_.data(), count - first)};
}

void StagedAudio::drop(std::size_t count) {
  assert(count <= size_);
  size_ -= count;
  // An empty ring restarts at 0, so the next bytes stay in one run.
  start_ = size_ == 0 ? 0 : (start_ + count) % bytes_.size();
}

}  // namespace ravelko
