// The board's side of the control socket against real sockets: commands
// reach the board's calls, another user and hostile peers are turned away
// without holding or growing the board, and one board per session listens.
#include "remote/control_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "remote/control_client.h"
#include "remote/owned_fd.h"
#include "remote/peer_identity.h"

namespace ravelko {
namespace {

using namespace std::chrono_literals;

// Spins the event loop (the server's thread) until done() or the limit.
template <class Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = 5000ms) {
  // The loop handles events in slices of 10 ms and checks done() after each slice. It returns
  // false once the limit has passed, so a stuck server fails the wait instead of hanging the test.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The connection is made directly, with no client code involved, so a test can send any bytes it
// likes. A failed connect is recorded as a test failure, but the descriptor is still returned.
OwnedFd rawPeer(const std::string& path) {
  OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_un address = socketAddress(path);
  EXPECT_EQ(connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// All the peer is sent until the board closes the connection; the event
// loop runs meanwhile.
std::string readUntilClosed(int fd) {
  std::string got;
  std::atomic<bool> closed = false;
  // recv runs on its own thread because the server lives on this thread's event loop. Blocking
  // here would keep the board from ever answering or closing. A return of 0 (the board closed) or
  // an error ends the reading.
  std::thread reader([&] {
    char bytes[4096];
    for (;;) {
      const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
      if (n <= 0) break;
      got.append(bytes, static_cast<std::size_t>(n));
    }
    closed = true;
  });
  const bool ended = spinUntil([&] { return closed.load(); }, 8000ms);
  // Shutting the socket down wakes the blocked recv, so the join below can return.
  if (!ended) shutdown(fd, SHUT_RDWR);  // let the reader go, and fail
  reader.join();
  EXPECT_TRUE(ended) << "the board kept the connection open";
  return got;
}

class ControlServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ravelko-remote-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // A fresh mkdtemp folder serves as the runtime folder, so each test gets a socket path of its
    // own.
    runtime_ = pattern;
    std::string why;
    paths_ = *controlPaths(runtime_.c_str(), &why);
    ASSERT_TRUE(prepareControlFolder(paths_, &why)) << why;
  }
  void TearDown() override {
    // The server is destroyed first, so its socket is closed before its folder is removed.
    server_.reset();
    std::filesystem::remove_all(runtime_);
  }

  // The claim must come back Listening. owner is the uid whose peers are served, and by default it
  // is this process's own effective uid.
  void serve(uid_t owner = geteuid()) {
    ControlClaim claim = ControlListener::claim(paths_);
    ASSERT_EQ(claim.outcome, ControlClaim::Outcome::Listening) << claim.why;
    server_ = std::make_unique<ControlServer>(std::move(*claim.listener), board(), owner);
  }

  BoardCommands board() {
    BoardCommands b;
    // The board is a 7×7 grid. Cell 2,2 is captioned "救护车", and every other cell is "cell"
    // followed by r*10+c, so 3,4 gives "cell34". Only cell 1,1 has a hotkey.
    b.cells = [] {
      std::vector<BoardCell> cells;
      for (int r = 1; r <= 7; ++r) {
        for (int c = 1; c <= 7; ++c) {
          cells.push_back({r, c, r == 2 && c == 2 ? "救护车" : "cell" + std::to_string(r * 10 + c),
                           r == 1 && c == 1 ? "Ctrl+Alt+F5" : ""});
        }
      }
      return cells;
    };
    // Clicks, pause and raise are only recorded in calls_, in the order they arrive.
    b.click = [this](int r, int c) {
      calls_.push_back("click " + std::to_string(r) + "," + std::to_string(c));
    };
    b.pause = [this] { calls_.push_back("pause"); };
    b.raise = [this] { calls_.push_back("raise"); };
    return b;
  }

  // One command from another thread, as a separate process would send it.
  ControlReply ask(const ControlRequest& request, std::chrono::milliseconds timeout = 2000ms) {
    ControlReply reply;
    std::atomic<bool> done = false;
    // The client blocks, so it runs on a thread while this thread spins events for the server. The
    // 10 s spin limit is longer than the default 2 s client timeout.
    std::thread client([&] {
      reply = sendControlRequest(paths_, request, timeout);
      done = true;
    });
    spinUntil([&] { return done.load(); }, 10000ms);
    client.join();
    return reply;
  }

  std::string runtime_;
  ControlPaths paths_;
  std::unique_ptr<ControlServer> server_;
  std::vector<std::string> calls_;
};

ControlRequest request(ControlRequest::Kind kind, int row = 0, int column = 0,
                       std::string caption = {}) {
  return ControlRequest{kind, row, column, std::move(caption)};
}

TEST_F(ControlServerTest, EachCommandMakesItsCallOnTheBoard) {
  serve();
  using K = ControlRequest::Kind;
  struct Case {
    ControlRequest sent;
    ControlReply::Status status;
    const char* call;  // "" for none
  } cases[] = {
      {request(K::PlayCell, 3, 4), ControlReply::Status::Ok, "click 3,4"},
      {request(K::PlayCell, 7, 5), ControlReply::Status::Ok, "click 7,5"},
      {request(K::PlayCaption, 0, 0, "救护车"), ControlReply::Status::Ok, "click 2,2"},
      {request(K::PlayCaption, 0, 0, "cell77"), ControlReply::Status::Ok, "click 7,7"},
      {request(K::PlayCaption, 0, 0, "救护"), ControlReply::Status::Error, ""},
      {request(K::Pause), ControlReply::Status::Ok, "pause"},
      {request(K::Raise), ControlReply::Status::Ok, "raise"},
  };
  for (const Case& c : cases) {
    calls_.clear();
    const ControlReply reply = ask(c.sent);
    EXPECT_EQ(reply.status, c.status) << requestLine(c.sent) << reply.message;
    EXPECT_EQ(calls_, std::string(c.call).empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.call})
        << requestLine(c.sent);
  }
  // The error for an unknown caption repeats that caption.
  EXPECT_NE(ask(request(K::PlayCaption, 0, 0, "nothing")).message.find("nothing"),
            std::string::npos);
}

TEST_F(ControlServerTest, TheListingHoldsEveryCellWithCaptionAndHotkey) {
  serve();
  const ControlReply reply = ask(request(ControlRequest::Kind::List));
  ASSERT_EQ(reply.status, ControlReply::Status::Ok);
  // The listing comes in row-major order, with index (r-1)*7+(c-1), so cell 2,2 is index 8 and
  // cell 7,7 is index 48. A cell without a hotkey ends in a tab followed by an empty field.
  ASSERT_EQ(reply.lines.size(), 49u);
  EXPECT_EQ(reply.lines[0], "1,1\tcell11\tCtrl+Alt+F5");
  EXPECT_EQ(reply.lines[8], "2,2\t救护车\t");
  EXPECT_EQ(reply.lines[48], "7,7\tcell77\t");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlServerTest, AnotherUsersCommandIsRefusedAndDoesNothing) {
  // The owner is set to euid+1, so this test's own connections come from a user the board does not
  // serve.
  serve(geteuid() + 1);  // the board serves someone else: we are the other user
  for (auto kind : {ControlRequest::Kind::PlayCell, ControlRequest::Kind::Pause,
                    ControlRequest::Kind::Raise, ControlRequest::Kind::List}) {
    const ControlReply reply = ask(request(kind, 3, 4));
    EXPECT_EQ(reply.status, ControlReply::Status::Error);
    EXPECT_NE(reply.message.find("refused"), std::string::npos) << reply.message;
    EXPECT_TRUE(reply.lines.empty());
  }
  EXPECT_TRUE(calls_.empty());
  // Each refused connection is dropped, and none of them stays open.
  EXPECT_EQ(server_->connectionCount(), 0);
}

TEST(PeerIdentity, TheKernelNamesThePeersUser) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  OwnedFd a(ends[0]), b(ends[1]);
  // peerIsUser goes by the credentials the kernel reports for the other end of the socketpair. The
  // descriptor -1 gives false.
  EXPECT_TRUE(peerIsUser(a.get(), geteuid()));
  EXPECT_FALSE(peerIsUser(a.get(), geteuid() + 1));
  EXPECT_FALSE(peerIsUser(-1, geteuid()));
}

