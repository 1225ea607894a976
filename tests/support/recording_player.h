// A ClipPlayer double that records each call, in order.
#pragma once

#include <string>
#include <vector>

#include "audio/clip_player.h"
#include "platform/encoding.h"

namespace ravelko {

class RecordingPlayer : public ClipPlayer {
 public:
  // "play:<path as UTF-8>" or "pause".
  std::vector<std::string> calls;
  void play(const Text& path) override { calls.push_back("play:" + utf8FromText(path)); }
  void pause() override { calls.push_back("pause"); }
};

}  // namespace ravelko
