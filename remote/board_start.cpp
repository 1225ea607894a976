#include "remote/board_start.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "remote/command_line.h"
#include "remote/control_client.h"
#include "remote/control_paths.h"

namespace ravelko {
namespace {

using namespace std::chrono_literals;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// A command waits this long for the board's answer.
constexpr auto kCommandTimeout = 2000ms;
// A second start waits longer: the first board may itself be starting, and
// answers only once its window is built.
constexpr auto kRaiseTimeout = 10000ms;
constexpr auto kRetryPause = 10ms;

void say(const std::string& message) { std::fprintf(stderr, "ravelko: %s\n", message.c_str()); }

BoardStart exitWith(int status) { return BoardStart{status, std::nullopt}; }

ControlRequest requestFor(const CommandLine& line) {
  ControlRequest request;
  using K = CommandLine::Kind;
  switch (line.kind) {
    case K::PlayCell:
      request.kind = ControlRequest::Kind::PlayCell;
      request.row = line.row;
      request.column = line.column;
      break;
    case K::PlayCaption:
      request.kind = ControlRequest::Kind::PlayCaption;
      request.caption = line.caption;
      break;
    case K::Pause:
      request.kind = ControlRequest::Kind::Pause;
      break;
    case K::List:
      request.kind = ControlRequest::Kind::List;
      break;
    default:
      break;
  }
  return request;
}

// Says what went wrong with a reply, if anything; the exit status.
int reportOutcome(const ControlReply& reply) {
  switch (reply.status) {
    case ControlReply::Status::Ok:
      return kDone;
    case ControlReply::Status::NoBoard:
      say("no board is running in this session");
      return kFailed;
    case ControlReply::Status::Error:
      say("the board says: " + reply.message);
      return kFailed;
    case ControlReply::Status::NoAnswer:
    case ControlReply::Status::Refused:
      say(reply.message);
      return kFailed;
  }
  return kFailed;
}

int runCommand(const CommandLine& line) {
  std::string why;
  const auto paths = controlPathsFromEnvironment(&why);
  if (!paths) {
    say(why + "; cannot reach the board");
    return kFailed;
  }
  const ControlReply reply = sendControlRequest(*paths, requestFor(line), kCommandTimeout);
  for (const std::string& text : reply.lines) std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  return reportOutcome(reply);
}

// Takes the socket, or raises the board that holds it. A board between its
// lock and its listen, or ending, holds the lock with no one to answer for
// a moment: try again until one or the other settles.
BoardStart claimOrRaise(const ControlPaths& paths) {
  const auto deadline = std::chrono::steady_clock::now() + kRaiseTimeout;
  for (;;) {
    ControlClaim claim = ControlListener::claim(paths);
    if (claim.outcome == ControlClaim::Outcome::Listening) {
      return BoardStart{std::nullopt, std::move(claim.listener)};
    }
    if (claim.outcome == ControlClaim::Outcome::Failed) {
      say(claim.why + "; running without the command line");
      return BoardStart{};
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) {
      say("another board holds " + paths.socket + " but does not answer");
      return exitWith(kFailed);
    }
    ControlRequest raise;
    raise.kind = ControlRequest::Kind::Raise;
    const ControlReply reply = sendControlRequest(paths, raise, left);
    if (reply.status != ControlReply::Status::NoBoard) return exitWith(reportOutcome(reply));
    std::this_thread::sleep_for(kRetryPause);
  }
}

BoardStart runBoard() {
  std::string why;
  const auto paths = controlPathsFromEnvironment(&why);
  if (!paths || !prepareControlFolder(*paths, &why)) {
    say(why + "; running without the command line, and a second start opens a second board");
    return BoardStart{};
  }
  return claimOrRaise(*paths);
}

}  // namespace

BoardStart startFromCommandLine(int argc, const char* const* argv) {
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.kind) {
    case CommandLine::Kind::RunBoard:
      return runBoard();
    case CommandLine::Kind::Help:
      std::fputs(usageText().c_str(), stdout);
      return exitWith(kDone);
    case CommandLine::Kind::Bad:
      say(line.problem);
      std::fputs(usageText().c_str(), stderr);
      return exitWith(kBadArguments);
    default:
      return exitWith(runCommand(line));
  }
}

}  // namespace ravelko
