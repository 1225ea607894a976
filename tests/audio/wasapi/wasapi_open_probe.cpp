// Figures for the record, not a test: for each of a number of clips, the
// time from the output's making (the clip's play()) and from open() to the
// stream being ready and to its first samples being handed to the device
// and started, and the period and buffer the device gave. Run as the tests
// are (run-wasapi-tests.sh); prints the render devices, one line per clip
// and the medians.
//
//   wasapi_open_probe.exe [clips]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/wasapi/render_devices.h"
#include "audio/wasapi/wasapi_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Seen {
  Clock::time_point opened, first;
  long periodMicros = 0, bufferMicros = 0;
  bool smallest = false;
};
Seen seen;

const ravelko::WasapiOutputWatch watch{
    [](Clock::time_point at, long period, long buffer, bool smallest) {
      seen.opened = at;
      seen.periodMicros = period;
      seen.bufferMicros = buffer;
      seen.smallest = smallest;
    },
    [](Clock::time_point at) { seen.first = at; }};

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int clips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  for (const auto& device : ravelko::renderDevices()) {
    std::printf("device %s  %s\n", device.name.c_str(), device.id.c_str());
  }
  ravelko::watchWasapiOutputs(&watch);
  const auto outputs = ravelko::wasapiOutputs(std::make_shared<ravelko::SoundRouting>());
  const std::vector<std::int16_t> silence(2 * 1152, 0);
  std::vector<double> toReady, toFirst, openToFirst;
  std::printf("clip  play->ready  play->first  open->first  period  buffer  smallest\n");
  for (int i = 0; i < clips; ++i) {
    seen = {};
    const auto played = Clock::now();
    auto output = outputs();
    const auto opening = Clock::now();
    if (!output->open(48000, 2) || !output->write(silence.data(), 1152)) {
      std::printf("%4d  failed\n", i);
      continue;
    }
    output->close();
    toReady.push_back(millis(seen.opened - played));
    toFirst.push_back(millis(seen.first - played));
    openToFirst.push_back(millis(seen.first - opening));
    std::printf("%4d  %8.2f ms  %8.2f ms  %8.2f ms  %5.2f ms  %5.2f ms  %s\n", i, toReady.back(),
                toFirst.back(), openToFirst.back(), seen.periodMicros / 1000.0,
                seen.bufferMicros / 1000.0, seen.smallest ? "yes" : "no");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("median  play->ready %.2f ms  play->first %.2f ms  open->first %.2f ms  (%zu clips)\n",
              median(toReady), median(toFirst), median(openToFirst), toFirst.size());
  return toFirst.empty() ? 1 : 0;
}
