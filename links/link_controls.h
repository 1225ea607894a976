// Binds the promotion controls to their links.
#pragma once

#include "links/link_launcher.h"
#include "ui/main_window.h"

namespace ravelko {

void bindLinkControls(MainWindow& window, const LinkLauncher& launcher);

}  // namespace ravelko
