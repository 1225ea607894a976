// A request to the sound server whose answer, if any, comes to its callback:
// the caller keeps no hold on it.
#pragma once

#include <pulse/operation.h>

namespace ravelko {

// Lets go of op (null when the request could not be sent).
inline void dropOperation(pa_operation* op) {
  if (op != nullptr) pa_operation_unref(op);
}

}  // namespace ravelko
