/*
 * Wraps ClipFile::open in a ClipOpener that passes path and watch straight through.
 */
#include "audio/decode/clip_file.h"

namespace ravelko {

ClipOpener clipFileOpener() {
  return [](const std::string& path, FileCallWatch& watch) -> std::unique_ptr<ClipSource> {
    return ClipFile::open(path, watch);
  };
}

}  // namespace ravelko
