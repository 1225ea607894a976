/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop through a self-pipe: the handler only
 * writes one byte, and a QSocketNotifier on the read end drains the pipe on the GUI thread and
 * calls quit.
 */
#include "app/quit_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace ravelko {
namespace {

int wakeWrite = -1;

void onSignal(int) {
  // Only async-signal-safe calls here; a full pipe already says enough.
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

void quitOnTerminationSignals() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("ravelko: no pipe for signals");
    return;
  }
  wakeWrite = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
  // Both ends are non-blocking, so the drain loop stops once the pipe is empty, and the handler's
  // write fails rather than blocks when the pipe is full.
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = ends[0]] {
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace ravelko
