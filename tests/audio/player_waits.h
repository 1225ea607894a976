// What the player tests share: their fixture cases, the wait for a clip's
// end and what they read back from a capture log.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "tests/audio/capture_output.h"

namespace ravelko::testing {

// Waits for the current clip's end. The limit catches hangs; it is no speed
// goal.
inline bool waitUntilStopped(const AudioPlayer& player) {
  return player.current() != nullptr &&
         WaitUntilStopped(*player.current(), std::chrono::seconds(10));
}

// The kinds of the log's calls, runs of one kind counted once.
inline std::vector<CaptureEvent::Kind> kindsOf(const CaptureLog& log) {
  std::vector<CaptureEvent::Kind> kinds;
  for (const auto& event : log.events()) {
    if (kinds.empty() || kinds.back() != event.kind) kinds.push_back(event.kind);
  }
  return kinds;
}

// A clip played whole: the device opened once in the clip's own format, handed
// exactly `samples`, then drained and closed.
inline void expectPlayedWhole(const CaptureLog& log, int rate, int channels,
                              const std::vector<std::int16_t>& samples) {
  const auto events = log.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, CaptureEvent::Kind::kOpen);
  EXPECT_EQ(events.front().rate, rate);
  EXPECT_EQ(events.front().channels, channels);
  EXPECT_EQ(log.written(), samples);
  using Kind = CaptureEvent::Kind;
  EXPECT_EQ(kindsOf(log), (std::vector<Kind>{Kind::kOpen, Kind::kWrite, Kind::kDrain, Kind::kClose}));
}

// A fixture and the format the player should open the device in.
struct ClipCase {
  const char* file;
  int rate;
  int channels;
};

inline void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.file << " (" << c.rate << " Hz, " << c.channels << " ch)";
}

inline const char* fileOf(const char* file) { return file; }
template <typename Case>
const char* fileOf(const Case& c) {
  return c.file;
}

// A parameterised test's name made of its fixture's file name (the
// parameter itself, or its `file`).
template <typename Info>
std::string fixtureTestName(const Info& info) {
  std::string name = fileOf(info.param);
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace ravelko::testing
