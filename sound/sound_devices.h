// The sinks and sources the host can choose, and the server's defaults, kept
// up to date from the server's change events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sound/pulse_session.h"

namespace ravelko {

struct SoundDevice {
  std::string name;         // what the server and settings.ini call it
  std::string description;  // what the host is shown

  bool operator==(const SoundDevice&) const = default;
};

struct DeviceList {
  bool known = false;  // false until the server has answered, and while it is away
  std::vector<SoundDevice> sinks;    // without the chat microphone's mix sink
  std::vector<SoundDevice> sources;  // without monitors and the chat microphone itself
  std::string defaultSink;
  std::string defaultSource;

  bool operator==(const DeviceList&) const = default;
  bool hasSink(const std::string& name) const;
  bool hasSource(const std::string& name) const;
};

// The microphone to feed into the chat: wanted when it is there, else the
// default source when that is a real microphone, else (when the default is
// the chat microphone itself) the first real one; empty when there is none.
// A monitor or the chat microphone must never be fed back in.
std::string chooseMicrophone(const DeviceList& devices, const std::string& wanted);

class SoundDevices final : public PulseSession::Part {
 public:
  // Told each fresh list, on the event thread with the loop's lock held.
  using Listener = std::function<void(const DeviceList&)>;
  explicit SoundDevices(Listener listener) : listener_(std::move(listener)) {}

  // The last complete list. REQUIRES: the loop's lock.
  const DeviceList& current() const { return current_; }

  void connected(pa_context* context) override;
  void disconnected() override;
  void changed(pa_context* context, pa_subscription_event_type_t type) override;

 private:
  static void onServer(pa_context*, const pa_server_info* info, void* self);
  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self);
  static void onSource(pa_context*, const pa_source_info* info, int eol, void* self);
  void list(pa_context* context);
  void answered();

  Listener listener_;
  pa_context* context_ = nullptr;  // while connected
  DeviceList current_;
  DeviceList gathering_;
  int awaited_ = 0;       // answers still to come for the list being gathered
  bool stale_ = false;    // something changed while a list was being gathered
};

}  // namespace ravelko
