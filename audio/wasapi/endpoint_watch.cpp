/*
 * Holds one device enumerator, made on the first request under mutex_, and a listener registered
 * on it that writes to an EndpointNotices board it shares with the watch. On the system's
 * notification thread, the listener bumps defaultTurn when the console render default changes, and
 * tells each watched DeviceLoss whose endpoint is removed or leaves the active state. device()
 * reuses the kept default until the turn it was taken at is stale, while a named endpoint is
 * looked up afresh on every call.
 */
#include "audio/wasapi/endpoint_watch.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "audio/wasapi/com_apartment.h"
#include "platform/wide_text.h"

namespace ravelko {

// What the system's notification thread tells the clips: shared with the
// listener, so that a notice arriving while the watch is being destroyed
// finds it alive.
class EndpointNotices {
 public:
  // Bumped each time the default render device changes.
  std::atomic<unsigned> defaultTurn{1};

  void watch(const std::shared_ptr<DeviceLoss>& loss) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    // Pruning ended clips' entries on each watch keeps the list from growing with every clip
    // played.
    std::erase_if(losses_, [](const auto& weak) { return weak.expired(); });
    losses_.push_back(loss);
  }

  void lose(const wchar_t* deviceId) EXCLUDES(mutex_) {
    if (deviceId == nullptr) return;
    MutexLock lock(mutex_);
    for (const auto& weak : losses_) {
      // Every live loss on that endpoint is told, since several clips can play on one device.
      if (const auto loss = weak.lock(); loss && loss->deviceId() == deviceId) loss->lose();
    }
  }

 private:
  Mutex mutex_;
  std::vector<std::weak_ptr<DeviceLoss>> losses_ GUARDED_BY(mutex_);
};

namespace {

// The system calls these on its own thread; each returns at once.
class Listener final : public IMMNotificationClient {
 public:
  explicit Listener(std::shared_ptr<EndpointNotices> notices) : notices_(std::move(notices)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
      *object = static_cast<IMMNotificationClient*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR deviceId, DWORD state) override {
    // Any state but active, such as disabled, not present or unplugged, counts as the device going
    // away.
    if (state != DEVICE_STATE_ACTIVE) notices_->lose(deviceId);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR deviceId) override {
    notices_->lose(deviceId);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
    // The clips open on the console default (EndpointWatch::device).
    if (flow == eRender && role == eConsole) ++notices_->defaultTurn;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
    return S_OK;
  }

 private:
  ~Listener() = default;

  const std::shared_ptr<EndpointNotices> notices_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

std::wstring endpointIdOf(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (device == nullptr || FAILED(device->GetId(&id)) || id == nullptr) return {};
  std::wstring copy(id);
  CoTaskMemFree(id);
  return copy;
}

EndpointWatch::EndpointWatch() : notices_(std::make_shared<EndpointNotices>()) {}

EndpointWatch::~EndpointWatch() {
  MutexLock lock(mutex_);
  if (enumerator_ && listener_) enumerator_->UnregisterEndpointNotificationCallback(listener_.get());
  listener_.reset();
  default_.reset();
  enumerator_.reset();
  // Balances the increment made in startLocked, once every COM object the watch holds has been
  // released.
  if (apartment_ != nullptr) CoDecrementMTAUsage(apartment_);
}

bool EndpointWatch::startLocked() {
  if (enumerator_) return true;
  // The increment is taken only once, so a retry after a failed CoCreateInstance finds the cookie
  // set. A failed increment is set back to null, so the destructor skips the decrement and a later
  // call tries again.
  if (apartment_ == nullptr && FAILED(CoIncrementMTAUsage(&apartment_))) apartment_ = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), enumerator_.putVoid()))) {
    return false;
  }
  // Without notices the default is asked afresh for every clip instead.
  auto* listener = new Listener(notices_);
  // On success, listener_ adopts the listener's initial reference. On failure, Release drops that
  // reference to zero and the listener deletes itself.
  if (SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(listener))) {
    *listener_.put() = listener;
  } else {
    listener->Release();
  }
  return true;
}

ComPtr<IMMDevice> EndpointWatch::device(const std::string& endpointId) {
  ComPtr<IMMDevice> device;
  if (!useComOnThisThread()) return device;
  MutexLock lock(mutex_);
  if (!startLocked()) return device;
  if (!endpointId.empty()) {
    const std::wstring id = wideFromUtf8(endpointId);
    DWORD state = 0;
    if (FAILED(enumerator_->GetDevice(id.c_str(), device.put())) ||
        FAILED(device->GetState(&state)) || state != DEVICE_STATE_ACTIVE) {
      device.reset();
    }
    return device;
  }
  // The turn is read before the lookup, so a change that lands during the lookup leaves
  // defaultTurn_ stale and the next call looks again.
  const unsigned turn = notices_->defaultTurn;
  // Without a listener the turn never moves, so the default is then fetched afresh on every call.
  if (!default_ || defaultTurn_ != turn || !listener_) {
    default_.reset();
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, default_.put()))) {
      default_.reset();
    }
    defaultTurn_ = turn;
  }
  // The caller gets a second reference, so its stream keeps the device even after default_ is
  // dropped or replaced.
  return ComPtr<IMMDevice>::share(default_.get());
}

void EndpointWatch::forgetDefault() {
  MutexLock lock(mutex_);
  default_.reset();
}

void EndpointWatch::watchLoss(const std::shared_ptr<DeviceLoss>& loss) { notices_->watch(loss); }

}  // namespace ravelko
