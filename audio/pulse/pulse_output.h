// The sound server's default sink, through the PulseAudio client API (served
// by PulseAudio and by PipeWire alike).
//
// Why not the ALSA "default" PCM: when the server is reached through ALSA's
// pulse plug-in, snd_pcm_open waits for the server's handshake, and drain
// and close wait for its replies, each without a time limit, and nothing
// lets another thread cut those waits short. A stalled server would hold the
// worker, and with it RemovePlayer and the GUI thread, for ever. Here every
// wait is ours: the client's own event thread does the I/O, and the worker
// sleeps on the event loop's condition, woken by the server's replies, by a
// time limit, or by reset.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "audio/audio_output.h"
#include "audio/sound_route.h"

namespace ravelko {

// Watches one output for a benchmark or a test; the program installs none.
// Every call comes on the clip's worker or on the event thread, with the
// event loop's lock held, and must return at once.
class PulseOutputObserver {
 public:
  virtual ~PulseOutputObserver() = default;
  // The clip's streams are ready; the server granted the output stream a
  // playback buffer of bufferMicros.
  virtual void opened(long bufferMicros) = 0;
  // Samples were handed over on a running stream (or the uncork made those
  // handed over while corked sound), at `at`. Said for every hand-over.
  virtual void queued(std::chrono::steady_clock::time_point at) = 0;
  // The server ran out of audio in the middle of the clip, at `at`.
  virtual void underrun(std::chrono::steady_clock::time_point at) = 0;
};
// Gives each output made its observer (null: none).
using PulseObserverFactory = std::function<std::shared_ptr<PulseOutputObserver>()>;

// Outputs that share one connection to the server and one event thread
// (pulse_connection.h), which start connecting when the factory is made, off
// the calling thread, and end when the factory and its last output are
// gone. A connection the server has dropped is made afresh (by the next open
// or within a second), so sound comes back by itself once the server does.
//
// An output is made at its clip's play(), and that moment counts: a clip
// that has not started sounding 250 ms later (the server has not answered
// since) is dropped in silence, and one whose server then stops answering
// for 250 ms is given up. Each output holds at most one stream per sink,
// lent from streams kept corked and ready between clips, and none once it
// is reset or closed.
OutputFactory pulseOutputs();
// The same, with each clip sent where routing says at the clip's open: to
// outputSink (empty: the default sink, followed when it changes), and a
// copy in step to mixSink when that is set and present, at volumePercent
// (applied to our samples only, never to a sink).
// watch, when given, is asked for each output's observer as it is made.
OutputFactory pulseOutputs(std::shared_ptr<const SoundRouting> routing,
                           PulseObserverFactory watch = nullptr);

// One output with a connection of its own, connecting from its making.
std::unique_ptr<AudioOutput> makePulseOutput(std::shared_ptr<PulseOutputObserver> observer = nullptr);

}  // namespace ravelko
