// What the audio fuzz targets share: the input as a file the player opens by
// path, and the wait for the clip the player made of it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/audio_player.h"
#include "audio/player.h"

namespace ravelko::fuzzing {

// A file the player can open by path whose bytes are exactly the input (one
// in-memory file per process, rewritten for each input); empty when it
// cannot be made.
inline std::string clipFileWith(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("fuzz-clip", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return {};
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (wrote <= 0) return {};
    done += static_cast<std::size_t>(wrote);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// Waits for the clip's end (none made is an end too). The limit catches
// hangs, which the target reports.
inline bool waitUntilStopped(const AudioPlayer& player) {
  return player.current() == nullptr ||
         WaitUntilStopped(*player.current(), std::chrono::seconds(20));
}

}  // namespace ravelko::fuzzing
