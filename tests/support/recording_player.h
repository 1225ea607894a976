// A ClipPlayer double that records each call, in order.
#pragma once

#include <string>
#include <vector>

#include "audio/clip_player.h"

namespace ravelko {

class RecordingPlayer : public ClipPlayer {
 public:
  // "play:<path>", with " @<gain> dB" after it when the gain is
  // not 0, or "pause".
  std::vector<std::string> calls;
  void play(const std::string& path, double gainDb = 0.0) override {
    std::string call = "play:" + path;
    if (gainDb != 0.0) call += " @" + std::to_string(gainDb) + " dB";
    calls.push_back(call);
  }
  void pause() override { calls.push_back("pause"); }
};

}  // namespace ravelko
