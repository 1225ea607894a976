/*
 * Sends the XKB UseExtension and PerClientFlags requests back to back before reading either reply,
 * so both share one round trip. It returns nonzero only when XKB is supported and the returned
 * flags include detectable auto-repeat.
 */
#include "hotkeys/x11_detectable_repeats.h"

#include <stdlib.h>
#include <xcb/xkb.h>

int askForDetectableRepeats(xcb_connection_t* connection) {
  xcb_xkb_use_extension_cookie_t use = xcb_xkb_use_extension(connection, 1, 0);
  xcb_xkb_per_client_flags_cookie_t flags = xcb_xkb_per_client_flags(
      connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
      XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
  xcb_xkb_use_extension_reply_t* used = xcb_xkb_use_extension_reply(connection, use, NULL);
  xcb_xkb_per_client_flags_reply_t* set = xcb_xkb_per_client_flags_reply(connection, flags, NULL);
  int agreed = used != NULL && used->supported && set != NULL &&
               (set->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT) != 0;
  free(used);
  free(set);
  return agreed;
}
