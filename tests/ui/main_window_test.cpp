// The built window on a real X server: places, stacking, events, Esc.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <set>
#include <utility>

#include "app/main_window_loader.h"
#include "assets/carried_assets.h"
#include "platform/encoding.h"
#include "ui/jpeg_image.h"
#include "ui/list_box.h"
#include "ui/picture_box.h"
#include "ui/tab_control.h"
#include "ui/transparent_label.h"
#include "ui/window_builder.h"

namespace ravelko {
namespace {

// Decodes the carried banner bytes into a QImage; decodeJpeg gives a null image when the bytes do
// not decode, which the banner test relies on.
QImage banner() {
  auto bytes = bannerJpeg();
  return decodeJpeg(bytes.data(), bytes.size());
}

// Each test gets a freshly built window from the carried assets, and SetUp asserts that it exists,
// so every test body may dereference window.
class BuiltWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = buildCarriedMainWindow();
    ASSERT_NE(window, nullptr);
  }
  // Converts the UTF-8 literal through textFromUtf8 so tests can name controls exactly as the
  // description does.
  QWidget* control(const char* name) { return window->control(textFromUtf8(name)); }
  // Shows the window and waits until it is exposed, so geometry, visibility and childAt checks see
  // a mapped window. A failed wait ends only this helper; the calling test carries on.
  void showAndWait() {
    window->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  std::unique_ptr<MainWindow> window;
};

// A full decode gives the banner's 770 x 200 size. Garbage (4096 bytes of 0x5A) and a null,
// zero-length stream both give a null image. buildMainWindow refuses a null banner by returning
// nullptr.
TEST(Banner, DecodesToItsFullSizeAndRefusesDamage) {
  QImage picture = banner();
  EXPECT_EQ(picture.size(), QSize(770, 200));
  auto bytes = bannerJpeg();
  // Keeps the first 600 bytes, so the banner stream must be longer than that.
  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 600);
  std::vector<unsigned char> garbage(4096, 0x5A);
  EXPECT_TRUE(decodeJpeg(garbage.data(), garbage.size()).isNull());
  EXPECT_TRUE(decodeJpeg(nullptr, 0).isNull());
  // A cut stream still decodes (libjpeg pads it) but must never crash.
  decodeJpeg(cut.data(), cut.size());
  EXPECT_EQ(buildMainWindow(mainWindowDescription(), QImage()), nullptr);
}

// QWidget::geometry is relative to the parent, so a page control's rectangle is compared in its
// page's coordinates. Counting the checked controls keeps an empty description from passing
// without checking anything.
TEST_F(BuiltWindow, EveryControlSitsWhereTheDescriptionPutsIt) {
  int checked = 0;
  for (const ControlDescription& c : mainWindowDescription().controls) {
    QWidget* widget = window->control(c.name);
    ASSERT_NE(widget, nullptr) << utf8FromText(c.name);
    EXPECT_EQ(widget->geometry(), QRect(c.x, c.y, c.width, c.height)) << utf8FromText(c.name);
    EXPECT_EQ(widget->objectName().toStdString(), utf8FromText(c.name));
    ++checked;
  }
  // All 265 described controls, the common dialog included, must be present.
  EXPECT_EQ(checked, 265);
}

TEST_F(BuiltWindow, OnlyTheFirstPageAndVisibleControlsAreShown) {
  showAndWait();
  auto* tabs = dynamic_cast<TabControl*>(control("高级选择夹1"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->currentPage(), 1);
  for (const ControlDescription& c : mainWindowDescription().controls) {
    // A control on pages 2 to 5 is expected hidden even when it is marked visible, because its
    // page is not shown. A window control marked invisible, such as 按钮13, is expected hidden too.
    bool shown = c.visible && (c.page == kOnWindow || c.page == 1);
    EXPECT_EQ(window->control(c.name)->isVisible(), shown) << utf8FromText(c.name);
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("YY QT Ravelko"));
}

// The banner (0,0,770,200) overlaps the tab control (8,176,520,328) on window rows 176..199. The
// banner stacks above it, so childAt must find the picture box there.
TEST_F(BuiltWindow, TheBannerCoversTheTabStrip) {
  showAndWait();
  QWidget* picture = control("图片框1");
  // The window's rows 176..199 over the tab control belong to the banner.
  for (QPoint p : {QPoint(8, 176), QPoint(100, 190), QPoint(330, 180), QPoint(519, 199)}) {
    EXPECT_EQ(window->childAt(p), picture) << p.x() << "," << p.y();
  }
  // Below the banner, page 1's buttons are reachable.
  EXPECT_EQ(window->childAt(QPoint(8 + 8 + 5, 176 + 40 + 5)), control("按钮_播放"));
  // The red hint lies above the banner and above the list's top edge.
  EXPECT_EQ(window->childAt(QPoint(560, 204)), control("透明标签1"));
  // 透明标签2 (672,176,112,24) lies inside the banner's area but stacks above it, so the label wins at
  // (700,190).
  EXPECT_EQ(window->childAt(QPoint(700, 190)), control("透明标签2"));

  // 透明标签4 sits at page (304,0), which is window (312..376, 176..200). So (330,185) lies over both
  // the label and the banner, and only the banner's handler may run.
  int banner = 0, tab = 0;
  window->bind(textFromUtf8("图片框1"), kLeftPressed, [&] { ++banner; });
  window->bind(textFromUtf8("透明标签4"), kLeftPressed, [&] { ++tab; });
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(330, 185));
  // A synthetic click on the window goes to the window itself; deliver it
  // where a real press would land.
  QWidget* target = window->childAt(QPoint(330, 185));
  // mapFrom turns the window point into the target's own coordinates before clicking it directly.
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), QPoint(330, 185)));
  // One count only: the click sent to the window itself did not reach the banner's handler.
  EXPECT_EQ(banner, 1);
  EXPECT_EQ(tab, 0);
}

