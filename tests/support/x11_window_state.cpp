/*
 * Reads the _NET_WM_STATE property of a widget's native window over Qt's xcb connection and
 * returns the name of each atom in it. It interns the property name, fetches up to 64 32-bit
 * values of type ATOM, then asks the server for each atom's name in turn, freeing every reply with
 * free. Off X11, or when a request fails, it returns what it has so far.
 */
#include "tests/support/x11_window_state.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace ravelko {

std::vector<std::string> netWmState(QWidget* window) {
  std::vector<std::string> names;
  // Null when the application does not run on the xcb platform.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return names;
  xcb_connection_t* c = x11->connection();
  const char* property = "_NET_WM_STATE";
  auto* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(property)), property), nullptr);
  if (atom == nullptr) return names;
  auto* reply = xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), atom->atom,
                       XCB_ATOM_ATOM, 0, 64),
      nullptr);
  free(atom);
  if (reply == nullptr) return names;
  auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
  // The value length is in bytes, so dividing by the atom size gives the number of atoms.
  int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i) {
    auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
    // An atom whose name cannot be fetched is left out, not reported as empty.
    if (name == nullptr) continue;
    names.emplace_back(xcb_get_atom_name_name(name),
                       static_cast<size_t>(xcb_get_atom_name_name_length(name)));
    free(name);
  }
  free(reply);
  return names;
}

}  // namespace ravelko
