// The program's one error report: a box with no owner window, then the end.
#pragma once

#include "platform/text.h"

namespace ravelko {

// The box's text: "运行时出错!\r\n\r\n错误信息：" + message + "\r\n".
Text fatalErrorText(const Text& message);

// Shows the fatal-error box (title "错误", error icon, one OK button) and,
// once it is closed, releases the external libraries and ends the process
// with status 255 (exit code -1 on Windows). The text also goes to standard
// error, so that a program started from a terminal or a script says why it
// stopped.
// REQUIRES: GUI thread; on Linux a QApplication exists.
[[noreturn]] void fatalError(const Text& message);

}  // namespace ravelko
