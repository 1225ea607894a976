// Bytes as C escapes, for the report of a failed check of a fuzz target.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ravelko::fuzzing {

inline std::string shown(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    char escaped[5];
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace ravelko::fuzzing
