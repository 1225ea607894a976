/*
 * Exposes the embedded credits bytes as a string view, with no copy and no file read.
 */
#include "assets/carried_credits.h"

#include <cstddef>

extern const unsigned char kClipCredits[];
extern const std::size_t kClipCreditsSize;

namespace ravelko {

std::string_view clipCreditsMarkdown() {
  return {reinterpret_cast<const char*>(kClipCredits), kClipCreditsSize};
}

}  // namespace ravelko
