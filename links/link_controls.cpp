/*
 * Walks a fixed table of control names, events and link targets and binds a handler for each on
 * the main window. The handler opens the target through the launcher, or does nothing when the
 * target is null.
 */
#include "links/link_controls.h"

#include "links/link_targets.h"
#include "platform/encoding.h"

namespace ravelko {
namespace {

struct LinkControl {
  const char* control;
  ControlEvent event;
  const char* target;  // nullptr: the handler does nothing
};

constexpr LinkControl kLinkControls[] = {
    {"图片框1", kLeftPressed, links::BannerSiteLink},
    {"透明标签2", kLeftReleased, links::HintSiteLink},
    {"透明标签4", kLeftPressed, links::TaobaoShopLinkA},
    {"按钮17", kClicked, links::TaobaoShopLinkA},
    {"透明标签6", kLeftPressed, links::TaobaoShopLinkB},
    {"透明标签5", kLeftPressed, links::PaipaiShopLink},
    {"按钮1", kClicked, links::ServiceChatLink},
    {"按钮2", kClicked, links::ServiceChatLink},
    {"按钮18", kClicked, links::ServiceChatLink},
    {"按钮19", kClicked, links::ServiceChatLink},
    {"按钮13", kClicked, nullptr},
};

}  // namespace

void bindLinkControls(MainWindow& window, const LinkLauncher& launcher) {
  for (const LinkControl& c : kLinkControls) {
    MainWindow::Handler handler = [] {};
    if (c.target != nullptr) {
      // The launcher is captured by reference, so it must outlive the window's handlers; the
      // target is converted once here rather than on each event.
      handler = [&launcher, target = textFromUtf8(c.target)] { launcher.open(target); };
    }
    window.bind(textFromUtf8(c.control), c.event, std::move(handler));
  }
}

}  // namespace ravelko
