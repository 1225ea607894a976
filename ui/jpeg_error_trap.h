// libjpeg reports a fatal error by calling error_exit, which must not
// return: the decoder jumps back out of it to the setjmp on the trap's jump
// buffer, which the decoding function itself must make. Warnings about
// damaged data stay quiet.
#pragma once

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ravelko {

struct JpegErrorTrap {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Makes info report its errors through trap; trap outlives the decoding.
inline void trapJpegErrors(jpeg_decompress_struct& info, JpegErrorTrap& trap) {
  info.err = jpeg_std_error(&trap.base);
  trap.base.error_exit = [](j_common_ptr failed) {
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(failed->err)->jump, 1);
  };
  trap.base.emit_message = [](j_common_ptr, int) {};
}

}  // namespace ravelko
