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

// A part of session (added to it by whoever makes both); everything it
// keeps is under session's loop lock.
class SoundDevices final : public PulseSession::Part {
 public:
  // Told each fresh list, on the event thread with the loop's lock held.
  using Listener = std::function<void(const DeviceList&)>;
  SoundDevices(const PulseSession& session, Listener listener)
      : session_(session), listener_(std::move(listener)) {}

  // The last complete list.
  const DeviceList& current() const REQUIRES(session_.loopLock()) { return current_; }
  // The session's loop lock, as a part of the same session names it.
  PulseLoopLock& loopLock() const RETURN_CAPABILITY(session_.loopLock()) {
    return session_.loopLock();
  }

  void connected(pa_context* context) override;
  void disconnected() override;
  void changed(pa_context* context, pa_subscription_event_type_t type) override;

 private:
  static void onServer(pa_context*, const pa_server_info* info, void* self);
  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self);
  static void onSource(pa_context*, const pa_source_info* info, int eol, void* self);
  void list(pa_context* context) REQUIRES(session_.loopLock());
  void answered() REQUIRES(session_.loopLock());

  const PulseSession& session_;
  const Listener listener_;
  pa_context* context_ GUARDED_BY(session_.loopLock()) = nullptr;  // while connected
  DeviceList current_ GUARDED_BY(session_.loopLock());
  DeviceList gathering_ GUARDED_BY(session_.loopLock());
  // Answers still to come for the list being gathered.
  int awaited_ GUARDED_BY(session_.loopLock()) = 0;
  // Something changed while a list was being gathered.
  bool stale_ GUARDED_BY(session_.loopLock()) = false;
};

}  // namespace ravelko
