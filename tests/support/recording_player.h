// A ClipPlayer double that records each call, in order.
#pragma once

#include <string>
#include <vector>

#include "audio/clip_player.h"
#include "platform/encoding.h"

namespace ravelko {

class RecordingPlayer : public ClipPlayer {
 public:
  // "play:<path as UTF-8>", with " @<gain> dB" after it when the gain is
  // not 0, or "pause".
  std::vector<std::string> calls;
  void play(const Text& path, double gainDb = 0.0) override {
    std::string call = "play:" + utf8FromText(path);
    if (gainDb != 0.0) call += " @" + std::to_string(gainDb) + " dB";
    calls.push_back(call);
  }
  void pause() override { calls.push_back("pause"); }
};

}  // namespace ravelko
