#include "platform/fatal_error.h"

#include <unistd.h>

#include <QMessageBox>
#include <QString>
#include <cstdio>

#include "platform/encoding.h"
#include "platform/external_libraries.h"

namespace ravelko {

void fatalError(const Text& message) {
  std::string utf8 = utf8FromText(fatalErrorText(message));
  std::fputs(utf8.c_str(), stderr);
  std::fflush(stderr);

  // Qt lays lines out on LF; the CR of each CR LF would show as a box.
  QString shown = QString::fromStdString(utf8);
  shown.remove(QLatin1Char('\r'));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), shown, QMessageBox::Ok);
  box.exec();

  releaseExternalLibraries();
  // No destructors: the window and the player may be half-built here.
  _exit(255);
}

}  // namespace ravelko
