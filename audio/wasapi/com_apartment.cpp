#include "audio/wasapi/com_apartment.h"

#include <objbase.h>

namespace ravelko {
namespace {

// Balances a successful CoInitializeEx when its thread ends.
class Apartment {
 public:
  Apartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    entered_ = SUCCEEDED(result);
    // RPC_E_CHANGED_MODE: the thread's owner chose a single-threaded
    // apartment; COM works there, and it is not ours to leave.
    usable_ = entered_ || result == RPC_E_CHANGED_MODE;
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment() {
    if (entered_) CoUninitialize();
  }
  bool usable() const { return usable_; }

 private:
  bool entered_ = false;
  bool usable_ = false;
};

}  // namespace

bool useComOnThisThread() {
  thread_local const Apartment apartment;
  return apartment.usable();
}

}  // namespace ravelko
