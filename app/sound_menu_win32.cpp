/*
 * The right-click menu for output device and volume. The constructor has the worker load the
 * settings and set the routing, then queues a device listing. open() copies the settings and
 * devices under the mutex, lets lent items go first, shows the popup and dispatches the returned
 * id by range: lent ids go back to their owner, the rest go to carryOut. apply() stores the
 * choice, updates the shared routing and hands it to the saver.
 */
#include "app/sound_menu_win32.h"

#include "platform/wide_text.h"

namespace ravelko {
namespace {

// From 100 down to 0 in steps of 10 makes 11 volume items.
constexpr int kVolumeStep = 10;
// Command IDs: a device by its index after the default, a volume by percent.
constexpr UINT kDefaultDevice = 1;
constexpr UINT kFirstDevice = 2;
constexpr UINT kChat = 500;
constexpr UINT kFirstVolume = 1000;

constexpr const wchar_t kChatTitle[] = L"送入语音";
constexpr const wchar_t kChatHow[] =
    L"Windows 没有虚拟麦克风，音效板不能自己送入语音房间。\r\n\r\n"
    L"要让房间里的人听到音效，请在语音软件里打开它自带的“伴奏”或“播放音乐”功能，"
    L"或在它的音频设置中选择采集系统声音（“立体声混音”/“系统声音”）。";

void addChoice(HMENU menu, UINT id, const std::wstring& text, bool checked) {
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, text.c_str());
}

SoundRoute routeFor(const SoundSettings& settings) {
  SoundRoute route;
  route.outputSink = settings.output;
  route.volumePercent = settings.volume;
  return route;
}

}  // namespace

SoundMenu::SoundMenu(std::shared_ptr<SoundRouting> routing, std::string settingsPath)
    : routing_(std::move(routing)), saver_(settingsPath) {
  // settingsPath is captured by value because the task runs on the worker after the constructor
  // has returned.
  worker_.post([this, settingsPath](const std::atomic<bool>&) {
    const SoundSettings loaded =
        settingsPath.empty() ? SoundSettings{} : loadSoundSettings(settingsPath);
    {
      MutexLock lock(mutex_);
      settings_ = loaded;
    }
    routing_->set(routeFor(loaded));
  });
  listDevices();
}

void SoundMenu::listDevices() {
  worker_.post([this](const std::atomic<bool>& ending) {
    // A listing still queued when the worker ends is skipped, so no device enumeration starts
    // during shutdown.
    if (ending) return;
    std::vector<RenderDevice> devices = renderDevices();
    MutexLock lock(mutex_);
    devices_ = std::move(devices);
  });
}

void SoundMenu::apply(const SoundSettings& settings) {
  {
    MutexLock lock(mutex_);
    settings_ = settings;
  }
  routing_->set(routeFor(settings));
  saver_.save(settings);
}

void SoundMenu::open(HWND owner, POINT at, const LentItems& first) {
  SoundSettings settings;
  std::vector<RenderDevice> devices;
  {
    // The menu is built from a copy, so the worker may replace the device list while the menu is
    // open, and carryOut still maps ids against the list that was shown.
    MutexLock lock(mutex_);
    settings = settings_;
    devices = devices_;
  }
  HMENU menu = CreatePopupMenu();
  bool soundItems = true;
  if (first.add) {
    soundItems = first.add(menu, kFirstLentId);
    if (soundItems && GetMenuItemCount(menu) > 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (soundItems) addSoundItems(menu, settings, devices);

  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);  // and its submenus with it
  // Ids from kFirstLentId up belong to the lent items; 0x4002, for instance, is passed on as
  // offset 2.
  if (chosen >= kFirstLentId) {
    if (first.chosen) first.chosen(chosen - kFirstLentId);
    return;
  }
  // When the cell hid the sound items, any other id, including the 0 a dismissed menu returns, is
  // ignored.
  if (soundItems) carryOut(owner, chosen, settings, devices);
}

void SoundMenu::addSoundItems(HMENU menu, const SoundSettings& settings,
                              const std::vector<RenderDevice>& devices) {
  HMENU outputs = CreatePopupMenu();
  addChoice(outputs, kDefaultDevice, L"默认设备", settings.output.empty());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // A device's id is kFirstDevice plus its index, so the third device gets id 4, and carryOut
    // subtracts kFirstDevice to find it again.
    addChoice(outputs, kFirstDevice + static_cast<UINT>(i), wideFromUtf8(devices[i].name),
              devices[i].id == settings.output);
  }
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(outputs), L"声音输出到");
  AppendMenuW(menu, MF_STRING, kChat, L"送入语音（虚拟麦克风）…");
  HMENU volumes = CreatePopupMenu();
  // A volume's id is kFirstVolume plus its percent, so 70% is id 1070, and carryOut subtracts
  // kFirstVolume to get 70 back.
  for (int percent = 100; percent >= 0; percent -= kVolumeStep) {
    addChoice(volumes, kFirstVolume + static_cast<UINT>(percent),
              std::to_wstring(percent) + L"%", percent == settings.volume);
  }
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(volumes), L"音量");
}

void SoundMenu::carryOut(HWND owner, UINT chosen, SoundSettings settings,
                         const std::vector<RenderDevice>& devices) {
  // A device plugged in meanwhile shows the next time.
  listDevices();
  // A dismissed menu returns 0, which matches no branch, so only the device list is refreshed.
  if (chosen == kChat) {
    MessageBoxW(owner, kChatHow, kChatTitle, MB_OK | MB_ICONINFORMATION);
  } else if (chosen == kDefaultDevice) {
    // An empty output means the default device, the same test that checks the default item in
    // addSoundItems.
    settings.output.clear();
    apply(settings);
  } else if (chosen >= kFirstDevice && chosen < kFirstDevice + devices.size()) {
    settings.output = devices[chosen - kFirstDevice].id;
    apply(settings);
  } else if (chosen >= kFirstVolume && chosen <= kFirstVolume + 100) {
    settings.volume = static_cast<int>(chosen - kFirstVolume);
    apply(settings);
  }
}

}  // namespace ravelko
