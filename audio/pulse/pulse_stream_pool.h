// Playback streams kept ready between clips: making a stream costs a round
// trip to the server, so at most one corked stream per sink waits for the
// next clip, in the format of the last, and a clip in that format only
// flushes and uncorks it. Every call: under the loop lock (see
// pulse_connection.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/sound_route.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace ravelko {

// Where a stream plays and what it carries: signed 16-bit native-endian
// frames of `channels` channels. sink empty: the server's default sink,
// followed when it changes. pinned: the stream plays on that sink or not
// at all, never on another that a server puts it on instead (a copy meant
// for the chat microphone must never reach the host's speakers).
struct StreamFormat {
  std::string sink;
  std::uint32_t rate = 44100;
  std::uint8_t channels = 2;
  bool pinned = false;
  bool operator==(const StreamFormat&) const = default;
};

// The streams a clip of that format needs on route: one to the output sink
// and, when the route has a mix sink of its own, one pinned there.
std::vector<StreamFormat> formatsFor(const SoundRoute& route, std::uint32_t rate,
                                     std::uint8_t channels);

// What a clip is told about the stream it holds.
class StreamUser {
 public:
  virtual void onWritable() = 0;
  virtual void onUnderflow() = 0;

 protected:
  ~StreamUser() = default;
};

// One stream on the server. Owned by the pool; a clip holds one while it
// plays and gives it back at its end.
class PooledStream {
 public:
  PooledStream(pa_stream* stream, StreamFormat format, pa_threaded_mainloop* loop);
  PooledStream(const PooledStream&) = delete;
  PooledStream& operator=(const PooledStream&) = delete;

  const StreamFormat& format() const { return format_; }
  bool ready() const;
  // Failed, or released by the pool: never usable again.
  bool gone() const;
  // How many bytes may be written now without waiting for the server.
  std::size_t room() const;
  // Hands the server head and then tail, copied straight into the
  // library's own buffers (which go to the server without another copy).
  // False when the server connection failed.
  bool write(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);
  void cork(bool corked);
  // Uncorks and starts playing at once.
  void start();
  // The buffer the server granted, in microseconds (0 before ready).
  long bufferMicros() const;
  pa_stream* stream() const { return stream_; }

 private:
  friend class PulseStreamPool;
  static void onState(pa_stream*, void* self);
  static void onWritable(pa_stream*, std::size_t, void* self);
  static void onUnderflow(pa_stream*, void* self);
  // Cork and flush: silent, empty, ready for the next clip.
  void rewind();
  // Removes the stream from the server; false when that has to wait for
  // the server's answer to its creation.
  bool release();

  pa_stream* stream_;
  const StreamFormat format_;
  pa_threaded_mainloop* const loop_;
  StreamUser* user_ = nullptr;
  bool lent_ = false;
  bool doomed_ = false;  // to be removed once the server has made it
  // What may be written before the server's first request after the buffer
  // was emptied: the server asks for data only when its sink next wakes
  // (seconds for an idle null sink), and an empty buffer takes a whole
  // target length.
  std::size_t freshBytes_ = 0;
  std::size_t targetBytes_ = 0;
};

class PulseStreamPool {
 public:
  explicit PulseStreamPool(pa_threaded_mainloop* loop) : loop_(loop) {}
  PulseStreamPool(const PulseStreamPool&) = delete;
  PulseStreamPool& operator=(const PulseStreamPool&) = delete;
  ~PulseStreamPool() { releaseAll(); }

  // A stream for format, lent to user: the waiting one when it matches,
  // else a new one (still connecting; the waiting one for that sink is
  // released). Null when no stream can be made.
  std::shared_ptr<PooledStream> lend(pa_context* context, const StreamFormat& format,
                                     StreamUser* user);
  // Silences, empties and keeps the stream for the next clip, or releases
  // it when it is broken, another already waits for its sink, or it is not
  // reusable (its state on the server is in doubt; the next prepare makes
  // a fresh one).
  void giveBack(const std::shared_ptr<PooledStream>& stream, bool reusable = true);
  // Keeps one corked stream waiting for each of formats (one per sink);
  // waiting streams for other sinks or formats are released.
  void prepare(pa_context* context, const std::vector<StreamFormat>& formats);
  // Releases every stream (the connection is gone or going).
  void releaseAll();
  // The format of the last stream lent.
  std::uint32_t lastRate() const { return lastRate_; }
  std::uint8_t lastChannels() const { return lastChannels_; }

 private:
  std::shared_ptr<PooledStream> make(pa_context* context, const StreamFormat& format);
  void forget(const std::shared_ptr<PooledStream>& stream);
  // Drops the released streams that were waiting for their creation.
  void sweep();

  pa_threaded_mainloop* const loop_;
  std::vector<std::shared_ptr<PooledStream>> streams_;
  std::vector<std::shared_ptr<PooledStream>> doomed_;
  // The effect clips are 44.1 kHz; mono clips are widened to stereo, so one
  // format serves the board and most songs.
  std::uint32_t lastRate_ = 44100;
  std::uint8_t lastChannels_ = 2;
};

}  // namespace ravelko
