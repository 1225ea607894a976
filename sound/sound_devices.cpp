#include "sound/sound_devices.h"

#include <algorithm>

#include "sound/chat_modules.h"
#include "audio/pulse/pulse_operation.h"

namespace ravelko {
namespace {

bool listed(const std::vector<SoundDevice>& devices, const std::string& name) {
  return std::any_of(devices.begin(), devices.end(),
                     [&](const SoundDevice& device) { return device.name == name; });
}

SoundDevice deviceOf(const char* name, const char* description) {
  std::string shown = description != nullptr && *description != '\0' ? description : name;
  return {name, shown};
}

}  // namespace

bool DeviceList::hasSink(const std::string& name) const { return listed(sinks, name); }
bool DeviceList::hasSource(const std::string& name) const { return listed(sources, name); }

std::string chooseMicrophone(const DeviceList& devices, const std::string& wanted) {
  for (const std::string& name : {wanted, devices.defaultSource}) {
    if (devices.hasSource(name) && isPlainDeviceName(name)) return name;
  }
  // A desktop may make the chat microphone itself the default source (on
  // PipeWire a new source can win the default when none was chosen): the
  // host's voice is then still in some real microphone, the first one.
  if (devices.defaultSource == kChatSource) {
    for (const SoundDevice& source : devices.sources) {
      if (isPlainDeviceName(source.name)) return source.name;
    }
  }
  return {};
}

void SoundDevices::connected(pa_context* context) {
  session_.loopLock().assertHeld();  // the event thread
  context_ = context;
  list(context);
}

void SoundDevices::disconnected() {
  session_.loopLock().assertHeld();  // the event thread
  context_ = nullptr;
  awaited_ = 0;
  stale_ = false;
  current_ = DeviceList{};
  listener_(current_);
}

void SoundDevices::changed(pa_context* context, pa_subscription_event_type_t type) {
  session_.loopLock().assertHeld();  // the event thread
  auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE &&
      facility != PA_SUBSCRIPTION_EVENT_SERVER) {
    return;
  }
  // A burst of events (a device plugged in) makes one list, plus one more
  // when the burst outlasts it.
  if (awaited_ > 0) {
    stale_ = true;
  } else {
    list(context);
  }
}

void SoundDevices::list(pa_context* context) {
  gathering_ = DeviceList{};
  gathering_.known = true;
  stale_ = false;
  awaited_ = 3;
  dropOperation(pa_context_get_server_info(context, &SoundDevices::onServer, this));
  dropOperation(pa_context_get_sink_info_list(context, &SoundDevices::onSink, this));
  dropOperation(pa_context_get_source_info_list(context, &SoundDevices::onSource, this));
}

void SoundDevices::onServer(pa_context*, const pa_server_info* info, void* self) {
  auto* devices = static_cast<SoundDevices*>(self);
  devices->session_.loopLock().assertHeld();  // the event thread
  if (info != nullptr) {
    if (info->default_sink_name != nullptr) devices->gathering_.defaultSink = info->default_sink_name;
    if (info->default_source_name != nullptr) {
      devices->gathering_.defaultSource = info->default_source_name;
    }
  }
  devices->answered();
}

void SoundDevices::onSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
  auto* devices = static_cast<SoundDevices*>(self);
  devices->session_.loopLock().assertHeld();  // the event thread
  if (eol != 0) {
    devices->answered();
  } else if (info != nullptr && info->name != nullptr && info->name != kMixSink) {
    devices->gathering_.sinks.push_back(deviceOf(info->name, info->description));
  }
}

void SoundDevices::onSource(pa_context*, const pa_source_info* info, int eol, void* self) {
  auto* devices = static_cast<SoundDevices*>(self);
  devices->session_.loopLock().assertHeld();  // the event thread
  if (eol != 0) {
    devices->answered();
  } else if (info != nullptr && info->name != nullptr && info->name != kChatSource &&
             info->monitor_of_sink == PA_INVALID_INDEX) {
    devices->gathering_.sources.push_back(deviceOf(info->name, info->description));
  }
}

void SoundDevices::answered() {
  if (--awaited_ > 0) return;
  if (stale_) {
    // Answers of a list taken mid-change may mix old and new: take it again.
    list(context_);
    return;
  }
  if (gathering_ != current_) {
    current_ = gathering_;
    listener_(current_);
  }
}

}  // namespace ravelko
