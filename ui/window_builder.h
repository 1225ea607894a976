// Builds the window and all of its controls from the description.
#pragma once

#include <QImage>
#include <memory>

#include "ui/main_window.h"
#include "ui/window_description.h"

namespace ravelko {

// The window, hidden, with every control created, placed, stacked and, when
// its visible flag is set, shown within it; page 1 of the tab control is
// current. nullptr when the description is unusable or the banner is null.
std::unique_ptr<MainWindow> buildMainWindow(const WindowDescription& description,
                                            const QImage& banner);

}  // namespace ravelko
