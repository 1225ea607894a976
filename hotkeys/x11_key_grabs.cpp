#include "hotkeys/x11_key_grabs.h"

#include <QTimer>
#include <cstdlib>

#include "hotkeys/x11_detectable_repeats.h"

namespace ravelko {
namespace {

constexpr std::uint8_t kBadAccess = 10;  // X protocol error: held by another client
// XF86Switch_VT_1..12: on these the X server (or the compositor) switches to
// a text console itself, so the key never reaches any program.
constexpr xcb_keysym_t kFirstConsoleSwitch = 0x1008fe01, kLastConsoleSwitch = 0x1008fe0c;
constexpr int kMostColumns = 8;

QString refusal(const HotkeyBinding& binding, const char* why) {
  return QStringLiteral("%1 %2").arg(binding.key.text(), QString::fromLatin1(why));
}

}  // namespace

X11KeyGrabs::X11KeyGrabs(const char* display, HotkeyEvents events) : events_(std::move(events)) {
  int screenNumber = 0;
  connection_ = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection_)) return;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return;
  root_ = screens.data->root;
  symbols_.reset(xcb_key_symbols_alloc(connection_));
  // Without it (no XKB), a held key fires again with each repeat.
  askForDetectableRepeats(connection_);
  modifiers_ = X11Modifiers::read(connection_, symbols_.get());
  readable_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                QSocketNotifier::Read);
  QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11KeyGrabs::~X11KeyGrabs() {
  readable_.reset();
  if (connected()) {
    releaseAll();
    xcb_flush(connection_);
  }
  symbols_.reset();
  xcb_disconnect(connection_);
}

bool X11KeyGrabs::connected() const {
  return root_ != 0 && xcb_connection_has_error(connection_) == 0;
}

void X11KeyGrabs::setBindings(const std::vector<HotkeyBinding>& bindings) {
  bindings_ = bindings;
  grabAll();
}

std::vector<X11KeyGrabs::Grab> X11KeyGrabs::grabsFor(const Hotkey& key) const {
  std::vector<Grab> grabs;
  xcb_keysym_t symbol = x11KeySymbol(key.key());
  std::unique_ptr<xcb_keycode_t, decltype(&std::free)> keycodes(
      xcb_key_symbols_get_keycode(symbols_.get(), symbol), &std::free);
  if (!keycodes) return grabs;
  std::uint16_t base = modifiers_.maskOf(key.modifiers());
  for (const xcb_keycode_t* code = keycodes.get(); *code != XCB_NO_SYMBOL; ++code) {
    // A symbol that only the shifted column of its key gives ("!" on "1")
    // is typed with Shift held.
    bool shifted = xcb_key_symbols_get_keysym(symbols_.get(), *code, 0) != symbol;
    std::uint16_t mask = base | (shifted ? XCB_MOD_MASK_SHIFT : 0);
    for (std::uint16_t locks : modifiers_.lockVariants()) {
      if ((mask & locks) == 0) grabs.push_back({*code, static_cast<std::uint16_t>(mask | locks)});
    }
  }
  return grabs;
}

void X11KeyGrabs::grabAll() {
  if (!connected()) {
    statuses_ = statusesOf(bindings_, BindingState::Refused);
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      statuses_[i].message =
          refusal(bindings_[i], "cannot be taken: no connection to the X server");
    }
    return;
  }
  releaseAll();
  held_.clear();  // a release may never come for a key no longer grabbed
  statuses_ = statusesOf(bindings_, BindingState::Ok);
  wanted_.clear();
  // Every grab is sent before any answer is read: one round trip in all.
  std::vector<std::vector<std::pair<Grab, xcb_void_cookie_t>>> asked(bindings_.size());
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    std::vector<Grab> grabs = grabsFor(bindings_[i].key);
    wanted_.push_back(grabs);
    if (grabs.empty()) {
      statuses_[i] = {bindings_[i].id, BindingState::Refused,
                      refusal(bindings_[i], "is on no key of this keyboard")};
    } else if (switchesConsole(bindings_[i].key, grabs.front().first)) {
      statuses_[i] = {bindings_[i].id, BindingState::Refused,
                      refusal(bindings_[i], "switches to a text console on this desktop")};
      continue;
    } else if (granted_.count(grabs.front()) != 0) {
      // Two bindings on one key: the first keeps it.
      statuses_[i] = {bindings_[i].id, BindingState::Refused,
                      refusal(bindings_[i], "is already the key of another cell")};
      continue;
    }
    for (const Grab& grab : grabs) {
      xcb_void_cookie_t cookie = xcb_grab_key_checked(
          connection_, 1, root_, grab.second, grab.first, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      granted_[grab] = bindings_[i].id;
      asked[i].push_back({grab, cookie});
    }
  }
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    bool refused = false;
    for (auto& [grab, cookie] : asked[i]) {
      std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
          xcb_request_check(connection_, cookie), &std::free);
      if (!error) continue;
      granted_.erase(grab);
      if (!refused) {
        statuses_[i] = {bindings_[i].id, BindingState::Refused,
                        error->error_code == kBadAccess
                            ? refusal(bindings_[i], "is already taken by another program")
                            : refusal(bindings_[i], "was refused by the X server")};
      }
      refused = true;
    }
    // A key that acts only with some lock keys on would puzzle the host.
    if (refused) {
      for (auto& [grab, cookie] : asked[i]) {
        if (granted_.erase(grab) != 0) xcb_ungrab_key(connection_, grab.first, root_, grab.second);
      }
    }
  }
  xcb_flush(connection_);
  // Checking may have read events off the socket, where the notifier no
  // longer sees them.
  QTimer::singleShot(0, readable_.get(), [this] { readEvents(); });
}

