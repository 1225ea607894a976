// Ravelko: a sound-effect board for hosts of live voice-chat rooms.
#include <QApplication>

#include "app/application.h"
#include "app/quit_on_signals.h"
#include "app/window_system_choice.h"
#include "platform/run_directory.h"
#include "remote/board_start.h"

int main(int argc, char** argv) {
  // Commands for the running board end here, before anything is loaded.
  ravelko::BoardStart board = ravelko::startFromCommandLine(argc, argv);
  if (board.exitStatus) return *board.exitStatus;
  // Qt sees the program name alone: its own options are not ours.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};

  ravelko::enterRunDirectory();
  ravelko::chooseWindowSystem();
  QApplication qt(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral("ravelko"));  // matches the menu entry
  ravelko::quitOnTerminationSignals();
  ravelko::Application application;
  application.start();
  application.serveCommands(std::move(board.listener));
  int status = QApplication::exec();
  application.finish();
  return status;
}
