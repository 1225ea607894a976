// The chat microphone: keeps the modules of chat_modules.h loaded while the
// host wants it, on the sound-server connection's event thread. A start
// first removes whatever an earlier run left (a crash, a kill -9), so there
// is never more than one set; the end of the program unloads this run's set.
// When the server refuses to load modules, that is said once on stderr and
// the board goes on playing to its output.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "audio/pulse_session.h"
#include "audio/sound_devices.h"

namespace ravelko {

class ChatMicrophone final : public PulseSession::Part {
 public:
  enum class Status {
    Off,      // nothing of ours is loaded
    On,       // ravelko_mix and ravelko_mic are there to play into
    Refused,  // the server would not load the modules
  };
  // Told each change of status, on the event thread with the loop's lock held.
  using Listener = std::function<void(Status)>;

  ChatMicrophone(PulseSession& session, const SoundDevices& devices, Listener listener);

  // What the host wants: on or off, and which microphone (empty: the
  // default source). Returns at once; the work follows on the event thread.
  // REQUIRES: not the loop's lock.
  void want(bool on, const std::string& microphone);

  // The device list changed: the microphone may have to follow it.
  // REQUIRES: the loop's lock (the devices' listener holds it).
  void devicesChanged() { reconcile(); }

  // Unloads this run's modules and loads nothing more; waits for the server
  // at most limit. REQUIRES: not the loop's lock.
  void release(std::chrono::milliseconds limit);

  void connected(pa_context* context) override;
  void disconnected() override;
  void changed(pa_context*, pa_subscription_event_type_t) override {}

 private:
  enum class Unload { Leftovers, Ours, Loopback };

  void reconcile();
  void load(const char* name, const std::string& arguments, uint32_t* into);
  void unload(Unload which);
  void refuse(const char* module, int error);
  void report(Status status);
  bool holdsAny() const;
  static void onLoaded(pa_context* context, uint32_t index, void* self);
  static void onModule(pa_context* context, const pa_module_info* info, int eol, void* self);
  static void onUnloaded(pa_context*, int, void* self);
  void finished();
  void forgetUnloaded();

  PulseSession& session_;
  const SoundDevices& devices_;
  Listener listener_;
  // Everything below is under the loop's lock.
  pa_context* context_ = nullptr;  // while connected
  bool wantOn_ = false;
  std::string wantMicrophone_;
  bool releasing_ = false;
  bool swept_ = false;    // leftovers removed on this connection
  bool refused_ = false;  // this connection's server refuses modules
  bool told_ = false;     // the refusal has been said
  uint32_t mixSink_ = PA_INVALID_INDEX;
  uint32_t chatSource_ = PA_INVALID_INDEX;
  uint32_t loopback_ = PA_INVALID_INDEX;
  std::string loopbackSource_;    // the microphone the loopback reads
  std::string failedMicrophone_;  // a microphone whose loopback would not load
  uint32_t* loading_ = nullptr;   // where the index of the load in flight goes
  std::string loadingSource_;
  const char* loadingName_ = nullptr;
  Unload unloading_ = Unload::Leftovers;
  std::vector<uint32_t> doomed_;  // modules the listing in flight picked to unload
  int busy_ = 0;  // requests in flight
  Status status_ = Status::Off;
};

}  // namespace ravelko
