// What the stand-in skinning library saw of its SkinH_AttachRes calls. The
// test reads it through the stand-in's export "recordedAttach".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AttachRecord {
  int calls = 0;
  const unsigned char* data = nullptr;  // the last call's pointer (not to be followed)
  int size = -1;
  std::vector<std::uint8_t> bytes;  // copied during the call
  std::string text;
  int reserved[3] = {-1, -1, -1};
};

using RecordedAttachFunction = const AttachRecord* (*)();
