// Ravelko: a sound-effect board for hosts of live voice-chat rooms.
#include <QApplication>

#include "app/application.h"
#include "app/quit_on_signals.h"
#include "app/window_system_choice.h"
#include "platform/run_directory.h"

int main(int, char** argv) {
  // The command line is not read: Qt sees the program name alone, so no
  // argument can change what the program does.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};

  ravelko::enterRunDirectory();
  ravelko::chooseWindowSystem();
  QApplication qt(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral("ravelko"));  // matches the menu entry
  ravelko::quitOnTerminationSignals();
  ravelko::Application application;
  application.start();
  int status = QApplication::exec();
  application.finish();
  return status;
}
