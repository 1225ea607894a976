// Reads a window's state as the X server and window manager hold it.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace ravelko {

// The atom names in the window's _NET_WM_STATE property.
std::vector<std::string> netWmState(QWidget* window);

}  // namespace ravelko
