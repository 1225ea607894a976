// Random access to the bytes of one clip, whether they sit in a file or in
// memory: the tag reader and the stream recogniser read through this, a
// window at a time, and never hold the whole clip.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelko {

// Used by one thread at a time.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  // The clip's length in bytes, as it was when the clip was opened.
  virtual std::uint64_t size() const = 0;
  // Copies up to count bytes from offset into `into` and returns how many it
  // copied: fewer only past the end, or when the bytes cannot be read.
  virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;
};

// Bytes already in memory, borrowed for the source's lifetime.
class MemoryClip final : public ClipSource {
 public:
  MemoryClip(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

}  // namespace ravelko
