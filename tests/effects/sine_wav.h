// A sound for the import to take: a mono 16-bit PCM WAV of a sine, written
// out field by field.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace ravelko::testing {

inline void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// amplitude: 1.0 is full scale.
inline std::string sineWav(double hertz, double seconds, double amplitude) {
  constexpr std::uint32_t kRate = 44100;
  const auto frames = static_cast<std::uint32_t>(seconds * kRate);
  std::string bytes = "RIFF";
  appendLittleEndian(bytes, 36 + frames * 2, 4);
  bytes += "WAVEfmt ";
  appendLittleEndian(bytes, 16, 4);
  appendLittleEndian(bytes, 1, 2);  // PCM
  appendLittleEndian(bytes, 1, 2);  // one channel
  appendLittleEndian(bytes, kRate, 4);
  appendLittleEndian(bytes, kRate * 2, 4);
  appendLittleEndian(bytes, 2, 2);
  appendLittleEndian(bytes, 16, 2);
  bytes += "data";
  appendLittleEndian(bytes, frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double sample = amplitude * std::sin(2 * std::numbers::pi * hertz * i / kRate);
    appendLittleEndian(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)),
                       2);
  }
  return bytes;
}

}  // namespace ravelko::testing
