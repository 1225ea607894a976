/*
 * Decodes a JPEG held in memory into an RGB888 QImage, one scan line at a time. Any fatal libjpeg
 * error longjmps back to the setjmp, which frees the decoder and returns a null image.
 */
#include "ui/jpeg_image.h"

#include "ui/jpeg_error_trap.h"

namespace ravelko {

QImage decodeJpeg(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return {};
  jpeg_decompress_struct info{};
  JpegErrorTrap errors{};
  trapJpegErrors(info, errors);

  // Everything that lives across setjmp is declared before it.
  QImage image;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // Only three-component output is copied, since the image has three bytes per pixel; any other
  // count gives a null image.
  if (info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
  while (info.output_scanline < info.output_height) {
    // Each scan line is decoded straight into the image's own row.
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

}  // namespace ravelko
