// The window's right-click menu on Windows: where the clips sound (the
// default render device or a chosen one) and how loud, applied from the
// next clip and kept in settings.ini. Windows has no virtual microphone, so
// the chat item says how to let the room hear the board instead.
//
// Threads: the GUI thread makes the menu and applies a choice; a worker of
// the menu's own reads the settings and lists the render devices (the menu
// shows the last list it has), and the saver writes the settings. Both are
// joined by the destructor.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_route.h"
#include "audio/wasapi/render_devices.h"
#include "platform/mutex.h"
#include "platform/serial_worker.h"
#include "sound/settings_saver.h"
#include "sound/sound_settings.h"

namespace ravelko {

class SoundMenu {
 public:
  // Reads the settings at settingsPath (empty: none are kept) into routing
  // on the worker, and lists the devices.
  SoundMenu(std::shared_ptr<SoundRouting> routing, std::string settingsPath);

  // Items another part of the program puts before the sound's own (a
  // cell's), numbered from kFirstLentId. add returns whether the sound's
  // items follow (after a separator).
  struct LentItems {
    std::function<bool(HMENU menu, UINT firstId)> add;
    std::function<void(UINT offset)> chosen;  // the chosen item's id - kFirstLentId
  };
  static constexpr UINT kFirstLentId = 0x4000;

  // Shows the menu at the screen point for owner and carries out the choice.
  // GUI thread only.
  void open(HWND owner, POINT at, const LentItems& first = {});

 private:
  void apply(const SoundSettings& settings);
  void listDevices();
  void addSoundItems(HMENU menu, const SoundSettings& settings, const std::vector<RenderDevice>& devices);
  void carryOut(HWND owner, UINT chosen, SoundSettings settings, const std::vector<RenderDevice>& devices);

  std::shared_ptr<SoundRouting> routing_;
  SettingsSaver saver_;
  Mutex mutex_;
  SoundSettings settings_ GUARDED_BY(mutex_);
  std::vector<RenderDevice> devices_ GUARDED_BY(mutex_);
  SerialWorker worker_;  // last: it ends first, while what it uses lives
};

}  // namespace ravelko
