/*
 * Copies from borrowed memory, clamping count to the bytes left after offset; an offset at or past
 * the end copies nothing.
 */
#include "audio/decode/clip_source.h"

#include <algorithm>
#include <cstring>

namespace ravelko {

std::size_t MemoryClip::readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  if (offset >= size_) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (n > 0) std::memcpy(into, bytes_ + offset, n);
  return n;
}

}  // namespace ravelko
