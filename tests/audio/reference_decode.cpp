/*
 * Decodes a whole file into interleaved signed 16-bit samples, with its rate and channel count, by
 * one of two libraries: mpg123 for MPEG audio, libsndfile for the rest. The mpg123 path also keeps
 * the samples that came while the stream still had its first format. The libsndfile path has one
 * format per file, so both sample lists end up the same there. fixture joins the compiled-in
 * fixture folder with a file name.
 */
#include "tests/audio/reference_decode.h"

#include <mpg123.h>
#include <sndfile.h>

namespace ravelko::testing {

Decoded referenceDecode(const std::string& file) {
  Decoded out;
  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr) return out;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // All output formats are cleared, and then only signed 16-bit mono or stereo is allowed at each
  // rate mpg123 lists, so the buffer can always be read as int16 samples.
  mpg123_format_none(handle);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if (mpg123_open(handle, file.c_str()) == MPG123_OK) {
    unsigned char buffer[16384];
    bool inFirstFormat = true;
    for (;;) {
      std::size_t done = 0;
      const int status = mpg123_read(handle, buffer, sizeof buffer, &done);
      const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
      // The bytes from each read are kept whatever the status says, and done / 2 turns bytes into
      // 16-bit samples.
      out.samples.insert(out.samples.end(), samples, samples + done / 2);
      if (inFirstFormat) {
        out.firstFormatSamples.insert(out.firstFormatSamples.end(), samples, samples + done / 2);
      }
      if (status == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(handle, &rate, &channels, &encoding);
        if (out.rate == 0) {
          out.rate = static_cast<int>(rate);
          out.channels = channels;
        }
        // After a format change, samples count as first-format only while the rate and channels
        // match the first ones, so a switch away and back resumes collecting.
        inFirstFormat = out.rate == rate && out.channels == channels;
      } else if (status != MPG123_OK) {
        break;
      }
    }
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return out;
}

Decoded sndfileReferenceDecode(const std::string& file) {
  Decoded out;
  SF_INFO info{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  if (handle == nullptr) return out;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Without this, float data in the range ±1.0 would read as near-zero shorts; it is scaled to
    // full scale instead.
    sf_command(handle, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  }
  sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  out.rate = info.samplerate;
  out.channels = info.channels;
  std::vector<std::int16_t> block(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t frames = sf_readf_short(handle, block.data(), 4096);
    if (frames <= 0) break;
    // sf_readf_short counts frames, so frames * channels samples are valid.
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + frames * info.channels);
  }
  sf_close(handle);
  out.firstFormatSamples = out.samples;
  return out;
}

std::string fixture(const std::string& name) {
  return std::string(RAVELKO_AUDIO_FIXTURES) + "/" + name;
}

}  // namespace ravelko::testing