TEST_F(BuiltWindow, ListBoxLook) {
  auto* list = dynamic_cast<ListBox*>(control("列表框1"));
  ASSERT_NE(list, nullptr);
  // The font comes from the description: 16 pixels in 宋体.
  EXPECT_EQ(list->font().pixelSize(), 16);
  EXPECT_EQ(list->font().family(), QStringLiteral("宋体"));
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(list->selectedText().isEmpty());
  list->addItem(QStringLiteral("一首歌"));
  showAndWait();
  QRect item = list->visualItemRect(list->item(0));
  // Each row is one pixel taller than the font's line height.
  EXPECT_EQ(item.height(), QFontMetrics(list->font()).height() + 1);
  QImage shot = list->viewport()->grab().toImage();
  // The pixel three in from the bottom-right corner lies below the single row and inside the
  // frame, so it shows the white background.
  EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(Qt::white));
  bool blue = false;
  // Scans the row for a strongly blue pixel (blue above 150, red and green below 100) and stops at
  // the first one. QRect::bottom is inclusive, so the row's last line is skipped.
  for (int x = 0; x < item.width() && !blue; ++x) {
    for (int y = item.top(); y < item.bottom() && !blue; ++y) {
      QColor c = shot.pixelColor(x, y);
      blue = c.blue() > 150 && c.red() < 100 && c.green() < 100;
    }
  }
  EXPECT_TRUE(blue) << "item text is drawn in blue";
}

TEST_F(BuiltWindow, EscapeClosesButNotWithModifiers) {
  struct Case {
    const char* focus;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  const Case cases[] = {
      {"按钮_播放72", Qt::ShiftModifier, false}, {"列表框1", Qt::ControlModifier, false},
      {"按钮14", Qt::AltModifier, false},        {"列表框1", Qt::NoModifier, true},
  };
  showAndWait();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    // A case that closes the window hides it, so the window is shown again before the next case.
    // With this order only the last case closes it.
    if (!window->isVisible()) showAndWait();
    window->activateWindow();
    control(c.focus)->setFocus();
    // Sends the key to the focused widget when there is one, else to the window, where a real key
    // press would go.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape, c.modifiers);
    // Lets any deferred close take effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_EQ(window->isVisible(), !c.closes);
  }
}

// Return on the list must keep the focus on the list and must not fire 按钮14's bound click.
TEST_F(BuiltWindow, EnterDoesNotMoveFocusOrClick) {
  showAndWait();
  int clicks = 0;
  window->bind(textFromUtf8("按钮14"), kClicked, [&] { ++clicks; });
  window->activateWindow();
  QWidget* list = control("列表框1");
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(clicks, 0);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    // The comparison adds 1 for each paint event and 0 for anything else. Returning false lets the
    // paint go ahead.
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

TEST_F(BuiltWindow, AButtonActsOnceForEachWayOfClickingAndAMouseClickBeforeAnyPaint) {
  showAndWait();
  auto* button = qobject_cast<QAbstractButton*>(control("按钮14"));
  ASSERT_NE(button, nullptr);
  PaintCounter counter;
  button->installEventFilter(&counter);
  int clicks = 0, paintsBeforeHandler = -1;
  window->bind(textFromUtf8("按钮14"), kClicked, [&] {
    ++clicks;
    paintsBeforeHandler = counter.paints;
  });
  const QPoint inside = button->rect().center();
  const QPoint outside = button->rect().bottomRight() + QPoint(20, 20);

  QTest::mousePress(button, Qt::LeftButton, {}, inside);
  // Flushes the paint from the pressed look so the reset below excludes it.
  QCoreApplication::processEvents();
  // From here on, only paints after the release are counted, and the handler snapshots that count.
  counter.paints = 0;
  QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
  EXPECT_EQ(clicks, 1);
  // The handler ran before the button was drawn raised.
  EXPECT_EQ(paintsBeforeHandler, 0);
  // The release must leave the button up, not stuck down.
  EXPECT_FALSE(button->isDown());

  struct Way {
    const char* name;
    std::function<void()> click;
    int clicks;
  } ways[] = {
      {"released elsewhere",
       [&] {
         QTest::mousePress(button, Qt::LeftButton, {}, inside);
         QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
       },
       0},
      {"right button", [&] { QTest::mouseClick(button, Qt::RightButton, {}, inside); }, 0},
      {"space", [&] { QTest::keyClick(button, Qt::Key_Space); }, 1},
      {"mouse again", [&] { QTest::mouseClick(button, Qt::LeftButton, {}, inside); }, 1},
  };
  // Each way starts from zero clicks. A release outside the button and a right click must not act,
  // while Space and a left click act once. No way may leave the button down.
  for (const Way& way : ways) {
    clicks = 0;
    way.click();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, way.clicks) << way.name;
    EXPECT_FALSE(button->isDown()) << way.name;
  }
}

