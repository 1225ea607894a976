// Builds the window from the carried description and banner, or stops the
// program with the fatal error that says which of the two failed.
#pragma once

#include <memory>

#include "ui/main_window.h"

namespace ravelko {

// The window built from the carried description, banner and icon, hidden;
// nullptr when the description is unusable or the banner cannot be decoded.
std::unique_ptr<MainWindow> buildCarriedMainWindow();

std::unique_ptr<MainWindow> loadMainWindow();

}  // namespace ravelko
