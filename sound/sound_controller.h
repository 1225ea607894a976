// The host's sound choices at work: reads them from settings.ini, keeps the
// route the player reads (output, mix, volume) and the chat microphone in
// line with them and with the server's devices, and saves every change.
// GUI thread only; what the sound server says arrives as queued calls.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "sound/settings_saver.h"
#include "sound/sound_settings.h"
#include "sound/chat_microphone.h"
#include "sound/pulse_session.h"
#include "sound/sound_devices.h"
#include "audio/sound_route.h"

namespace ravelko {

// Where clips go for these settings on a server with these devices: an
// output or microphone that is not there falls back to the default.
SoundRoute routeFor(const SoundSettings& settings, const DeviceList& devices, bool chatOn);

class SoundController : public QObject {
 public:
  SoundController(std::shared_ptr<SoundRouting> routing, std::string settingsPath);
  // Releases, as finish() does.
  ~SoundController() override;

  // Reads the settings, sets the route and starts talking to the server.
  // Never waits on the server.
  void start();
  // Unloads the chat microphone (waiting on the server a bounded time),
  // ends the connection and writes any setting still pending.
  void finish();

  const SoundSettings& settings() const { return settings_; }
  const DeviceList& devices() const { return devices_; }
  ChatMicrophone::Status chatStatus() const { return chatStatus_; }
  // The output the clips go to now: empty for the default sink.
  std::string currentOutput() const { return routing_->get().outputSink; }

  void setOutput(const std::string& sink);
  void setChat(bool on);
  void setMicrophone(const std::string& source);
  void setVolume(int percent);

 private:
  void changed();
  void apply();

  std::shared_ptr<SoundRouting> routing_;
  SoundSettings settings_;
  DeviceList devices_;
  ChatMicrophone::Status chatStatus_ = ChatMicrophone::Status::Off;
  std::unique_ptr<SettingsSaver> saver_;
  PulseSession session_;
  SoundDevices deviceWatch_;
  ChatMicrophone chat_;
  bool finished_ = false;
};

}  // namespace ravelko
