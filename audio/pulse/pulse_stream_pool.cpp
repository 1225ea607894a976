#include "audio/pulse/pulse_stream_pool.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

#include "audio/pulse/pulse_operation.h"

namespace ravelko {
namespace {

// The playback buffer: small, so that a clip starts and stops at once.
constexpr pa_usec_t kTargetLatency = 20 * PA_USEC_PER_MSEC;
// How much must have played before the server asks for more: nearly half
// the buffer, so about half as many wake-ups as the server's own choice (a
// quarter), with 11 ms left to answer in. At 10 ms the server grows the
// buffer past 20 ms.
constexpr pa_usec_t kRequestSize = 9 * PA_USEC_PER_MSEC;

// Copies bytes [from, from + count) of head followed by tail into `into`.
void copyJoined(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                std::size_t from, std::size_t count, std::uint8_t* into) {
  if (from < head.size()) {
    const std::size_t fromHead = std::min(count, head.size() - from);
    std::memcpy(into, head.data() + from, fromHead);
    into += fromHead;
    count -= fromHead;
    from = head.size();
  }
  if (count > 0) std::memcpy(into, tail.data() + (from - head.size()), count);
}

}  // namespace

PooledStream::PooledStream(pa_stream* stream, StreamFormat format, pa_threaded_mainloop* loop)
    : stream_(stream), format_(std::move(format)), loop_(loop) {
  pa_stream_set_state_callback(stream_, &PooledStream::onState, this);
  pa_stream_set_write_callback(stream_, &PooledStream::onWritable, this);
  pa_stream_set_underflow_callback(stream_, &PooledStream::onUnderflow, this);
}

void PooledStream::onState(pa_stream*, void* self) {
  auto* stream = static_cast<PooledStream*>(self);
  if (stream->doomed_) {
    stream->release();
    return;  // the pool drops it at its next sweep
  }
  // A server may put a stream whose sink is absent on another (PipeWire
  // does): a pinned one is not played there.
  const char* device = stream->ready() ? pa_stream_get_device_name(stream->stream_) : nullptr;
  if (stream->ready() && stream->format_.pinned &&
      (device == nullptr || stream->format_.sink != device)) {
    stream->doomed_ = true;
    stream->release();
    pa_threaded_mainloop_signal(stream->loop_, 0);
    return;
  }
  if (stream->ready() && stream->targetBytes_ == 0) {
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream->stream_)) {
      stream->targetBytes_ = granted->tlength;
      stream->freshBytes_ = granted->tlength;
    }
  }
  pa_threaded_mainloop_signal(stream->loop_, 0);
}

void PooledStream::onWritable(pa_stream*, std::size_t, void* self) {
  auto* stream = static_cast<PooledStream*>(self);
  if (stream->user_ != nullptr) stream->user_->onWritable();
}

void PooledStream::onUnderflow(pa_stream*, void* self) {
  auto* stream = static_cast<PooledStream*>(self);
  if (stream->user_ != nullptr) stream->user_->onUnderflow();
}

bool PooledStream::ready() const {
  return stream_ != nullptr && !doomed_ && pa_stream_get_state(stream_) == PA_STREAM_READY &&
         pa_context_get_state(pa_stream_get_context(stream_)) == PA_CONTEXT_READY;
}

bool PooledStream::gone() const {
  return stream_ == nullptr || doomed_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
         !PA_CONTEXT_IS_GOOD(pa_context_get_state(pa_stream_get_context(stream_)));
}

std::size_t PooledStream::room() const {
  if (!ready()) return 0;
  const std::size_t writable = pa_stream_writable_size(stream_);
  if (writable == static_cast<std::size_t>(-1)) return 0;
  return std::max(writable, freshBytes_);
}

bool PooledStream::write(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
  if (!ready()) return false;
  const std::size_t size = head.size() + tail.size();
  freshBytes_ -= std::min(freshBytes_, size);
  for (std::size_t done = 0; done < size;) {
    // The library may lend less than asked for (one block of its pool).
    void* buffer = nullptr;
    std::size_t lent = size - done;
    if (pa_stream_begin_write(stream_, &buffer, &lent) != 0 || buffer == nullptr || lent == 0) {
      return false;
    }
    lent = std::min(lent, size - done);
    copyJoined(head, tail, done, lent, static_cast<std::uint8_t*>(buffer));
    if (pa_stream_write(stream_, buffer, lent, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
      pa_stream_cancel_write(stream_);
      return false;
    }
    done += lent;
  }
  return true;
}

void PooledStream::cork(bool corked) {
  if (ready()) dropOperation(pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr));
}

void PooledStream::start() {
  if (!ready()) return;
  dropOperation(pa_stream_cork(stream_, 0, nullptr, nullptr));
  // Plays what is there even below the prebuffer mark, and has the sink
  // render now rather than at its next wake-up (an idle sink sleeps long).
  dropOperation(pa_stream_trigger(stream_, nullptr, nullptr));
}