TEST_F(ControlServerTest, ALineThatNeverEndsEndsTheConnection) {
  serve();
  OwnedFd peer = rawPeer(paths_.socket);
  // 64 KiB are sent with no newline. send runs on a thread because it can block once the socket
  // buffers fill, while this thread has to keep the board reading.
  const std::string flood(64 * 1024, 'x');
  std::thread writer([&] { send(peer.get(), flood.data(), flood.size(), MSG_NOSIGNAL); });
  const std::string got = readUntilClosed(peer.get());
  writer.join();
  // The board writes its error before it closes the connection.
  EXPECT_NE(got.find("error line too long"), std::string::npos) << got;
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(server_->connectionCount(), 0);
}

TEST_F(ControlServerTest, APeerThatSaysNothingIsLetGo) {
  serve();
  OwnedFd peer = rawPeer(paths_.socket);
  // A peer that sends nothing is closed with nothing written to it. readUntilClosed waits up to 8
  // s for that.
  EXPECT_EQ(readUntilClosed(peer.get()), "");
  EXPECT_EQ(server_->connectionCount(), 0);
}

TEST_F(ControlServerTest, OnlySoManyRequestsAreServedPerConnection) {
  serve();
  OwnedFd peer = rawPeer(paths_.socket);
  std::string many;
  // Forty pause lines go out in one send. Only kMaxRequestsPerConnection of them reach the board,
  // each answered with one ok line, and nothing more is written before the close.
  for (int i = 0; i < 40; ++i) many += "pause\n";
  ASSERT_EQ(send(peer.get(), many.data(), many.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(many.size()));
  const std::string got = readUntilClosed(peer.get());
  EXPECT_EQ(calls_.size(), static_cast<std::size_t>(kMaxRequestsPerConnection));
  EXPECT_EQ(got.size(), kMaxRequestsPerConnection * okLine().size()) << got;
}

TEST_F(ControlServerTest, ManyConnectionsAtOnceAreBoundedAndTheBoardStillAnswers) {
  serve();
  std::vector<OwnedFd> peers;
  std::string refusals;
  int most = 0;
  // Three times kMaxConnections peers connect, each one only after the server has counted the one
  // before, so the peak count shows the bound.
  for (int i = 0; i < 3 * ControlServer::kMaxConnections; ++i) {
    peers.push_back(rawPeer(paths_.socket));
    // Taken (or turned away) before the next, as they come from many programs.
    spinUntil([&] {
      // Until the bound is reached, this waits for the count to grow to i+1. After that it waits
      // only for the count to sit at kMaxConnections.
      return server_->connectionCount() >= std::min(i + 1, ControlServer::kMaxConnections);
    });
    QCoreApplication::processEvents();
    most = std::max(most, server_->connectionCount());
  }
  EXPECT_EQ(most, ControlServer::kMaxConnections);
  // The peers from index kMaxConnections onward are the ones past the bound.
  for (std::size_t i = ControlServer::kMaxConnections; i < peers.size(); ++i) {
    refusals += readUntilClosed(peers[i].get());
  }
  // Each one past the bound is told why (one kept early on may have been let
  // go by the time a later one came, on a machine that stalls).
  const std::string busy = errorLine("busy: too many connections");
  std::size_t told = 0;
  for (std::size_t at = refusals.find(busy); at != std::string::npos;
       at = refusals.find(busy, at + 1))
    ++told;
  EXPECT_GE(told, static_cast<std::size_t>(ControlServer::kMaxConnections)) << refusals;
  // The refusals hold nothing but busy lines, so their total size equals the number told times the
  // length of one line.
  EXPECT_EQ(refusals.size(), told * busy.size()) << refusals;
  // The silent ones are let go in time, and a real command is then served.
  EXPECT_TRUE(spinUntil([&] { return server_->connectionCount() == 0; }, 5000ms));
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::Ok);
  EXPECT_EQ(calls_, std::vector<std::string>{"pause"});
}

