#include "sound/pulse_session.h"

#include "audio/pulse/pulse_context.h"
#include "audio/pulse/pulse_operation.h"

namespace ravelko {
namespace {

// How long after a lost or refused connection the next connect is tried.
constexpr pa_usec_t kRetryDelay = PA_USEC_PER_SEC;

timeval after(pa_usec_t delay) {
  timeval when{};
  pa_gettimeofday(&when);
  pa_timeval_add(&when, delay);
  return when;
}

}  // namespace

PulseSession::PulseSession() : loop_(pa_threaded_mainloop_new()) {}

PulseSession::~PulseSession() {
  stop();
  if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

void PulseSession::start() {
  if (loop_ == nullptr || running_) return;
  pa_threaded_mainloop_set_name(loop_, "ravelko-server");
  if (pa_threaded_mainloop_start(loop_) != 0) return;
  running_ = true;
  Lock lock(*this);
  connect();
}

void PulseSession::stop() {
  if (!running_) return;
  {
    Lock lock(*this);
    if (retry_ != nullptr) {
      pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
      retry_ = nullptr;
    }
    dropContext();
  }
  pa_threaded_mainloop_stop(loop_);  // joins the event thread
  running_ = false;
}

void PulseSession::connect() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  context_ = startConnect(api, &PulseSession::onState, this);
  if (context_ != nullptr) {
    // Under the loop lock: no event is handled before the callback is set.
    pa_context_set_subscribe_callback(context_, &PulseSession::onEvent, this);
    return;
  }
  retryLater();
}

void PulseSession::retryLater() {
  // A connect that fails at once has already said so to onState, which
  // armed the retry: a second timer would double the connects at every
  // round while the server is away.
  if (retry_ != nullptr) return;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when = after(kRetryDelay);
  retry_ = api->time_new(api, &when, &PulseSession::onRetry, this);
}

void PulseSession::dropContext() {
  if (context_ == nullptr) return;
  dropConnection(context_);
  ready_ = false;
}

void PulseSession::onState(pa_context* context, void* self) {
  auto* session = static_cast<PulseSession*>(self);
  session->loopLock_.assertHeld();  // the event thread
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      session->ready_ = true;
      auto mask = static_cast<pa_subscription_mask_t>(
          PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
      dropOperation(pa_context_subscribe(context, mask, nullptr, nullptr));
      for (Part* part : session->parts_) part->connected(context);
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
      bool wasReady = session->ready_;
      session->ready_ = false;
      if (wasReady) {
        for (Part* part : session->parts_) part->disconnected();
      }
      session->wake();
      // The context is let go from the retry, outside its own callback.
      session->retryLater();
      break;
    }
    default:
      break;
  }
}

void PulseSession::onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t,
                           void* self) {
  auto* session = static_cast<PulseSession*>(self);
  session->loopLock_.assertHeld();  // the event thread
  for (Part* part : session->parts_) part->changed(context, type);
}

void PulseSession::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                           void* self) {
  auto* session = static_cast<PulseSession*>(self);
  session->loopLock_.assertHeld();  // the event thread
  api->time_free(event);
  session->retry_ = nullptr;
  session->dropContext();
  session->connect();
}

void PulseSession::wake() {
  if (loop_ != nullptr) pa_threaded_mainloop_signal(loop_, 0);
}

bool PulseSession::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (!running_) return done();
  struct Alarm {
    PulseSession* session;
    bool rang = false;
  } alarm{this};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when = after(static_cast<pa_usec_t>(limit.count()) * PA_USEC_PER_MSEC);
  pa_time_event* event = api->time_new(
      api, &when,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* ringing = static_cast<Alarm*>(data);
        ringing->rang = true;
        ringing->session->loopLock_.assertHeld();  // the event thread
        ringing->session->wake();
      },
      &alarm);
  while (!done() && !alarm.rang) loopLock_.wait();
  api->time_free(event);
  return done();
}

}  // namespace ravelko
