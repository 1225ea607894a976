// The Windows window built from the description: every control where the
// description puts it, in its container and stacking order, with the
// events it is given; pinning the window in place.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "ui/main_window_win32.h"
#include "ui/window_builder_win32.h"
#include "ui/window_description.h"

namespace ravelko {
namespace {

// The description's own pixels: the test needs no scaled screen.
constexpr UINT kDescriptionDpi = 96;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any picture serves: the banner's decoding is the loader's business.
    HBITMAP banner = CreateBitmap(4, 4, 1, 32, nullptr);
    window = buildMainWindow(mainWindowDescription(), banner, GetModuleHandleW(nullptr),
                             kDescriptionDpi);
    ASSERT_NE(window, nullptr);
  }

  // The control's rectangle in its parent's client coordinates.
  static RECT placeInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // Where a page's control stands in the tab control's coordinates.
  static RECT placeInTabs(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(GetParent(control)), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTest, EveryControlStandsWhereTheDescriptionPutsIt) {
  const WindowDescription& d = mainWindowDescription();
  HWND tabs = window->control(textFromUtf8("高级选择夹1"));
  ASSERT_NE(tabs, nullptr);
  int checked = 0;
  for (const ControlDescription& c : d.controls) {
    HWND control = window->control(c.name);
    if (c.kind == ControlKind::CommonDialog) {
      EXPECT_EQ(control, nullptr) << utf8FromText(c.name) << " is a component, never a window";
      continue;
    }
    ASSERT_NE(control, nullptr) << utf8FromText(c.name);
    const RECT r = c.page == kOnWindow ? placeInParent(control) : placeInTabs(control);
    EXPECT_EQ(r.left, c.x) << utf8FromText(c.name);
    EXPECT_EQ(r.top, c.y) << utf8FromText(c.name);
    EXPECT_EQ(r.right - r.left, c.width) << utf8FromText(c.name);
    EXPECT_EQ(r.bottom - r.top, c.height) << utf8FromText(c.name);
    if (c.page == kOnWindow) {
      EXPECT_EQ(GetParent(control), window->handle()) << utf8FromText(c.name);
    } else {
      EXPECT_EQ(GetParent(GetParent(control)), tabs) << utf8FromText(c.name) << " lies on a page";
    }
    EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0, c.visible)
        << utf8FromText(c.name);
    ++checked;
  }
  EXPECT_EQ(checked, 264);  // 265 controls, one of them the dialog component
}

TEST_F(WindowTest, WindowControlsStackInDescriptionOrderTopFirst) {
  std::vector<HWND> expected;
  for (const ControlDescription& c : mainWindowDescription().controls) {
    if (c.page == kOnWindow && c.kind != ControlKind::CommonDialog) {
      expected.push_back(window->control(c.name));
    }
  }
  std::vector<HWND> stacked;
  for (HWND child = GetWindow(window->handle(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    stacked.push_back(child);
  }
  EXPECT_EQ(stacked, expected);
}

TEST_F(WindowTest, OnlyTheFirstPageIsShown) {
  HWND first = GetParent(window->control(textFromUtf8("按钮_播放")));
  HWND second = GetParent(window->control(placeholderButtonName(2, 1, 1)));
  EXPECT_TRUE(GetWindowLongPtrW(first, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongPtrW(second, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowTest, AClickReachesTheHandlerBoundToItsControl) {
  // Cases: a grid button on a page, and a button on the window itself.
  for (const char* name : {"按钮_播放72", "按钮14"}) {
    int clicks = 0;
    ASSERT_TRUE(window->bind(textFromUtf8(name), kClicked, [&clicks] { ++clicks; })) << name;
    SendMessageW(window->control(textFromUtf8(name)), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1) << name;
  }
}

TEST_F(WindowTest, OnlyDescribedEventsCanBeBound) {
  EXPECT_FALSE(window->bind(textFromUtf8("标签1"), kClicked, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("按钮14"), kDoubleClicked, [] {}));
  EXPECT_FALSE(window->bind(textFromUtf8("no such control"), kClicked, [] {}));
  EXPECT_TRUE(window->bind(textFromUtf8("列表框1"), kDoubleClicked, [] {}));
}

TEST_F(WindowTest, PinningSetsAndClearsTopmostWithoutMovingTheWindow) {
  window->showCentred();
  RECT before;
  GetWindowRect(window->handle(), &before);
  // Twice each: plain assignments, not toggles.
  for (bool on : {true, true, false, false}) {
    window->setAlwaysOnTop(on);
    EXPECT_EQ((GetWindowLongPtrW(window->handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, on);
    RECT now;
    GetWindowRect(window->handle(), &now);
    EXPECT_TRUE(EqualRect(&now, &before));
  }
}

TEST_F(WindowTest, TheOuterFrameIsTheDescriptionsSizeCentredOnTheScreen) {
  window->showCentred();
  RECT frame;
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(frame.right - frame.left, 774);
  EXPECT_EQ(frame.bottom - frame.top, 585);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 774) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 585) / 2);
}

}  // namespace
}  // namespace ravelko
