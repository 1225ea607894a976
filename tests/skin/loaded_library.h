// Which libraries this process has loaded, for the installer tests: a
// stand-in (doubles/) is asked what it recorded.
#pragma once

#include <string>

#include "tests/skin/doubles/attach_record.h"

namespace ravelko::testing_support {

// Whether the library file at path is loaded into this process.
bool isMapped(const std::string& path);

// The record of the stand-in library loaded from path, or nullptr when it is
// not loaded.
const AttachRecord* recordOfLoaded(const std::string& path);

}  // namespace ravelko::testing_support
