/*
 * Both ends of the command line for the running board. On the command side, runCommandLine parses
 * the arguments and, for a board command, sendToBoard finds the board window by class, makes a
 * message-only reply window whose user data points at a local string, and sends one request line
 * in WM_COPYDATA. On the board side, answerCommand checks the request, lets answerRequest produce
 * the reply and sends it to the reply window while the sender still waits. The sender then prints
 * the reply's lines and derives the exit status from them. Each side checks that the other
 * window's process runs as the same user, by comparing token user SIDs.
 */
#include "app/board_commands_win32.h"

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "platform/wide_text.h"
#include "remote/board_answer.h"
#include "remote/command_line.h"
#include "remote/control_protocol.h"

namespace ravelko {
namespace {

constexpr ULONG_PTR kRequest = 0x52564B31;  // "RVK1"
constexpr ULONG_PTR kReply = 0x52564B32;    // "RVK2"
constexpr UINT kAnswerWaitMs = 5000;
constexpr int kDone = 0, kFailed = 1, kBadArguments = 2;

// Reads the token user's SID as raw bytes by calling GetTokenInformation twice: once to learn the
// size, once to fill the buffer. Any failure gives an empty vector, so comparing two results
// compares the SIDs byte for byte.
std::vector<BYTE> userOf(HANDLE process) {
  std::vector<BYTE> sid;
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return sid;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + GetLengthSid(user));
  }
  CloseHandle(token);
  return sid;
}

// Whether the window belongs to a process of the user this one runs as.
bool sameUser(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return false;
  const std::vector<BYTE> theirs = userOf(process);
  CloseHandle(process);
  const std::vector<BYTE> ours = userOf(GetCurrentProcess());
  // Requiring our own SID to be non-empty stops two failed lookups from matching as two equal
  // empty vectors.
  return !ours.empty() && theirs == ours;
}

void say(const std::string& text) { std::fprintf(stderr, "ravelko: %s\n", text.c_str()); }

std::vector<std::string> utf8Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Kinds other than the three named ones become List; RunBoard, Help and Bad never reach here,
// because runCommandLine handles them first.
ControlRequest requestFor(const CommandLine& line) {
  ControlRequest request;
  switch (line.kind) {
    case CommandLine::Kind::PlayCell:
      request.kind = ControlRequest::Kind::PlayCell;
      request.row = line.row;
      request.column = line.column;
      break;
    case CommandLine::Kind::PlayCaption:
      request.kind = ControlRequest::Kind::PlayCaption;
      request.caption = line.caption;
      break;
    case CommandLine::Kind::Pause:
      request.kind = ControlRequest::Kind::Pause;
      break;
    default:
      request.kind = ControlRequest::Kind::List;
      break;
  }
  return request;
}

// The reply, as the board's WM_COPYDATA leaves it in the command's window.
LRESULT CALLBACK replyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    // The user data holds the address of sendToBoard's local reply string; until it is set it is
    // null, and the message is refused.
    auto* reply = reinterpret_cast<std::string*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (reply != nullptr && data->dwData == kReply && data->cbData <= kMaxReplyBytes &&
        sameUser(reinterpret_cast<HWND>(wParam))) {
      reply->assign(static_cast<const char*>(data->lpData), data->cbData);
      return TRUE;
    }
    return FALSE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int sendToBoard(const ControlRequest& request) {
  HWND board = FindWindowW(L"RavelkoMainWindow", nullptr);
  if (board == nullptr || !sameUser(board)) {
    say("no board is running");
    return kFailed;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = replyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RavelkoCommandReply";
  RegisterClassExW(&wc);
  HWND replyWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, wc.hInstance, nullptr);
  std::string reply;
  // The pointer stays valid because the window is destroyed before reply goes out of scope.
  SetWindowLongPtrW(replyWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reply));
  std::string line = requestLine(request);
  COPYDATASTRUCT data{kRequest, static_cast<DWORD>(line.size()), line.data()};
  DWORD_PTR answered = FALSE;
  // The board's reply arrives while this waits: a waiting sender takes the
  // messages sent to its own windows.
  const bool sent = SendMessageTimeoutW(board, WM_COPYDATA, reinterpret_cast<WPARAM>(replyWindow),
                                        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                        kAnswerWaitMs, &answered) != 0;
  DestroyWindow(replyWindow);
  // answered is nonzero only when the board's answerCommand accepted the request, so a window that
  // ignored the message counts as no answer.
  if (!sent || !answered || reply.empty()) {
    say("the board did not answer");
    return kFailed;
  }
  // The status stays kFailed unless an "ok" line arrives; for example "line A\nok" prints "A" and
  // returns 0, while "error X" sends X to stderr and returns 1.
  int status = kFailed;
  std::size_t start = 0;
  // A last line without a newline is read up to the end; start then moves past the size and the
  // loop stops.
  while (start < reply.size()) {
    std::size_t end = reply.find('\n', start);
    if (end == std::string::npos) end = reply.size();
    const std::string text = reply.substr(start, end - start);
    start = end + 1;
    if (text.rfind("line ", 0) == 0) {
      std::printf("%s\n", text.substr(5).c_str());
    } else if (text == "ok") {
      status = kDone;
    } else if (text.rfind("error ", 0) == 0) {
      say(text.substr(6));
    }
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

std::optional<int> runCommandLine() {
  const std::vector<std::string> arguments = utf8Arguments();
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
  // RunBoard returns nothing, so main goes on to start the board itself.
  if (line.kind == CommandLine::Kind::RunBoard) return std::nullopt;
  // A program of the Windows subsystem writes to the console it was started from.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  switch (line.kind) {
    case CommandLine::Kind::Help:
      std::fputs(usageText().c_str(), stdout);
      return kDone;
    case CommandLine::Kind::Bad:
      say(line.problem);
      std::fputs(usageText().c_str(), stderr);
      return kBadArguments;
    default:
      return sendToBoard(requestFor(line));
  }
}

LRESULT answerCommand(HWND board, HWND sender, const COPYDATASTRUCT& data,
                      const BoardCommands& commands) {
  // Anything but a non-empty request of the expected tag, within kMaxLineBytes, from a live window
  // of the same user is refused with FALSE.
  if (data.dwData != kRequest || data.cbData == 0 || data.cbData > kMaxLineBytes ||
      !IsWindow(sender) || !sameUser(sender)) {
    return FALSE;
  }
  std::string line(static_cast<const char*>(data.lpData), data.cbData);
  // The request line is accepted with or without one trailing newline.
  if (line.back() == '\n') line.pop_back();
  std::string reply = answerRequest(parseRequestLine(line), commands);
  COPYDATASTRUCT answer{kReply, static_cast<DWORD>(reply.size()), reply.data()};
  DWORD_PTR taken = FALSE;
  // The sender is still blocked in its own SendMessageTimeoutW, so this reply reaches its
  // replyProc before that request returns; TRUE is returned whether or not the reply was taken.
  SendMessageTimeoutW(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(board),
                      reinterpret_cast<LPARAM>(&answer), SMTO_ABORTIFHUNG, kAnswerWaitMs, &taken);
  return TRUE;
}

}  // namespace ravelko
