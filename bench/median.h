// The middle value of a benchmark's samples (the upper one of an even
// count); 0 when there are none.
#pragma once

#include <algorithm>
#include <vector>

namespace ravelko {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace ravelko
