/*
 * Lists the active render endpoints on a short-lived thread that enters COM, reading each device's
 * id and friendly name, then moves the console default to the front. That thread's apartment ends
 * with the thread, so the caller's COM state is untouched.
 */
#include "audio/wasapi/render_devices.h"

// functiondiscoverykeys_devpkey.h defines the property keys it names only
// with INITGUID.
#include <initguid.h>
#include <mmdeviceapi.h>
#include <functiondiscoverykeys_devpkey.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "audio/wasapi/com_apartment.h"
#include "audio/wasapi/com_ptr.h"
#include "audio/wasapi/endpoint_watch.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

std::string idOf(IMMDevice* device) { return utf8FromWide(endpointIdOf(device)); }

std::string nameOf(IMMDevice* device) {
  ComPtr<IPropertyStore> properties;
  // A device whose property store cannot be opened gets an empty name, which listDevices replaces
  // with the id.
  if (FAILED(device->OpenPropertyStore(STGM_READ, properties.put()))) return {};
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string name;
  if (SUCCEEDED(properties->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR &&
      value.pwszVal != nullptr) {
    name = utf8FromWide(value.pwszVal);
  }
  // Clears whatever GetValue left in the variant, including a value of some other type.
  PropVariantClear(&value);
  return name;
}

std::vector<RenderDevice> listDevices() {
  std::vector<RenderDevice> devices;
  if (!useComOnThisThread()) return devices;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDeviceCollection> collection;
  UINT count = 0;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), enumerator.putVoid())) ||
      FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.put())) ||
      FAILED(collection->GetCount(&count))) {
    return devices;
  }
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> device;
    if (FAILED(collection->Item(i, device.put()))) continue;
    RenderDevice entry{idOf(device.get()), nameOf(device.get())};
    // Devices whose id cannot be read are skipped, and one without a name is shown by its id.
    if (entry.id.empty()) continue;
    if (entry.name.empty()) entry.name = entry.id;
    devices.push_back(std::move(entry));
  }
  ComPtr<IMMDevice> standard;
  if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, standard.put()))) {
    const std::string id = idOf(standard.get());
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const RenderDevice& device) { return device.id == id; });
    // The rotate moves only the default and keeps the rest in enumeration order: A, B, C with
    // default C becomes C, A, B. A default that is not in the list leaves the order as it is.
    if (it != devices.end()) std::rotate(devices.begin(), it, it + 1);
  }
  return devices;
}

}  // namespace

std::vector<RenderDevice> renderDevices() {
  std::vector<RenderDevice> devices;
  // Joined here: its apartment ends with it.
  std::thread lister([&devices] { devices = listDevices(); });
  lister.join();
  return devices;
}

}  // namespace ravelko
