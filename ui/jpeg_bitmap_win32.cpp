#include "ui/jpeg_bitmap_win32.h"

#include "ui/jpeg_error_trap.h"

namespace ravelko {
namespace {

HBITMAP makeDib(int width, int height, unsigned char** pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: scan lines in decoding order
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  *pixels = static_cast<unsigned char*>(bits);
  return bitmap;
}

}  // namespace

HBITMAP bitmapFromJpeg(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  JpegErrorTrap errors{};
  trapJpegErrors(info, errors);

  // Everything that lives across setjmp is declared before it, volatile
  // where it changes after it.
  HBITMAP volatile bitmap = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // GDI's 24-bit rows are blue, green, red.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  unsigned char* pixels = nullptr;
  if (info.output_components == 3) {
    bitmap = makeDib(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     &pixels);
  }
  if (bitmap == nullptr) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  // DIB rows are padded to four bytes.
  const std::size_t stride = (info.output_width * 3 + 3) & ~std::size_t{3};
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return bitmap;
}

}  // namespace ravelko
