/*
 * Drives the chat modules towards what the host wants, one server request at a time. want and
 * release change the wish under the loop's lock from another thread; connected, disconnected and
 * devicesChanged arrive on the event thread. Each reconcile either sends one request, counted in
 * busy_, or reports a status. Each answer (onLoaded, onModule, onUnloaded) lowers busy_ and calls
 * finished, which wakes release's wait and reconciles again. The order kept is: sweep leftovers,
 * load the mix sink, then the chat source, then the loopback.
 */
#include "sound/chat_microphone.h"

#include <cassert>
#include <cstdio>

#include "sound/chat_modules.h"

namespace ravelko {

ChatMicrophone::ChatMicrophone(PulseSession& session, const SoundDevices& devices,
                               Listener listener)
    : session_(session), devices_(devices), listener_(std::move(listener)) {
  // reconcile reads devices_ under the session's lock, so both must share that one lock.
  assert(&devices.loopLock() == &session.loopLock());  // a part of the same session
}

void ChatMicrophone::want(bool on, const std::string& microphone) {
  PulseSession::Lock lock(session_);
  // A new microphone gets a fresh try. Repeating the same one keeps its failure: after want(true,
  // "a") fails, a second want(true, "a") does not retry "a", but want(true, "b") does.
  if (microphone != wantMicrophone_) failedMicrophone_.clear();
  wantOn_ = on;
  wantMicrophone_ = microphone;
  reconcile();
}

void ChatMicrophone::release(std::chrono::milliseconds limit) {
  PulseSession::Lock lock(session_);
  // releasing_ is never cleared, so from here on reconcile only unloads.
  releasing_ = true;
  reconcile();
  session_.waitUntil(
      [this] {
        session_.loopLock().assertHeld();  // inside waitUntil
        return context_ == nullptr || (busy_ == 0 && !holdsAny());
      },
      limit);
}

// Each connection sweeps leftovers afresh and gives the server a new chance to accept modules;
// told_ stays set, so a refusal is printed once per run.
void ChatMicrophone::connected(pa_context* context) {
  session_.loopLock().assertHeld();  // the event thread
  context_ = context;
  swept_ = false;
  refused_ = false;
  reconcile();
}

void ChatMicrophone::disconnected() {
  session_.loopLock().assertHeld();  // the event thread
  // Whatever was loaded belongs to a server we no longer see; if it is the
  // same server, the next connection sweeps it up as a leftover.
  context_ = nullptr;
  // Requests in flight are dropped unanswered, so nothing is left to wait for. Late callbacks see
  // context_ or loading_ null and return.
  busy_ = 0;
  mixSink_ = chatSource_ = loopback_ = PA_INVALID_INDEX;
  loopbackSource_.clear();
  failedMicrophone_.clear();
  loading_ = nullptr;
  doomed_.clear();
  report(Status::Off);
}

bool ChatMicrophone::holdsAny() const {
  return mixSink_ != PA_INVALID_INDEX || chatSource_ != PA_INVALID_INDEX ||
         loopback_ != PA_INVALID_INDEX;
}

// One step towards what is wanted; the answer to each step takes the next.
void ChatMicrophone::reconcile() {
  // A request in flight means its answer will call reconcile again; sending another now would race
  // it.
  if (context_ == nullptr || busy_ > 0 || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    return;
  }
  if (!wantOn_ || releasing_ || refused_) {
    if (holdsAny()) {
      unload(Unload::Ours);
    } else {
      report(refused_ ? Status::Refused : Status::Off);
    }
    return;
  }
  // Leftovers go first, so a crashed run's modules never sit beside this run's set.
  if (!swept_) return unload(Unload::Leftovers);
  // The sink comes before the source, whose master is the sink's monitor.
  if (mixSink_ == PA_INVALID_INDEX) {
    ModuleLoad module = mixSinkModule();
    return load(module.name, module.arguments, &mixSink_);
  }
  if (chatSource_ == PA_INVALID_INDEX) {
    ModuleLoad module = chatSourceModule();
    return load(module.name, module.arguments, &chatSource_);
  }
  // The devices are a part of the same session: the lock held is theirs.
  devices_.loopLock().assertHeld();
  std::string microphone = chooseMicrophone(devices_.current(), wantMicrophone_);
  // A microphone that failed counts as none: status goes On without a loopback, and the clips
  // still reach the chat.
  if (microphone == failedMicrophone_) microphone.clear();
  // For a changed microphone the old loopback is unloaded first; the next pass loads the new one.
  if (loopback_ != PA_INVALID_INDEX && loopbackSource_ != microphone) {
    return unload(Unload::Loopback);
  }
  if (loopback_ == PA_INVALID_INDEX && !microphone.empty()) {
    loadingSource_ = microphone;
    ModuleLoad module = microphoneLoopbackModule(microphone);
    return load(module.name, module.arguments, &loopback_);
  }
  report(Status::On);
}

void ChatMicrophone::load(const char* name, const std::string& arguments, uint32_t* into) {
  pa_operation* op =
      pa_context_load_module(context_, name, arguments.c_str(), &ChatMicrophone::onLoaded, this);
  // No request left, so busy_ is not raised and nothing waits on an answer.
  if (op == nullptr) return;  // the connection is failing; disconnected() follows
  pa_operation_unref(op);
  ++busy_;
  loading_ = into;
  loadingName_ = name;
}

void ChatMicrophone::onLoaded(pa_context* context, uint32_t index, void* self) {
  auto* chat = static_cast<ChatMicrophone*>(self);
  chat->session_.loopLock().assertHeld();  // the event thread
  // The load was dropped by disconnected(); busy_ was already reset there.
  if (chat->loading_ == nullptr) return;
  --chat->busy_;
  if (index != PA_INVALID_INDEX) {
    *chat->loading_ = index;
    if (chat->loading_ == &chat->loopback_) chat->loopbackSource_ = chat->loadingSource_;
  } else if (chat->loading_ == &chat->loopback_) {
    // One microphone that cannot be opened leaves the clips in the chat.
    std::fprintf(stderr, "ravelko: the microphone %s could not be fed into the chat (%s)\n",
                 chat->loadingSource_.c_str(), pa_strerror(pa_context_errno(context)));
    chat->failedMicrophone_ = chat->loadingSource_;
  } else {
    // Without the sink or source the chat cannot work: refused_ makes reconcile unload what is
    // held and report Refused.
    chat->refuse(chat->loadingName_, pa_context_errno(context));
  }
  chat->loading_ = nullptr;
  chat->finished();
}

void ChatMicrophone::refuse(const char* module, int error) {
  refused_ = true;
  if (told_) return;
  told_ = true;
  std::fprintf(stderr,
               "ravelko: the sound server refused to load %s (%s): the chat microphone is off; "
               "clips still play to the output\n",
               module, pa_strerror(error));
}

// Lists the server's modules and unloads those `which` names, newest first,
// so nothing is left holding a device that has already gone.
void ChatMicrophone::unload(Unload which) {
  pa_operation* op = pa_context_get_module_info_list(context_, &ChatMicrophone::onModule, this);
  if (op == nullptr) return;
  pa_operation_unref(op);
  ++busy_;
  unloading_ = which;
  doomed_.clear();
}

void ChatMicrophone::onModule(pa_context* context, const pa_module_info* info, int eol,
                              void* self) {
  auto* chat = static_cast<ChatMicrophone*>(self);
  chat->session_.loopLock().assertHeld();  // the event thread
  // After a disconnect the listing's answer belongs to a dropped request.
  if (chat->context_ == nullptr) return;
  if (eol == 0) {
    if (info == nullptr || info->argument == nullptr || !isChatModule(info->argument)) return;
    uint32_t index = info->index;
    bool ours = index == chat->mixSink_ || index == chat->chatSource_ || index == chat->loopback_;
    switch (chat->unloading_) {
      // When sweeping, nothing of this connection is held yet, so every chat module listed is left
      // over.
      case Unload::Leftovers: break;
      case Unload::Ours: if (!ours) return; break;
      case Unload::Loopback: if (index != chat->loopback_) return; break;
    }
    chat->doomed_.push_back(index);
    return;
  }
  // Reverse order: listed 12, 13, 14 are unloaded as 14, 13, 12.
  for (auto it = chat->doomed_.rbegin(); it != chat->doomed_.rend(); ++it) {
    if (pa_operation* op = pa_context_unload_module(context, *it, &ChatMicrophone::onUnloaded, chat)) {
      pa_operation_unref(op);
      // One count per unload; the listing's own count comes off below. For three unloads busy_
      // goes 1, 4, 3, then reaches 0 after three onUnloaded.
      ++chat->busy_;
    }
  }
  chat->doomed_.clear();
  // Indexes are forgotten at once. busy_ still holds reconcile back until every unload has
  // answered.
  chat->forgetUnloaded();
  --chat->busy_;
  chat->finished();
}

void ChatMicrophone::forgetUnloaded() {
  switch (unloading_) {
    case Unload::Leftovers:
      swept_ = true;
      break;
    case Unload::Ours:
      mixSink_ = chatSource_ = PA_INVALID_INDEX;
      [[fallthrough]];
    case Unload::Loopback:
      loopback_ = PA_INVALID_INDEX;
      loopbackSource_.clear();
      break;
  }
}

void ChatMicrophone::onUnloaded(pa_context*, int, void* self) {
  auto* chat = static_cast<ChatMicrophone*>(self);
  chat->session_.loopLock().assertHeld();  // the event thread
  if (chat->context_ == nullptr) return;
  --chat->busy_;
  chat->finished();
}

void ChatMicrophone::finished() {
  // Wakes release's waitUntil so it can check its condition again.
  session_.wake();
  reconcile();
}

void ChatMicrophone::report(Status status) {
  // The listener hears changes only, not every pass that ends in the same status.
  if (status == status_) return;
  status_ = status;
  listener_(status);
}

}  // namespace ravelko
