// The clips' output on Windows: WASAPI shared mode, event-driven, one
// stream per clip on the default render device (followed when it changes)
// or on the endpoint the route names.
//
// An output is made at its clip's play(), and that moment counts: a clip
// whose stream is not ready 250 ms later is dropped in silence. A device
// removed under a clip ends it at once, in silence; one that stops taking
// audio without a word does after a second. The next clip opens on
// whatever device is there then.
#pragma once

#include <chrono>
#include <memory>

#include "audio/audio_output.h"
#include "audio/sound_route.h"

namespace ravelko {

// Each clip goes where routing says at the clip's open: to outputSink (an
// endpoint id, UTF-8; empty: the default render device), at volumePercent
// (applied to our samples, never to the device). mixSink has no meaning
// here: Windows has no virtual device to mix into.
OutputFactory wasapiOutputs(std::shared_ptr<const SoundRouting> routing);

// Watches every output for a benchmark or a test; the program installs
// none. Calls come on the clip's worker and must return at once.
struct WasapiOutputWatch {
  // The clip's stream is ready to take samples at `at`: the engine's period
  // and the stream's buffer in microseconds; smallestPeriod when the device
  // granted its smallest period through IAudioClient3.
  void (*opened)(std::chrono::steady_clock::time_point at, long periodMicros, long bufferMicros,
                 bool smallestPeriod) = nullptr;
  // The clip's first samples were handed to the device and its stream
  // started, at `at`.
  void (*firstSamples)(std::chrono::steady_clock::time_point at) = nullptr;
};
// Installs watch (which must outlive every output; null: none) for the
// outputs' next calls.
void watchWasapiOutputs(const WasapiOutputWatch* watch);

}  // namespace ravelko
