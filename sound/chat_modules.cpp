#include "sound/chat_modules.h"

namespace ravelko {
namespace {
// The loopback's delay: the microphone path may add at most a few tens of
// milliseconds before the room hears the host. PipeWire takes this as a
// fixed delay; PulseAudio as the target it adjusts to.
constexpr int kLoopbackLatencyMs = 10;
}  // namespace

ModuleLoad mixSinkModule() {
  return {"module-null-sink", "sink_name=" + std::string(kMixSink) +
                                  " sink_properties=device.description=Ravelko_Mix"};
}

ModuleLoad chatSourceModule() {
  return {"module-remap-source", "source_name=" + std::string(kChatSource) + " master=" +
                                     std::string(kMixSink) +
                                     ".monitor source_properties=device.description=Ravelko_Mic"};
}

ModuleLoad microphoneLoopbackModule(const std::string& microphone) {
  return {"module-loopback", "source=" + microphone + " sink=" + std::string(kMixSink) +
                                 " source_dont_move=true sink_dont_move=true latency_msec=" +
                                 std::to_string(kLoopbackLatencyMs)};
}

bool isChatModule(std::string_view arguments) {
  return arguments.find(kMixSink) != std::string_view::npos ||
         arguments.find(kChatSource) != std::string_view::npos;
}

bool isPlainDeviceName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-' || c == ':' || c == '@' || c == '+';
    if (!plain) return false;
  }
  return true;
}

}  // namespace ravelko
