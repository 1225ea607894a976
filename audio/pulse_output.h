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
// connect time limit, or by reset.
#pragma once

#include <chrono>
#include <memory>

#include "audio/audio_output.h"

namespace ravelko {

// Outputs that share one connection to the server and one event thread,
// made on first use and ended when the factory and its last output are gone.
// A connection the server has dropped is made afresh by the next open, so
// sound comes back by itself once a server that was away runs again.
OutputFactory pulseOutputs();

// One output with a connection of its own.
std::unique_ptr<AudioOutput> makePulseOutput();

// What the benchmarks read of a PulseAudio output.
struct PulseOutputFigures {
  long bufferMicros = 0;  // the playback buffer the server granted
  int underruns = 0;      // times the server ran out of audio
  std::chrono::steady_clock::time_point firstQueued{};  // first sample handed over
};
PulseOutputFigures figuresOf(const AudioOutput& pulseOutput);

}  // namespace ravelko
