// The render endpoints as the clips need them: the device a clip opens on
// (the default one, kept until the default changes, or the one its route
// names) and a word to every clip whose device goes away, so that its waits
// end in silence at once rather than at the stall limit.
//
// Threads: device, forgetDefault and watchLoss come from the players'
// workers and hold mutex_ while they ask the enumerator (a local call). The
// system's notifications come on a thread of its own and take only the
// notice board's lock (endpoint_watch.cpp), never mutex_, and never call
// back into the sound system.
#pragma once

#include <objbase.h>
#include <mmdeviceapi.h>

#include <memory>
#include <string>

#include "audio/wasapi/device_loss.h"
#include "audio/wasapi/com_ptr.h"
#include "platform/mutex.h"

namespace ravelko {

class EndpointNotices;

// The device's endpoint id; empty when it cannot say.
std::wstring endpointIdOf(IMMDevice* device);

class EndpointWatch {
 public:
  // Touches no COM: the enumerator is made by the first worker that asks,
  // in its own apartment, so the thread that makes the factory (the GUI
  // thread) keeps whatever apartment it chooses.
  EndpointWatch();
  EndpointWatch(const EndpointWatch&) = delete;
  EndpointWatch& operator=(const EndpointWatch&) = delete;
  ~EndpointWatch();

  // The active render device with this endpoint id (UTF-8); empty: the
  // default render device. Null when there is none. The caller has entered
  // COM.
  ComPtr<IMMDevice> device(const std::string& endpointId) EXCLUDES(mutex_);
  // Drops the kept default device (one that failed to activate).
  void forgetDefault() EXCLUDES(mutex_);
  // From now until loss is gone: when its endpoint is removed or leaves
  // the active state, loss is told.
  void watchLoss(const std::shared_ptr<DeviceLoss>& loss);

 private:
  bool startLocked() REQUIRES(mutex_);

  const std::shared_ptr<EndpointNotices> notices_;
  Mutex mutex_;
  // Keeps the multithreaded apartment, where the enumerator and the
  // clips' streams live, alive after the worker that made them has ended,
  // until the watch goes (on whatever thread drops the factory).
  CO_MTA_USAGE_COOKIE apartment_ GUARDED_BY(mutex_) = nullptr;
  ComPtr<IMMDeviceEnumerator> enumerator_ GUARDED_BY(mutex_);
  ComPtr<IMMNotificationClient> listener_ GUARDED_BY(mutex_);  // registered with enumerator_
  ComPtr<IMMDevice> default_ GUARDED_BY(mutex_);
  unsigned defaultTurn_ GUARDED_BY(mutex_) = 0;  // the notices' turn default_ was taken at
};

}  // namespace ravelko
