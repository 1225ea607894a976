// Brackets one file-system call for a FileCallWatch (clip_file_*.cpp).
#pragma once

#include "audio/decode/clip_file.h"

namespace ravelko {

// Tells the watch around its scope, also when the call throws.
class InFileCall {
 public:
  explicit InFileCall(FileCallWatch& watch) : watch_(watch) { watch_.enteringFileCall(); }
  ~InFileCall() { watch_.leftFileCall(); }
  InFileCall(const InFileCall&) = delete;
  InFileCall& operator=(const InFileCall&) = delete;

 private:
  FileCallWatch& watch_;
};

}  // namespace ravelko
