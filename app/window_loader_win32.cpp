#include "app/window_loader_win32.h"

#include <cstddef>

#include "platform/encoding.h"
#include "platform/fatal_error.h"
#include "ui/jpeg_bitmap_win32.h"
#include "ui/window_builder_win32.h"
#include "ui/window_description.h"

// The banner picture, embedded by the build (cmake/Embed.cmake).
extern const unsigned char kBannerJpeg[];
extern const std::size_t kBannerJpegSize;

namespace ravelko {

std::unique_ptr<MainWindow> loadMainWindow(HINSTANCE instance) {
  if (!isUsableDescription(mainWindowDescription())) {
    fatalError(textFromUtf8("载入窗口模板数据段出错!"));
  }
  // The screen the window starts on; the manifest makes the program aware
  // of each screen's own scale.
  const UINT dpi = GetDpiForSystem();
  std::unique_ptr<MainWindow> window = buildMainWindow(
      mainWindowDescription(), bitmapFromJpeg(kBannerJpeg, kBannerJpegSize), instance, dpi);
  if (!window) fatalError(textFromUtf8("载入启动窗口失败"));
  return window;
}

}  // namespace ravelko