bool X11KeyGrabs::switchesConsole(const Hotkey& key, xcb_keycode_t keycode) const {
  Qt::KeyboardModifiers held = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (held != (Qt::ControlModifier | Qt::AltModifier)) return false;
  for (int column = 0; column < kMostColumns; ++column) {
    xcb_keysym_t symbol = xcb_key_symbols_get_keysym(symbols_.get(), keycode, column);
    if (symbol >= kFirstConsoleSwitch && symbol <= kLastConsoleSwitch) return true;
  }
  return false;
}

void X11KeyGrabs::releaseAll() {
  for (const auto& [grab, id] : granted_)
    xcb_ungrab_key(connection_, grab.first, root_, grab.second);
  granted_.clear();
}

void X11KeyGrabs::readEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    handle(*event);
    std::free(event);
  }
  if (xcb_connection_has_error(connection_)) onConnectionLost();
}

void X11KeyGrabs::handle(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
      onKeyPress(reinterpret_cast<const xcb_key_press_event_t&>(event));
      break;
    case XCB_KEY_RELEASE:
      held_.erase(reinterpret_cast<const xcb_key_release_event_t&>(event).detail);
      break;
    case XCB_MAPPING_NOTIFY: {
      auto change = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
      onMappingChanged(change);
      break;
    }
    default:
      break;
  }
}

void X11KeyGrabs::onKeyPress(const xcb_key_press_event_t& press) {
  if (!held_.insert(press.detail).second) return;  // a repeat of a held key
  auto mask = static_cast<std::uint16_t>(press.state & 0xff);
  auto granted = granted_.find({press.detail, mask});
  if (granted != granted_.end() && events_.activated) events_.activated(granted->second);
}

void X11KeyGrabs::onMappingChanged(xcb_mapping_notify_event_t& change) {
  if (change.request == XCB_MAPPING_POINTER) return;
  xcb_refresh_keyboard_mapping(symbols_.get(), &change);
  modifiers_ = X11Modifiers::read(connection_, symbols_.get());
  // The server says this each time typing moves to another keyboard device
  // (XTest is one), mostly with the same map: the grabs stay as they are
  // then, and no press can fall between a release and a new grab.
  bool same = wanted_.size() == bindings_.size();
  for (std::size_t i = 0; same && i < bindings_.size(); ++i) {
    same = grabsFor(bindings_[i].key) == wanted_[i];
  }
  if (same) return;
  std::vector<BindingStatus> before = statuses_;
  grabAll();
  bool changed = before.size() != statuses_.size();
  for (std::size_t i = 0; !changed && i < before.size(); ++i) {
    changed = before[i].state != statuses_[i].state || before[i].message != statuses_[i].message;
  }
  if (changed && events_.statusesChanged) events_.statusesChanged();
}

void X11KeyGrabs::onConnectionLost() {
  // Called from the notifier's own signal, so it is switched off, not deleted.
  readable_->setEnabled(false);
  granted_.clear();
  root_ = 0;
  grabAll();
  if (events_.statusesChanged) events_.statusesChanged();
}

}  // namespace ravelko
