// "关于 Ravelko": the program's version and licence, and the clips' credits
// with their links. Everything it shows is built into the program, so
// opening it never waits on the file system.
#pragma once

#include <QDialog>

namespace ravelko {

// A dialog of its own (deleted when closed), not yet shown.
QDialog* makeAboutDialog(QWidget* parent);

// Shows the dialog without blocking the caller's event loop.
void showAboutDialog(QWidget* parent);

}  // namespace ravelko
