#include "app/main_window_loader.h"

#include "assets/carried_assets.h"
#include "platform/encoding.h"
#include "platform/fatal_error.h"
#include "ui/jpeg_image.h"
#include "ui/window_builder.h"
#include "ui/window_description.h"

namespace ravelko {

std::unique_ptr<MainWindow> loadMainWindow() {
  const WindowDescription& description = mainWindowDescription();
  if (!isUsableDescription(description)) fatalError(textFromUtf8("载入窗口模板数据段出错!"));
  auto banner = bannerJpeg();
  std::unique_ptr<MainWindow> window =
      buildMainWindow(description, decodeJpeg(banner.data(), banner.size()));
  if (!window) fatalError(textFromUtf8("载入启动窗口失败"));
  window->setWindowIcon(programIcon());
  return window;
}

}  // namespace ravelko
