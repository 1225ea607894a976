/*
 * Builds Qt menus whose actions call the SoundController setters. The device and volume submenus
 * are exclusive action groups owned by their menu. installWindowMenu routes the window's
 * context-menu signal to openWindowMenu, which builds a fresh, self-deleting QMenu each time. The
 * control under the pointer may add its items first, and unless it takes the whole menu, the sound
 * items and an about entry follow.
 */
#include "sound/sound_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <algorithm>
#include <functional>
#include <vector>

#include "ui/about_dialog.h"
#include "platform/encoding.h"

namespace ravelko {
namespace {

constexpr int kVolumeStep = 10;

// A submenu of exclusive choices: "默认设备" (empty name) first, then the devices.
void addDeviceChoices(QMenu* menu, const std::vector<SoundDevice>& devices,
                      const std::string& chosen, std::function<void(const std::string&)> choose) {
  // Parented to menu, so it is freed with it; a QActionGroup is exclusive by default, so one entry
  // stays checked.
  auto* group = new QActionGroup(menu);
  auto add = [&](const QString& text, const std::string& name) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(name == chosen);
    group->addAction(action);
    // The lambda holds its own copies of choose and name, and with menu as the context the
    // connection ends when the menu goes.
    QObject::connect(action, &QAction::triggered, menu, [choose, name] { choose(name); });
  };
  add(QStringLiteral("默认设备"), std::string());
  for (const SoundDevice& device : devices) {
    add(QString::fromStdString(device.description), device.name);
  }
}

void addVolumeChoices(QMenu* menu, SoundController& sound) {
  auto* group = new QActionGroup(menu);
  int current = sound.settings().volume;
  std::vector<int> steps;
  for (int percent = 100; percent >= 0; percent -= kVolumeStep) steps.push_back(percent);
  // A value set in settings.ini between the steps is shown where it falls.
  if (current % kVolumeStep != 0) {
    // Worked example: a volume of 45 goes in before 40, the first step below it, giving ...50, 45,
    // 40...; multiples of ten are already listed.
    steps.insert(std::find_if(steps.begin(), steps.end(), [&](int p) { return p < current; }),
                 current);
  }
  for (int percent : steps) {
    QAction* action = menu->addAction(QStringLiteral("%1%").arg(percent));
    action->setCheckable(true);
    action->setChecked(percent == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, menu,
                     [&sound, percent] { sound.setVolume(percent); });
  }
}

}  // namespace

void addSoundItems(QMenu* menu, SoundController& sound) {
  const DeviceList& devices = sound.devices();

  // The check follows the route now in use, not the saved output: a saved sink the server lacks
  // shows as the default entry.
  addDeviceChoices(menu->addMenu(QStringLiteral("声音输出到")), devices.sinks,
                   sound.currentOutput(), [&sound](const std::string& sink) { sound.setOutput(sink); });

  QAction* chat = menu->addAction(QStringLiteral("送入语音（虚拟麦克风）"));
  chat->setCheckable(true);
  chat->setChecked(sound.settings().chat);
  chat->setEnabled(sound.chatStatus() != ChatMicrophone::Status::Refused);
  // Connected after setChecked, so setting the initial state does not call setChat.
  QObject::connect(chat, &QAction::toggled, menu, [&sound](bool on) { sound.setChat(on); });

  const std::string& mic = sound.settings().mic;
  // Likewise, a saved microphone that is not listed checks the default entry.
  addDeviceChoices(menu->addMenu(QStringLiteral("语音麦克风")), devices.sources,
                   devices.hasSource(mic) ? mic : std::string(),
                   [&sound](const std::string& source) { sound.setMicrophone(source); });

  addVolumeChoices(menu->addMenu(QStringLiteral("音量")), sound);
}

namespace {

void openWindowMenu(MainWindow& window, SoundController& sound, const WidgetItems& widgetItems,
                    const QPoint& at) {
  auto* menu = new QMenu(&window);
  // popup() returns at once, so the menu must free itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QWidget* under = window.childAt(at);
  // Without a callback or a child under the pointer, the sound menu is shown alone.
  const WidgetMenu items = widgetItems && under ? widgetItems(under, menu) : WidgetMenu::kNone;
  if (items != WidgetMenu::kOwn) {
    if (items == WidgetMenu::kBeforeSound) menu->addSeparator();
    addSoundItems(menu, sound);
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("关于 Ravelko")), &QAction::triggered,
                     &window, [&window] { showAboutDialog(&window); });
  }
  // at is in window coordinates; popup needs screen coordinates.
  menu->popup(window.mapToGlobal(at));
}

}  // namespace

void installWindowMenu(MainWindow& window, SoundController& sound, WidgetItems widgetItems) {
  // The playlist keeps the right-click to itself, as a list box does.
  if (QWidget* playlist = window.control(textFromUtf8("列表框1"))) {
    playlist->setContextMenuPolicy(Qt::PreventContextMenu);
  }
  // Every other control leaves the right-click to its parent, so it reaches
  // the window from wherever it was made.
  window.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&window, &QWidget::customContextMenuRequested, &window,
                   [&window, &sound, widgetItems = std::move(widgetItems)](const QPoint& at) {
                     openWindowMenu(window, sound, widgetItems, at);
                   });
}

}  // namespace ravelko
