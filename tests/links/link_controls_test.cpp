// Each promotion control opens its link, by real mouse events on the window.
#include "links/link_controls.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/main_window_loader.h"
#include "links/link_targets.h"
#include "platform/encoding.h"

namespace ravelko {
namespace {

// Builds the main window, binds its promotion controls to a launcher that records links instead of
// opening them, then shows the window. Waiting until the window is exposed lets real mouse events
// reach its widgets.
class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    window = buildCarriedMainWindow();
    ASSERT_NE(window, nullptr);
    bindLinkControls(*window, launcher);
    window->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Controls are looked up by their names, given in UTF-8.
  QWidget* control(const char* name) { return window->control(textFromUtf8(name)); }

  std::vector<std::string> opened;
  // The launcher is declared before the window, so it is destroyed after it and outlives every
  // control bound to it.
  LinkLauncher launcher{[this](const std::string& link) { opened.push_back(link); }};
  std::unique_ptr<MainWindow> window;
};

// Click sends both press and release; Press and Release send one event each, so a table can show
// which of the two opens a link.
enum class Gesture { Click, Press, Release };

// The event lands in the middle of the widget. Press carries Shift and Release carries Ctrl, so a
// control that opens on these must do so whatever modifier is held.
void perform(QWidget* widget, Gesture gesture) {
  QPoint middle = widget->rect().center();
  switch (gesture) {
    case Gesture::Click:
      QTest::mouseClick(widget, Qt::LeftButton, {}, middle);
      break;
    case Gesture::Press:
      QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, middle);
      break;
    case Gesture::Release:
      QTest::mouseRelease(widget, Qt::LeftButton, Qt::ControlModifier, middle);
      break;
  }
}

// Each control opens its link on one event only: 图片框1 on a press, 透明标签2 on a release, and the
// other event opens nothing. Several controls share one link, and the last three open nothing.
TEST_F(Links, EachControlOpensItsTargetOnItsOwnEvent) {
  struct Case {
    const char* control;
    Gesture gesture;
    const char* expected;  // nullptr: nothing opens
  };
  const Case cases[] = {
      {"图片框1", Gesture::Press, links::BannerSiteLink},
      {"图片框1", Gesture::Release, nullptr},
      {"透明标签2", Gesture::Release, links::HintSiteLink},
      {"透明标签2", Gesture::Press, nullptr},
      {"透明标签4", Gesture::Press, links::TaobaoShopLinkA},
      {"按钮17", Gesture::Click, links::TaobaoShopLinkA},
      {"透明标签6", Gesture::Press, links::TaobaoShopLinkB},
      {"透明标签5", Gesture::Press, links::PaipaiShopLink},
      {"按钮1", Gesture::Click, links::ServiceChatLink},
      {"按钮2", Gesture::Click, links::ServiceChatLink},
      {"按钮18", Gesture::Click, links::ServiceChatLink},
      {"按钮19", Gesture::Click, links::ServiceChatLink},
      {"按钮13", Gesture::Click, nullptr},
      {"透明标签1", Gesture::Press, nullptr},
      {"透明标签3", Gesture::Press, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Clearing before each case makes each comparison cover only that case's gesture.
    opened.clear();
    perform(control(c.control), c.gesture);
    std::vector<std::string> expected;
    // A null expected link means the expected list stays empty.
    if (c.expected) expected.push_back(c.expected);
    EXPECT_EQ(opened, expected);
  }
}

// mapTo turns the point in the tab control's coordinates into window coordinates, and childAt
// gives the topmost widget there. That is the banner, so a press on that spot opens the banner's
// link and not the shop label's.
TEST_F(Links, APressWhereTheShopLabelLiesReachesTheBanner) {
  // 透明标签4 sits on the tab strip at (304, 0) of the tab control, which
  // is the window's (312, 176): under the banner.
  QPoint place = control("高级选择夹1")->mapTo(window.get(), QPoint(304 + 10, 12));
  QWidget* target = window->childAt(place);
  ASSERT_EQ(target, control("图片框1"));
  QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(window.get(), place));
  EXPECT_EQ(opened, std::vector<std::string>{links::BannerSiteLink});
}

// A second click on the same control opens the same link again; nothing is skipped as already
// opened.
TEST_F(Links, TheSameLinkOpensAgainEveryTime) {
  perform(control("按钮18"), Gesture::Click);
  perform(control("按钮18"), Gesture::Click);
  EXPECT_EQ(opened, (std::vector<std::string>{links::ServiceChatLink, links::ServiceChatLink}));
}

TEST(LinkTargets, HaveTheirForms) {
  // rfind with a start of 0 returning 0 is a starts-with check on the chat link.
  EXPECT_EQ(std::string(links::ServiceChatLink).rfind("tencent://message/?uin=", 0), 0u);
  EXPECT_TRUE(std::string(links::ServiceChatLink).ends_with("&Site=&Menu=yes"));
  EXPECT_NE(std::string(links::PaipaiShopLink).find("/10000"), std::string::npos);
}

// Non-ASCII text and a space must reach the callback exactly as given, with nothing encoded or
// trimmed.
TEST(LinkLauncher, HandsTheLinkOnUnchanged) {
  std::vector<std::string> opened;
  LinkLauncher launcher([&](const std::string& link) { opened.push_back(link); });
  launcher.open(textFromUtf8("tencent://message/?uin=10000&Site=&Menu=yes"));
  launcher.open(textFromUtf8("https://example.com/店铺?a=1 b"));
  EXPECT_EQ(opened, (std::vector<std::string>{"tencent://message/?uin=10000&Site=&Menu=yes",
                                              "https://example.com/店铺?a=1 b"}));
}

}  // namespace
}  // namespace ravelko
