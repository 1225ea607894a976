// One clip's stream on a render device: WASAPI shared mode, event-driven,
// in 16-bit PCM at the clip's own rate and channels (the engine converts to
// the device's format), with the smallest period the device allows.
#pragma once

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <optional>

#include "audio/wasapi/com_ptr.h"

namespace ravelko {

struct RenderStream {
  ComPtr<IAudioClient> client;
  ComPtr<IAudioRenderClient> render;
  UINT32 bufferFrames = 0;
  // The engine's period for this stream, in microseconds.
  long periodMicros = 0;
  // Whether the period is the device's smallest, granted through
  // IAudioClient3 (otherwise the engine's default period).
  bool smallestPeriod = false;
};

// The stream, initialised but not started; `wanted` is set each time the
// device wants audio. Nothing when the device refuses. The caller has
// entered COM.
std::optional<RenderStream> openRenderStream(IMMDevice* device, int rate, int channels,
                                             HANDLE wanted);

}  // namespace ravelko