TEST_F(BuiltWindow, NoKeyReachesTheTabStripOrChangesThePage) {
  showAndWait();
  window->activateWindow();
  // Tab presses only move focus within an active window, so the test stops here if activation
  // fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* tabs = dynamic_cast<TabControl*>(control("高级选择夹1"));
  ASSERT_NE(tabs, nullptr);
  QTabBar* strip = tabs->tabBar();
  // Round the whole focus chain both ways: it goes through the board's
  // buttons, the playlist's and the list, and the strip is never on it.
  for (bool forward : {true, false}) {
    // Starts a fresh set for each direction, so each direction must reach the four named controls
    // on its own within 70 steps.
    std::set<QWidget*> visited;
    for (int i = 0; i < 70; ++i) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_FALSE(focus == strip || strip->isAncestorOf(focus)) << i;
      visited.insert(focus);
      QTest::keyClick(focus, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    }
    for (const char* name : {"按钮_播放", "按钮_播放51", "按钮14", "列表框1"}) {
      EXPECT_TRUE(visited.count(control(name))) << name;
    }
  }
  // Even keys handed to the strip itself leave page 1 in place.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Left, Qt::NoModifier},
      {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_End, Qt::NoModifier},
      {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_PageDown, Qt::NoModifier},
      {Qt::Key_Tab, Qt::ControlModifier},  {Qt::Key_Backtab, Qt::ControlModifier},
      {Qt::Key_PageDown, Qt::ControlModifier},
  };
  // Keys sent straight to the strip, including Ctrl+Tab and Ctrl+PageDown, must each leave page 1
  // current.
  for (auto [key, modifiers] : keys) {
    QTest::keyClick(strip, key, modifiers);
    EXPECT_EQ(tabs->currentPage(), 1) << key;
  }
  // The NoFocus policy is what keeps the strip off the focus chain walked above.
  EXPECT_EQ(strip->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(control("按钮_播放")->isVisible());
}

// Centres the outer frame on the whole screen. If it does not fit, the window is moved so that its
// top stays within the available area and, where possible, its bottom does too.
TEST(StartPosition, CentredWhenItFitsElseTheTitleBarStaysOnTheAvailableArea) {
  struct Case {
    const char* what;
    QRect screen, available;
    QPoint expected;
  };
  const QSize outer(774, 585);
  // Worked cases: (1024-774)/2=125 and (768-585)/2=91. Centring on the second screen gives
  // 1024+253=1277 and 219. A 512 x 384 screen is smaller than the frame, so the frame goes to the
  // available corner (0,0). On 1024 x 600, centring would give y=7, which is above the panel's 30,
  // so y becomes 30. On 800 x 620, centring gives y=17 and a bottom of 602, past 590, so y becomes
  // 590-585=5.
  const Case cases[] = {
      {"fits", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {125, 91}},
      {"fits beside a top panel", {0, 0, 1024, 768}, {0, 30, 1024, 738}, {125, 91}},
      {"a second screen", {1024, 0, 1280, 1024}, {1024, 0, 1280, 1024}, {1277, 219}},
      {"twice the scale on 1024 x 768", {0, 0, 512, 384}, {0, 0, 512, 384}, {0, 0}},
      {"too low under a top panel", {0, 0, 1024, 600}, {0, 30, 1024, 570}, {125, 30}},
      {"centred would cross a bottom panel", {0, 0, 800, 620}, {0, 0, 800, 590}, {13, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MainWindow::startPosition(c.screen, c.available, outer), c.expected) << c.what;
  }
}

// bind succeeds only for an existing control whose description lists that event. 按钮13 is hidden
// but handles clicks. 标签1 handles nothing. 透明标签2 handles the left release, not the press. 按钮_播放187
// is a page-2 grid button and has no events.
TEST_F(BuiltWindow, BindingNeedsAHandledEvent) {
  EXPECT_TRUE(window->bind(textFromUtf8("按钮13"), kClicked, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("标签1"), kClicked, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("透明标签2"), kLeftPressed, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("按钮_播放187"), kClicked, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("没有这个"), kClicked, [] {}));
}

}  // namespace
}  // namespace ravelko
