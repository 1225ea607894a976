#include "sound/sound_controller.h"

#include <QMetaObject>
#include <utility>

#include "sound/chat_modules.h"

namespace ravelko {
namespace {
// The longest the exit waits for the server to unload the chat microphone: a
// stalled server must not keep a closed program alive.
constexpr std::chrono::milliseconds kReleaseLimit{2000};
}  // namespace

SoundRoute routeFor(const SoundSettings& settings, const DeviceList& devices, bool chatOn) {
  SoundRoute route;
  if (devices.hasSink(settings.output)) route.outputSink = settings.output;
  if (chatOn) route.mixSink = std::string(kMixSink);
  route.volumePercent = settings.volume;
  return route;
}

SoundController::SoundController(std::shared_ptr<SoundRouting> routing, std::string settingsPath)
    : routing_(std::move(routing)),
      saver_(std::make_unique<SettingsSaver>(settingsPath)),
      deviceWatch_(session_, [this](const DeviceList& list) {
        // Event thread, loop locked: the microphone may follow at once; the
        // GUI's copy and the route follow on the GUI thread.
        if (list.known) chat_.devicesChanged();
        QMetaObject::invokeMethod(this, [this, list] {
          devices_ = list;
          apply();
        }, Qt::QueuedConnection);
      }),
      chat_(session_, deviceWatch_, [this](ChatMicrophone::Status status) {
        QMetaObject::invokeMethod(this, [this, status] {
          chatStatus_ = status;
          apply();
        }, Qt::QueuedConnection);
      }) {
  settings_ = loadSoundSettings(settingsPath);
  session_.add(&deviceWatch_);
  session_.add(&chat_);
}

SoundController::~SoundController() { finish(); }

void SoundController::start() {
  apply();
  session_.start();
  chat_.want(settings_.chat, settings_.mic);
}

void SoundController::finish() {
  if (finished_) return;
  finished_ = true;
  chat_.release(kReleaseLimit);
  session_.stop();
  saver_.reset();
}

void SoundController::setOutput(const std::string& sink) {
  settings_.output = sink;
  changed();
}

void SoundController::setChat(bool on) {
  settings_.chat = on;
  changed();
}

void SoundController::setMicrophone(const std::string& source) {
  settings_.mic = source;
  changed();
}

void SoundController::setVolume(int percent) {
  settings_.volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  changed();
}

void SoundController::changed() {
  if (finished_) return;
  saver_->save(settings_);
  chat_.want(settings_.chat, settings_.mic);
  apply();
}

void SoundController::apply() {
  bool chatOn = settings_.chat && chatStatus_ == ChatMicrophone::Status::On;
  routing_->set(routeFor(settings_, devices_, chatOn));
}

}  // namespace ravelko
