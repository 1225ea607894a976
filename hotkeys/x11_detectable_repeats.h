// Asks the X server to send a held key's repeats to this connection as
// presses alone, without the release before each, so a held key can be
// told from one pressed again. (In C: libxcb's XKB header does not compile
// as C++.)
#pragma once

#include <xcb/xcb.h>

#ifdef __cplusplus
extern "C" {
#endif

// Two requests and their answers; true when the server agreed.
int askForDetectableRepeats(xcb_connection_t* connection);

#ifdef __cplusplus
}
#endif
