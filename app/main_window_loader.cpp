/*
 * Builds the main window from the carried description, the decoded banner and the program icon.
 * loadMainWindow checks the description before building anything, so an unusable description and a
 * failed build stop the program with different fatal messages.
 */
#include "app/main_window_loader.h"

#include "assets/carried_assets.h"
#include "platform/encoding.h"
#include "platform/fatal_error.h"
#include "ui/jpeg_image.h"
#include "ui/window_builder.h"
#include "ui/window_description.h"

namespace ravelko {

std::unique_ptr<MainWindow> buildCarriedMainWindow() {
  auto banner = bannerJpeg();
  std::unique_ptr<MainWindow> window =
      buildMainWindow(mainWindowDescription(), decodeJpeg(banner.data(), banner.size()));
  if (window) window->setWindowIcon(programIcon());
  return window;
}

std::unique_ptr<MainWindow> loadMainWindow() {
  if (!isUsableDescription(mainWindowDescription())) {
    fatalError(textFromUtf8("载入窗口模板数据段出错!"));
  }
  std::unique_ptr<MainWindow> window = buildCarriedMainWindow();
  if (!window) fatalError(textFromUtf8("载入启动窗口失败"));
  return window;
}

}  // namespace ravelko
