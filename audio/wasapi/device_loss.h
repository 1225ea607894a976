// The word that a clip's device went away: set by the endpoint watch on the
// system's notification thread, waited on by the clip's worker. Shared by
// both, so that a late notice finds it alive.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace ravelko {

class DeviceLoss {
 public:
  // deviceId: the endpoint the clip plays on.
  explicit DeviceLoss(std::wstring deviceId)
      : deviceId_(std::move(deviceId)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  DeviceLoss(const DeviceLoss&) = delete;
  DeviceLoss& operator=(const DeviceLoss&) = delete;
  ~DeviceLoss() {
    if (event_ != nullptr) CloseHandle(event_);
  }

  const std::wstring& deviceId() const { return deviceId_; }
  // Set (manual reset) once the device is gone; null when the system had
  // no event to give, and then never set.
  HANDLE event() const { return event_; }
  void lose() {
    if (event_ != nullptr) SetEvent(event_);
  }

 private:
  const std::wstring deviceId_;
  const HANDLE event_;
};

}  // namespace ravelko
