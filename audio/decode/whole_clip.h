// A whole audio file decoded at once, for taking a host's own sound into the
// board: what the import checks, measures and keeps. Slow on long files, so
// it runs on a worker thread, never on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelko {

struct ClipLimits {
  std::uint64_t maxFileBytes = 100'000'000;  // 100 MB
  double maxSeconds = 600.0;                 // 10 minutes
  // A clip whose every sample is at most this far from zero is silent:
  // 3 is about -80 dBFS, below hiss and dither.
  int silentAtOrBelow = 3;
};

// Why a file cannot be taken. Checked in this order:
enum class ClipError {
  kNone,
  kUnreadable,   // cannot be opened or read: absent, no permission, or no
                 // ordinary file (a folder, a FIFO, a device, a socket);
                 // refused without waiting on a writer
  kTooLarge,     // the file has more than maxFileBytes bytes
  kEmpty,        // the file has no bytes, or its audio has no samples
  kNotAudio,     // no WAV, FLAC, Ogg Vorbis, Opus or MPEG audio in its content
  kUndecodable,  // that kind of audio, but the decoder cannot make sense of
                 // it, or it has more than two channels
  kTooLong,      // more than maxSeconds of audio (decoding stops there)
  kSilent,       // every sample within silentAtOrBelow of zero
  kStopped,      // stop was set before the decode finished
};

struct DecodedClip {
  ClipError error = ClipError::kNone;
  int rate = 0;                       // samples per second
  int channels = 0;                   // 1 or 2
  std::vector<std::int16_t> samples;  // interleaved; empty unless error is kNone
  double seconds() const {
    return rate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0;
  }
};

// The file at utf8Path decoded whole by the player's own decoders, chosen by
// content as the player chooses them (clip_decoder.h): the samples are the
// ones the player hands its device. Waits on the file system (call it on a
// worker); stop, set from another thread, ends it at its next read.
DecodedClip decodeWholeClip(const std::string& utf8Path, const ClipLimits& limits,
                            const std::atomic<bool>& stop);

}  // namespace ravelko
