// Builds the window from the carried description and banner, or stops the
// program with the fatal error that says which of the two failed.
#pragma once

#include <memory>

#include "ui/main_window.h"

namespace ravelko {

std::unique_ptr<MainWindow> loadMainWindow();

}  // namespace ravelko
