// Ravelko for Windows: a sound-effect board for hosts of live voice-chat rooms.
#include <windows.h>

#include <ole2.h>

#include "app/application_win32.h"
#include "app/board_commands_win32.h"
#include "platform/run_directory.h"
#include "ui/message_loop_win32.h"

int main() {
  // A command for the running board ends here, before anything is loaded.
  if (const auto status = ravelko::runCommandLine()) return *status;
  OleInitialize(nullptr);
  ravelko::enterRunDirectory();
  int status = 0;
  {
    ravelko::Application application(GetModuleHandleW(nullptr));
    application.start();
    status = ravelko::runMessageLoop(application.window());
    application.finish();
  }
  OleUninitialize();
  return status;
}
