#include "ui/stay_on_top.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstring>

namespace ravelko {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(reply);
  return result;
}

}  // namespace

void setStaysOnTop(QWidget* window, bool on) {
  if (!window->isVisible()) {
    // Not shown yet: the hint is read when the window is first shown.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    return;
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) {
    // Changing Qt's hint on a shown window re-creates it (it would flicker
    // and may move); Wayland lets no program raise itself above the rest
    // anyway. The state is remembered by the caller and nothing else happens.
    return;
  }
  xcb_connection_t* connection = x11->connection();
  xcb_window_t id = static_cast<xcb_window_t>(window->winId());
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

  constexpr uint32_t kRemove = 0;
  constexpr uint32_t kAdd = 1;
  constexpr uint32_t kSourceApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = atom(connection, "_NET_WM_STATE");
  message.data.data32[0] = on ? kAdd : kRemove;
  message.data.data32[1] = atom(connection, "_NET_WM_STATE_ABOVE");
  message.data.data32[2] = 0;
  message.data.data32[3] = kSourceApplication;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

}  // namespace ravelko
