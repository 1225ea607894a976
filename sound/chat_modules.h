// The three sound-server modules that make the chat microphone, and how a
// run recognises them, its own or ones an earlier run left behind:
//   module-null-sink     ravelko_mix, where the clips and the host's mic meet
//   module-remap-source  ravelko_mic ("Ravelko_Mic") on ravelko_mix.monitor:
//                        a real source, which chat apps list as a microphone
//                        where they leave monitors out
//   module-loopback      the host's microphone into ravelko_mix, and nowhere
//                        else, so the host never hears their own voice
#pragma once

#include <string>
#include <string_view>

namespace ravelko {

inline constexpr std::string_view kMixSink = "ravelko_mix";
inline constexpr std::string_view kChatSource = "ravelko_mic";

struct ModuleLoad {
  const char* name;
  std::string arguments;
};

ModuleLoad mixSinkModule();
ModuleLoad chatSourceModule();
// REQUIRES: isPlainDeviceName(microphone).
ModuleLoad microphoneLoopbackModule(const std::string& microphone);

// True for a module whose arguments name the mix sink or the chat source:
// every module above does, and no module of anyone else should.
bool isChatModule(std::string_view arguments);

// True for a name that can stand in module arguments as it is: letters,
// digits and . _ - : @ + only (what sound servers give their devices), so no
// name can smuggle further arguments in.
bool isPlainDeviceName(std::string_view name);

}  // namespace ravelko
