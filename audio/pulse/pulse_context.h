// Making and letting go of a connection to the sound server, the same for
// both of the program's connections.
//
// Why two connections: the clips' connection (pulse_connection.h) answers
// the question each clip asks at play(), whether the server is running, and
// the clip may not start sounding before that answer is in. The server
// answers a connection's requests in order, so on a shared connection that
// question would queue behind the chat microphone's module loads and device
// listings (pulse_session.h), which the server may take tens of
// milliseconds to carry out, and the click would wait for them. Each has
// its own event thread and lock for the same reason: the GUI thread may take
// the session's lock for a moment, never the clips' loop lock.
//
// Both reconnect a second after a lost or refused connection (the clips'
// from its housekeeping timer, the session's from a retry timer), so a
// server that comes back is found again.
#pragma once

#include <pulse/context.h>

namespace ravelko {

// Makes a context on api and begins its connect to the default server,
// never spawning one; onState hears how it goes. Null when the connect
// could not even begin (the context is already let go).
pa_context* startConnect(pa_mainloop_api* api, pa_context_notify_cb_t onState, void* self);

// Lets go of context without waiting for the server, after which none of
// its callbacks runs; context becomes null. Does nothing to a null one.
void dropConnection(pa_context*& context);

}  // namespace ravelko
