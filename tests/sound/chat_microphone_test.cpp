// The chat microphone's module handling against the test session's real
// sound server: what is loaded, what a start sweeps up, what the end leaves.
#include "sound/chat_microphone.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "sound/chat_modules.h"

namespace ravelko {
namespace {

using namespace std::chrono_literals;

// Runs the command through the shell and returns its whole standard output, trailing newline
// included, or an empty string when popen fails; the exit status is never looked at. Because the
// newline stays, module indexes and the default source read here can be appended to a later
// command, where the newline just ends the line.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Lines of `pactl list short modules` that hold text.
int modulesWith(const std::string& text) {
  // Counts lines, not matches: a line holding the text twice counts once. "ravelko_mi" matches
  // both ravelko_mix and ravelko_mic, so it counts every module the chat loads.
  std::istringstream lines(shell("pactl list short modules"));
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos;
  return count;
}

// A session, its device list and a chat microphone, as the program has them.
class Chat {
 public:
  // session_ is declared before devices_ and chat_, so it is built first and can be handed to
  // both; the session is started only after both have been added to it.
  Chat()
      : devices_(session_, [this](const DeviceList& list) {
          // Device lists that are not yet known are not forwarded, so the chat microphone acts
          // only on a real listing.
          if (list.known) chat_.devicesChanged();
        }),
        chat_(session_, devices_, [this](ChatMicrophone::Status status) {
          // waitFor reads status_ from the test thread, so every write goes under mutex_ and wakes
          // the waiters.
          std::lock_guard lock(mutex_);
          status_ = status;
          changed_.notify_all();
        }) {
    session_.add(&devices_);
    session_.add(&chat_);
    session_.start();
  }
  // Stops the session in the destructor body, before devices_ and chat_ are destroyed.
  ~Chat() { session_.stop(); }

  bool waitFor(ChatMicrophone::Status status) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before any wait, so a status already reached returns at once; false
    // means it was not seen within 10 s.
    return changed_.wait_for(lock, 10s, [&] { return status_ == status; });
  }

  PulseSession session_;
  SoundDevices devices_;
  ChatMicrophone chat_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ChatMicrophone::Status status_ = ChatMicrophone::Status::Off;
};

class ChatMicrophoneTest : public testing::Test {
 protected:
  void SetUp() override {
    // Needs a disposable server; without PULSE_SERVER the test is skipped and TearDown undoes
    // nothing.
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs tools/test-session.sh";
    // A microphone of the test's own: a null sink behind a remap source.
    fakeSink_ = shell("pactl load-module module-null-sink sink_name=fake_mic_sink");
    fakeMic_ = shell("pactl load-module module-remap-source source_name=fake_mic "
                     "master=fake_mic_sink.monitor");
    // Keeps the previous default source, trailing newline and all, so TearDown can set it back.
    oldDefault_ = shell("pactl get-default-source");
    shell("pactl set-default-source fake_mic");
  }
  void TearDown() override {
    if (std::getenv("PULSE_SERVER") == nullptr) return;
    shell("pactl set-default-source " + oldDefault_);
    shell("pactl unload-module " + fakeMic_);
    shell("pactl unload-module " + fakeSink_);
    // Sweeps leftover chat modules at most 100 times, stopping as soon as none is listed.
    for (int i = 0; i < 100 && modulesWith("ravelko_mi") > 0; ++i) {
      shell("for m in $(pactl list short modules | grep ravelko_mi | cut -f1); do "
            "pactl unload-module $m; done");
    }
  }
  std::string fakeSink_, fakeMic_, oldDefault_;
};

TEST_F(ChatMicrophoneTest, LoadsOneSetAndTheEndUnloadsIt) {
  Chat chat;
  chat.chat_.want(true, "");
  ASSERT_TRUE(chat.waitFor(ChatMicrophone::Status::On));
  EXPECT_EQ(modulesWith("sink_name=ravelko_mix"), 1);
  EXPECT_EQ(modulesWith("source_name=ravelko_mic"), 1);
  EXPECT_EQ(modulesWith("source=fake_mic sink=ravelko_mix"), 1);
  // Release waits up to 5 s, so the count right after it must already be zero.
  chat.chat_.release(5s);
  EXPECT_EQ(modulesWith("ravelko_mi"), 0);
}

// Two null sinks stand in for a killed run: one named exactly ravelko_mix and one whose name only
// starts with it.
TEST_F(ChatMicrophoneTest, AStartSweepsUpWhatAKilledRunLeft) {
  shell("pactl load-module module-null-sink sink_name=ravelko_mix");
  shell("pactl load-module module-null-sink sink_name=ravelko_mix_old");
  Chat chat;
  chat.chat_.want(true, "");
  ASSERT_TRUE(chat.waitFor(ChatMicrophone::Status::On));
  // Three lines after the start, with only one mix sink, means both leftovers were unloaded,
  // ravelko_mix_old included, since its line would also match.
  EXPECT_EQ(modulesWith("ravelko_mix"), 3);  // our null sink, remap source and loopback
  EXPECT_EQ(modulesWith("sink_name=ravelko_mix"), 1);
  chat.chat_.want(false, "");
  ASSERT_TRUE(chat.waitFor(ChatMicrophone::Status::Off));
  EXPECT_EQ(modulesWith("ravelko_mi"), 0);
}

TEST_F(ChatMicrophoneTest, OffLoadsNothingAndAMicrophoneChangeSwapsTheLoopbackOnly) {
  {
    Chat chat;
    chat.chat_.want(false, "");
    // Gives a wrongly started microphone 300 ms to load modules before counting.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(modulesWith("ravelko_mi"), 0);
  }
  Chat chat;
  chat.chat_.want(true, "no_such_mic");
  ASSERT_TRUE(chat.waitFor(ChatMicrophone::Status::On));
  // The mix sink's module index, kept to show below that the sink is never reloaded.
  std::string sink = shell("pactl list short modules | grep sink_name=ravelko_mix | cut -f1");
  shell("pactl load-module module-null-sink sink_name=fake_mic_sink2");
  shell("pactl load-module module-remap-source source_name=fake_mic2 master=fake_mic_sink2.monitor");
  chat.chat_.want(true, "fake_mic2");
  bool swapped = false;
  // Polls for up to 200 × 50 ms, that is 10 s, for the new loopback.
  for (int i = 0; i < 200 && !swapped; ++i) {
    swapped = modulesWith("source=fake_mic2 sink=ravelko_mix") == 1;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(swapped);
  EXPECT_EQ(modulesWith("source=fake_mic sink=ravelko_mix"), 0);
  // The same index means only the loopback was swapped and the mix sink was left in place.
  EXPECT_EQ(shell("pactl list short modules | grep sink_name=ravelko_mix | cut -f1"), sink);
  chat.chat_.release(5s);
  // The grep matches both the second null sink and its remap source, whose master names it.
  shell("for m in $(pactl list short modules | grep fake_mic_sink2 | cut -f1); do "
        "pactl unload-module $m; done");
}

}  // namespace
}  // namespace ravelko
