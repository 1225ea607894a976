/*
 * Runs one import as a chain of steps, each returning early with failedAt naming the step that
 * stopped it: decode and measure, then copy into the sounds folder, then write board.ini. The
 * copy's path feeds the write, and a failed write removes that copy again.
 */
#include "effects/sound_import.h"

#include "board/loudness.h"

namespace ravelko {

SoundImportOutcome importSound(const std::string& source, CellAddress cell, const BoardFile& board,
                               const SoundLibrary& sounds, const std::atomic<bool>& stop,
                               UpdateStamps* stamps) {
  SoundImportOutcome outcome;
  const DecodedClip clip = decodeWholeClip(source, ClipLimits{}, stop);
  std::optional<double> gain;
  if (clip.error == ClipError::kNone) {
    // The meter takes frames, not samples: the interleaved samples divided by channels, so 88200
    // stereo samples count as 44100 frames.
    const auto loudness = measureLoudness(clip.samples.data(), clip.samples.size() / clip.channels,
                                          static_cast<unsigned>(clip.channels),
                                          static_cast<unsigned>(clip.rate));
    if (loudness) gain = gainFor(*loudness);
  }
  if (clip.error != ClipError::kNone || !gain) {
    outcome.failedAt = SoundImportOutcome::Step::kDecode;
    // What the decoder heard but the meter finds no loudness in is silence.
    outcome.clipError = clip.error != ClipError::kNone ? clip.error : ClipError::kSilent;
    return outcome;
  }
  // Reached only with a decoded, audible clip and a gain in hand.
  outcome.copy = sounds.importCopy(source);
  if (!outcome.copy.ok()) {
    outcome.failedAt = SoundImportOutcome::Step::kCopy;
    return outcome;
  }
  outcome.write = board.setSound(cell, outcome.copy.copyPath, *gain, stamps);
  if (outcome.write != BoardWrite::written) {
    // Nothing stays behind: the copy goes unless a cell already played it.
    sounds.discardCopy(outcome.copy.copyPath, soundsInUse(board.readAll()));
    outcome.failedAt = SoundImportOutcome::Step::kStore;
    return outcome;
  }
  // Set only here, so every failed outcome keeps gainDb at 0.
  outcome.gainDb = *gain;
  return outcome;
}

}  // namespace ravelko