long PooledStream::bufferMicros() const {
  if (!ready()) return 0;
  return static_cast<long>(pa_bytes_to_usec(targetBytes_, pa_stream_get_sample_spec(stream_)));
}

void PooledStream::rewind() {
  if (!ready()) return;
  // Cork first: silence at once; the flush then drops what the server still
  // holds, so nothing of it is heard later. Neither waits for an answer.
  dropOperation(pa_stream_cork(stream_, 1, nullptr, nullptr));
  dropOperation(pa_stream_flush(stream_, nullptr, nullptr));
  freshBytes_ = targetBytes_;
}

bool PooledStream::release() {
  user_ = nullptr;
  if (stream_ == nullptr) return true;
  if (pa_stream_get_state(stream_) == PA_STREAM_CREATING &&
      PA_CONTEXT_IS_GOOD(pa_context_get_state(pa_stream_get_context(stream_)))) {
    // The server has not answered the creation yet, and a stream cannot be
    // removed before it has: it is removed as soon as that answer comes
    // (onState), however long the server is away.
    doomed_ = true;
    return false;
  }
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  // Only queues a request: the server removes the stream when it next
  // reads, however long it is away.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  return true;
}

std::shared_ptr<PooledStream> PulseStreamPool::lend(pa_context* context, const StreamFormat& format,
                                                    StreamUser* user) {
  std::shared_ptr<PooledStream> chosen;
  for (const auto& stream : streams_) {
    if (!stream->lent_ && !stream->gone() && stream->format() == format) chosen = stream;
  }
  if (!chosen) {
    // The stream waiting for this sink is of another format: one stream per
    // sink is all the server gets from us while nothing sounds.
    std::vector<std::shared_ptr<PooledStream>> idle;
    for (const auto& stream : streams_) {
      if (!stream->lent_ && stream->format().sink == format.sink) idle.push_back(stream);
    }
    for (const auto& stream : idle) forget(stream);
    chosen = make(context, format);
    if (!chosen) return nullptr;
  }
  chosen->lent_ = true;
  chosen->user_ = user;
  lastRate_ = format.rate;
  lastChannels_ = format.channels;
  return chosen;
}

void PulseStreamPool::giveBack(const std::shared_ptr<PooledStream>& stream, bool reusable) {
  stream->user_ = nullptr;
  stream->lent_ = false;
  const bool another = std::any_of(streams_.begin(), streams_.end(), [&](const auto& other) {
    return other != stream && !other->lent_ && other->format().sink == stream->format().sink;
  });
  if (!reusable || another || stream->gone()) {
    forget(stream);
  } else {
    stream->rewind();
  }
}

void PulseStreamPool::prepare(pa_context* context, const std::vector<StreamFormat>& formats) {
  std::vector<std::shared_ptr<PooledStream>> unwanted;
  for (const auto& stream : streams_) {
    if (stream->lent_) continue;
    if (stream->gone() ||
        std::find(formats.begin(), formats.end(), stream->format()) == formats.end()) {
      unwanted.push_back(stream);
    }
  }
  for (const auto& stream : unwanted) forget(stream);
  for (const auto& format : formats) {
    // A stream lent to a clip comes back at the clip's end.
    const bool held = std::any_of(streams_.begin(), streams_.end(), [&](const auto& stream) {
      return stream->format().sink == format.sink && !stream->gone();
    });
    if (!held) make(context, format);
  }
}

void PulseStreamPool::releaseAll() {
  for (const auto& stream : streams_) stream->release();
  streams_.clear();
  sweep();
}

void PulseStreamPool::sweep() {
  std::erase_if(doomed_, [](const auto& stream) { return stream->release(); });
}

std::shared_ptr<PooledStream> PulseStreamPool::make(pa_context* context,
                                                    const StreamFormat& format) {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, format.rate, format.channels};
  if (context == nullptr || !pa_sample_spec_valid(&spec)) return nullptr;
  pa_stream* raw = pa_stream_new(context, "clip", &spec, nullptr);
  if (raw == nullptr) return nullptr;
  auto stream = std::make_shared<PooledStream>(raw, format, loop_);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestSize, &spec));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED |
                                     (format.pinned ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS));
  const char* sink = format.sink.empty() ? nullptr : format.sink.c_str();
  if (pa_stream_connect_playback(raw, sink, &attr, flags, nullptr, nullptr) < 0) {
    stream->release();
    return nullptr;
  }
  streams_.push_back(stream);
  return stream;
}

void PulseStreamPool::forget(const std::shared_ptr<PooledStream>& stream) {
  if (!stream->release()) doomed_.push_back(stream);
  std::erase(streams_, stream);
  sweep();
}

std::vector<StreamFormat> formatsFor(const SoundRoute& route, std::uint32_t rate,
                                     std::uint8_t channels) {
  std::vector<StreamFormat> formats{{route.outputSink, rate, channels}};
  if (!route.mixSink.empty() && route.mixSink != route.outputSink) {
    formats.push_back({route.mixSink, rate, channels, /*pinned=*/true});
  }
  return formats;
}

}  // namespace ravelko
