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

#include "sound/pulse_session.h"
#include "sound/sound_devices.h"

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
  void want(bool on, const std::string& microphone) EXCLUDES(session_.loopLock());

  // The device list changed: the microphone may have to follow it.
  // Called by the devices' listener, on the event thread.
  void devicesChanged() {
    session_.loopLock().assertHeld();
    reconcile();
  }

  // Unloads this run's modules and loads nothing more; waits for the server
  // at most limit.
  void release(std::chrono::milliseconds limit) EXCLUDES(session_.loopLock());

  void connected(pa_context* context) override;
  void disconnected() override;
  void changed(pa_context*, pa_subscription_event_type_t) override {}

 private:
  enum class Unload { Leftovers, Ours, Loopback };

  void reconcile() REQUIRES(session_.loopLock());
  void load(const char* name, const std::string& arguments, uint32_t* into) REQUIRES(session_.loopLock());
  void unload(Unload which) REQUIRES(session_.loopLock());
  void refuse(const char* module, int error) REQUIRES(session_.loopLock());
  void report(Status status) REQUIRES(session_.loopLock());
  bool holdsAny() const REQUIRES(session_.loopLock());
  static void onLoaded(pa_context* context, uint32_t index, void* self);
  static void onModule(pa_context* context, const pa_module_info* info, int eol, void* self);
  static void onUnloaded(pa_context*, int, void* self);
  void finished() REQUIRES(session_.loopLock());
  void forgetUnloaded() REQUIRES(session_.loopLock());

  PulseSession& session_;
  const SoundDevices& devices_;
  Listener listener_;
  // Everything below is under the loop's lock.
  pa_context* context_ GUARDED_BY(session_.loopLock()) = nullptr;  // while connected
  bool wantOn_ GUARDED_BY(session_.loopLock()) = false;
  std::string wantMicrophone_ GUARDED_BY(session_.loopLock());
  bool releasing_ GUARDED_BY(session_.loopLock()) = false;
  bool swept_ GUARDED_BY(session_.loopLock()) = false;    // leftovers removed on this connection
  bool refused_ GUARDED_BY(session_.loopLock()) = false;  // this connection's server refuses modules
  bool told_ GUARDED_BY(session_.loopLock()) = false;     // the refusal has been said
  uint32_t mixSink_ GUARDED_BY(session_.loopLock()) = PA_INVALID_INDEX;
  uint32_t chatSource_ GUARDED_BY(session_.loopLock()) = PA_INVALID_INDEX;
  uint32_t loopback_ GUARDED_BY(session_.loopLock()) = PA_INVALID_INDEX;
  std::string loopbackSource_ GUARDED_BY(session_.loopLock());    // the microphone the loopback reads
  std::string failedMicrophone_ GUARDED_BY(session_.loopLock());  // a microphone whose loopback would not load
  uint32_t* loading_ GUARDED_BY(session_.loopLock()) = nullptr;   // where the index of the load in flight goes
  std::string loadingSource_ GUARDED_BY(session_.loopLock());
  const char* loadingName_ GUARDED_BY(session_.loopLock()) = nullptr;
  Unload unloading_ GUARDED_BY(session_.loopLock()) = Unload::Leftovers;
  std::vector<uint32_t> doomed_ GUARDED_BY(session_.loopLock());  // modules the listing in flight picked to unload
  int busy_ GUARDED_BY(session_.loopLock()) = 0;  // requests in flight
  Status status_ GUARDED_BY(session_.loopLock()) = Status::Off;
};

}  // namespace ravelko
