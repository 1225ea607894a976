// The render devices the host can choose in the sound menu.
#pragma once

#include <string>
#include <vector>

namespace ravelko {

struct RenderDevice {
  std::string id;    // the endpoint id, for SoundRoute::outputSink (UTF-8)
  std::string name;  // as the system shows it (UTF-8)
};

// The active render devices, the default first. Empty when there are none
// or the system cannot say. Asks the system's device list (a local call,
// not the sound engine) on a thread of its own, so the caller's COM
// apartment stays as it is.
std::vector<RenderDevice> renderDevices();

}  // namespace ravelko
