// Records sources of the sound server side by side and prints when each
// sound began in them, on one clock (CLOCK_MONOTONIC, the clock of Python's
// time.monotonic), so that a script can compare the same sound's arrival on
// two paths, or a click's time with a sound's.
//
//   chat_onsets <seconds> <threshold> <source>...
//
// Prints "<source> <seconds>" per onset: a sample louder than threshold
// captured at least 150 ms after the last loud one (an idle sink's monitor
// hands over nothing, so silence is told by the clock, not by samples). The time is when that sample was
// captured: the arrival of its fragment less the stream's reported latency
// and the samples that followed it in the fragment.
#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kQuiet = 0.150;

double monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Recorder {
  std::string source;
  int threshold = 0;
  pa_stream* stream = nullptr;
  double lastLoud = -1e9;  // when the last loud sample was captured
  std::vector<double> onsets;
};

void onRead(pa_stream* stream, size_t, void* data) {
  auto* recorder = static_cast<Recorder*>(data);
  double arrived = monotonicNow();
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) != 0 || negative) latency = 0;
  const void* bytes = nullptr;
  size_t length = 0;
  while (pa_stream_peek(stream, &bytes, &length) == 0 && length > 0) {
    size_t frames = length / sizeof(int16_t);
    if (bytes != nullptr) {
      auto* samples = static_cast<const int16_t*>(bytes);
      for (size_t i = 0; i < frames; ++i) {
        if (std::abs(samples[i]) <= recorder->threshold) continue;
        double captured = arrived - static_cast<double>(latency) / 1e6 -
                          static_cast<double>(frames - 1 - i) / kRate;
        if (captured - recorder->lastLoud >= kQuiet) recorder->onsets.push_back(captured);
        recorder->lastLoud = captured;
      }
    }
    pa_stream_drop(stream);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <seconds> <threshold> <source>...\n", argv[0]);
    return 2;
  }
  double seconds = std::atof(argv[1]);
  int threshold = std::atoi(argv[2]);
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "chat_onsets");
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
  while (pa_context_get_state(context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return 1;
    pa_mainloop_iterate(loop, 1, nullptr);
  }
  pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (int i = 3; i < argc; ++i) {
    auto recorder = std::make_unique<Recorder>();
    recorder->source = argv[i];
    recorder->threshold = threshold;
    recorder->stream = pa_stream_new(context, "onsets", &spec, nullptr);
    pa_stream_set_read_callback(recorder->stream, &onRead, recorder.get());
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(2 * PA_USEC_PER_MSEC, &spec));
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                PA_STREAM_INTERPOLATE_TIMING |
                                                PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(recorder->stream, argv[i], &attr, flags) < 0) return 1;
    recorders.push_back(std::move(recorder));
  }
  std::printf("ready\n");
  std::fflush(stdout);
  double end = monotonicNow() + seconds;
  while (monotonicNow() < end) pa_mainloop_iterate(loop, 1, nullptr);
  for (auto& recorder : recorders) {
    for (double onset : recorder->onsets) std::printf("%s %.6f\n", recorder->source.c_str(), onset);
    pa_stream_disconnect(recorder->stream);
    pa_stream_unref(recorder->stream);
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return 0;
}
