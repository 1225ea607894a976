#include "audio/wasapi/render_stream.h"

#include <ks.h>
#include <ksmedia.h>
#include <mmreg.h>

namespace ravelko {
namespace {

constexpr DWORD kStreamFlags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK |
                               AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                               AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
constexpr long kHundredNanosPerMicro = 10;
// The stream's buffer where the engine's default period is all it gives:
// the clip starts from the buffer's first sample whatever its size, so
// room to spare costs no delay, and it lets the worker be late by most of
// it (a loaded machine) without a gap. Pause and reset stop the stream at
// once, not at the end of the buffer.
constexpr REFERENCE_TIME kDefaultPeriodBuffer = 100 * 1000 * kHundredNanosPerMicro;

// The usual speaker layouts for a count of channels; 0 (none stated) for
// counts without one, which the engine maps in order.
DWORD speakersFor(int channels) {
  switch (channels) {
    case 1: return SPEAKER_FRONT_CENTER;
    case 2: return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    case 4: return KSAUDIO_SPEAKER_QUAD;
    case 6: return KSAUDIO_SPEAKER_5POINT1;
    case 8: return KSAUDIO_SPEAKER_7POINT1_SURROUND;
    default: return 0;
  }
}

WAVEFORMATEXTENSIBLE pcmFormat(int rate, int channels) {
  WAVEFORMATEXTENSIBLE format{};
  format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  format.Format.nChannels = static_cast<WORD>(channels);
  format.Format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.Format.wBitsPerSample = 16;
  format.Format.nBlockAlign = static_cast<WORD>(2 * channels);
  format.Format.nAvgBytesPerSec = format.Format.nSamplesPerSec * format.Format.nBlockAlign;
  format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
  format.Samples.wValidBitsPerSample = 16;
  format.dwChannelMask = speakersFor(channels);
  format.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
  return format;
}

// The smallest period through IAudioClient3, where the system has it and
// the device grants it for this format.
bool openSmallest(IMMDevice* device, const WAVEFORMATEX& format, RenderStream* stream) {
  ComPtr<IAudioClient3> client;
  if (FAILED(device->Activate(__uuidof(IAudioClient3), CLSCTX_ALL, nullptr, client.putVoid()))) {
    return false;
  }
  UINT32 standard = 0, fundamental = 0, smallest = 0, largest = 0;
  if (FAILED(client->GetSharedModeEnginePeriod(&format, &standard, &fundamental, &smallest,
                                               &largest)) ||
      smallest == 0 ||
      FAILED(client->InitializeSharedAudioStream(kStreamFlags, smallest, &format, nullptr))) {
    return false;
  }
  stream->periodMicros = static_cast<long>(1000000LL * smallest / format.nSamplesPerSec);
  stream->smallestPeriod = true;
  *stream->client.put() = client.detach();
  return true;
}

// The engine's default period, for systems before IAudioClient3 and
// devices that refuse it. A client whose initialisation failed is not
// initialised again: this one is fresh.
bool openDefault(IMMDevice* device, const WAVEFORMATEX& format, RenderStream* stream) {
  ComPtr<IAudioClient> client;
  if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid()))) {
    return false;
  }
  REFERENCE_TIME standard = 0, smallest = 0;
  // Shared mode runs at the engine's default period.
  if (FAILED(client->GetDevicePeriod(&standard, &smallest)) ||
      FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, kStreamFlags, kDefaultPeriodBuffer, 0,
                                &format, nullptr))) {
    return false;
  }
  stream->periodMicros = static_cast<long>(standard / kHundredNanosPerMicro);
  stream->smallestPeriod = false;
  stream->client = std::move(client);
  return true;
}

}  // namespace

std::optional<RenderStream> openRenderStream(IMMDevice* device, int rate, int channels,
                                             HANDLE wanted) {
  if (device == nullptr || rate <= 0 || channels <= 0 || channels > 8) return std::nullopt;
  const WAVEFORMATEXTENSIBLE format = pcmFormat(rate, channels);
  RenderStream stream;
  if (!openSmallest(device, format.Format, &stream) &&
      !openDefault(device, format.Format, &stream)) {
    return std::nullopt;
  }
  if (FAILED(stream.client->SetEventHandle(wanted)) ||
      FAILED(stream.client->GetBufferSize(&stream.bufferFrames)) || stream.bufferFrames == 0 ||
      FAILED(stream.client->GetService(__uuidof(IAudioRenderClient), stream.render.putVoid()))) {
    return std::nullopt;
  }
  return stream;
}

}  // namespace ravelko
