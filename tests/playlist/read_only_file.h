// Making a file read-only the way a user does: its mode (chmod 0444) on
// Linux, its read-only attribute on Windows.
#pragma once

#include <string>

namespace ravelko::testing {

// Makes the file read-only; false when it could not.
bool makeReadOnly(const std::string& path);

// Whether the file is still exactly as makeReadOnly left it.
bool isStillReadOnly(const std::string& path);

}  // namespace ravelko::testing