TEST_F(ControlServerTest, AHandlerThatOutlivesItsConnectionLeavesTheBoardWhole) {
  serve();
  // The first server is destroyed so that the socket can be claimed again for a board with a slow
  // click.
  server_.reset();
  ControlClaim claim = ControlListener::claim(paths_);
  ASSERT_EQ(claim.outcome, ControlClaim::Outcome::Listening);
  BoardCommands slow = board();
  // A click whose handler runs a nested event loop (as a dialog would) past
  // the connection's lifetime.
  slow.click = [this](int, int) {
    calls_.push_back("slow click");
    QEventLoop nested;
    // The nested loop runs 500 ms past kConnectionLifetime, so the connection expires while the
    // click handler is still on the stack.
    QTimer::singleShot(ControlServer::kConnectionLifetime + 500ms, &nested, &QEventLoop::quit);
    nested.exec();
  };
  server_ = std::make_unique<ControlServer>(std::move(*claim.listener), slow);
  OwnedFd peer = rawPeer(paths_.socket);
  const std::string bytes = "play 3,4\npause\n";
  ASSERT_EQ(send(peer.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
  // The play request gets no answer, and the pause queued behind it is never run.
  EXPECT_EQ(readUntilClosed(peer.get()), "");  // let go unanswered, and nothing after
  EXPECT_EQ(calls_, std::vector<std::string>{"slow click"});
  // A later connection is still served normally.
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::Ok);
}

TEST_F(ControlServerTest, UnknownRequestsAreAnsweredAnError) {
  serve();
  OwnedFd peer = rawPeer(paths_.socket);
  // "play 9,9" lies outside the grid, so it counts as unknown just like "hello", and each line
  // gets its own error. SHUT_WR tells the board that no more requests are coming, so it closes
  // after answering.
  const std::string bytes = "play 9,9\nhello\n";
  ASSERT_EQ(send(peer.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
  shutdown(peer.get(), SHUT_WR);
  EXPECT_EQ(readUntilClosed(peer.get()), "error unknown command\nerror unknown command\n");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlServerTest, OneBoardPerSessionListens) {
  serve();
  // A second claim while a board is listening comes back Taken, and the first board keeps
  // answering.
  EXPECT_EQ(ControlListener::claim(paths_).outcome, ControlClaim::Outcome::Taken);
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::Ok);
}

TEST_F(ControlServerTest, ACrashedBoardsSocketIsTakenOver) {
  {
    // A socket bound and left behind, as a board killed outright leaves it.
    OwnedFd stale(socket(AF_UNIX, SOCK_STREAM, 0));
    const sockaddr_un address = socketAddress(paths_.socket);
    // The descriptor closes at the end of the block, leaving the socket file in place with nothing
    // listening on it. A client then gets NoBoard, and serve replaces the file with a socket of
    // mode 0600.
    ASSERT_EQ(bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::NoBoard);
  serve();
  struct stat info {};
  ASSERT_EQ(stat(paths_.socket.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::Ok);
}

TEST_F(ControlServerTest, AnEndedBoardLeavesNoSocketAndCommandsSaySo) {
  serve();
  server_.reset();
  // Destroying the server removes the socket file, so commands report NoBoard until the next board
  // claims the session.
  EXPECT_NE(access(paths_.socket.c_str(), F_OK), 0);
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::NoBoard);
  serve();  // the next board takes the session
  EXPECT_EQ(ask(request(ControlRequest::Kind::Pause)).status, ControlReply::Status::Ok);
}

TEST_F(ControlServerTest, ABoardThatNeverAnswersDoesNotHoldTheCommand) {
  // Listening, but nobody ever accepts or answers (a board whose window is hung).
  ControlClaim claim = ControlListener::claim(paths_);
  ASSERT_EQ(claim.outcome, ControlClaim::Outcome::Listening);
  const auto start = std::chrono::steady_clock::now();
  const ControlReply reply =
      sendControlRequest(paths_, request(ControlRequest::Kind::Pause), 300ms);
  EXPECT_EQ(reply.status, ControlReply::Status::NoAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // a hang guard, not a speed goal
}

TEST(ControlPaths, OnlyAnAbsoluteRuntimeFolderThatFitsIsUsed) {
  std::string why;
  // The runtime folder must be given, non-empty and absolute, and short enough that the socket
  // path still fits in sockaddr_un, so "/" followed by 200 'd's is refused. A missing folder's
  // reason names XDG_RUNTIME_DIR.
  EXPECT_FALSE(controlPaths(nullptr, &why));
  EXPECT_NE(why.find("XDG_RUNTIME_DIR"), std::string::npos);
  EXPECT_FALSE(controlPaths("", &why));
  EXPECT_FALSE(controlPaths("run/user/1000", &why));
  EXPECT_FALSE(controlPaths(("/" + std::string(200, 'd')).c_str(), &why));
  const auto paths = controlPaths("/run/user/1000", &why);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->folder, "/run/user/1000/ravelko");
  EXPECT_EQ(paths->socket, "/run/user/1000/ravelko/control");
}

TEST(ControlPaths, AFolderOthersCanReachOrALinkIsRefused) {
  char pattern[] = "/tmp/ravelko-remote-test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string runtime = pattern;
  std::string why;
  const ControlPaths paths = *controlPaths(runtime.c_str(), &why);

  // The folder is created with mode 0700. A folder with a wider mode is refused with a reason that
  // names 0700, and so is a symlink, even one that leads to an owner-only folder.
  ASSERT_TRUE(prepareControlFolder(paths, &why)) << why;  // made, owner-only
  struct stat info {};
  ASSERT_EQ(stat(paths.folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(chmod(paths.folder.c_str(), 0755), 0);
  EXPECT_FALSE(prepareControlFolder(paths, &why));
  EXPECT_NE(why.find("0700"), std::string::npos) << why;

  std::filesystem::remove_all(paths.folder);
  ASSERT_EQ(mkdir((runtime + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink((runtime + "/elsewhere").c_str(), paths.folder.c_str()), 0);
  EXPECT_FALSE(prepareControlFolder(paths, &why));

  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  // The QCoreApplication exists before any test runs, so the server's sockets and timers have an
  // event loop for processEvents to drive.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
