/*
 * Keeps the control-to-link table in a function-local static array, so the returned span stays
 * valid for the whole run and every caller sees the same entries.
 */
#include "links/link_table.h"

#include "links/link_targets.h"

namespace ravelko {

std::span<const LinkControl> linkControls() {
  // An entry with a null target still gets bound, giving its control a handler that does nothing.
  static constexpr LinkControl kLinkControls[] = {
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
  return kLinkControls;
}

}  // namespace ravelko
