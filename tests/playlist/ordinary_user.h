// A check run as an ordinary user, for the tests of files the program keeps.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ravelko::testing {

// Runs check as an ordinary user: root may write anywhere, so a read-only
// folder means nothing to it. Returns check's answer.
inline bool asOrdinaryUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ravelko::testing
