/*
 * Starts and ends a sound-server context on a libpulse event loop: startConnect makes one and
 * begins connecting, and dropConnection, which startConnect also calls when the connect cannot
 * begin, clears the context's callbacks before disconnecting and unreferencing it.
 */
#include "audio/pulse/pulse_context.h"

#include <pulse/subscribe.h>

namespace ravelko {

pa_context* startConnect(pa_mainloop_api* api, pa_context_notify_cb_t onState, void* self) {
  pa_context* context = pa_context_new(api, "Ravelko");
  if (context == nullptr) return nullptr;
  pa_context_set_state_callback(context, onState, self);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // This nulls context, so the caller gets null back.
    dropConnection(context);
  }
  return context;
}

void dropConnection(pa_context*& context) {
  if (context == nullptr) return;
  // Disconnecting closes the socket without waiting for the server.
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_set_subscribe_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  context = nullptr;
}

}  // namespace ravelko
