// The X11 path on a real X server: keys typed through XTest while another
// program's window has the focus reach the board; a key another program
// holds is refused by name; new bindings replace the old.
#include "hotkeys/x11_key_grabs.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "hotkeys/global_hotkeys.h"

namespace ravelko {
namespace {

constexpr int kPatienceMs = 10000;
constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// X key symbols (X11/keysymdef.h).
constexpr xcb_keysym_t kControl = 0xffe3, kAlt = 0xffe9, kNumLock = 0xff7f, kCapsLock = 0xffe5;
constexpr xcb_keysym_t kK = 0x6b, kJ = 0x6a, kL = 0x6c, kF5 = 0xffc2, kF12 = 0xffc9;

// Another X client: a window of its own that holds the focus, and keys it
// may grab first.
class OtherProgram {
 public:
  OtherProgram() : connection_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, window_);
    symbols_ = xcb_key_symbols_alloc(connection_);
  }
  ~OtherProgram() {
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(connection_);
  }

  // Takes the focus; true once the server says this window has it.
  bool focus() {
    return QTest::qWaitFor(
        [this] {
          xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
          std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
              xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
              &std::free);
          return reply && reply->focus == window_;
        },
        kPatienceMs);
  }

  // Grabs the key of the symbol with exactly these modifiers; true if granted.
  bool grab(xcb_keysym_t symbol, std::uint16_t modifiers) {
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection_,
                          xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode(symbol),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    return !error;
  }

  // Presses the keys in order and lets go of them in reverse through XTest,
  // as a person at the keyboard would, and returns once the server has
  // taken them. (xdotool would change the keyboard map for some keys while
  // typing, which is not what a keyboard does.)
  void type(std::initializer_list<xcb_keysym_t> symbols) {
    for (xcb_keysym_t symbol : symbols) fake(XCB_KEY_PRESS, symbol);
    for (auto symbol = std::rbegin(symbols); symbol != std::rend(symbols); ++symbol) {
      fake(XCB_KEY_RELEASE, *symbol);
    }
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // The keyboard's modifier and lock state as the server has it now.
  std::uint16_t modifierState() {
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr),
        &std::free);
    return reply ? reply->mask & 0xff : 0;
  }

 private:
  xcb_keycode_t keycode(xcb_keysym_t symbol) {
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        xcb_key_symbols_get_keycode(symbols_, symbol), &std::free);
    return codes ? *codes : XCB_NO_SYMBOL;
  }
  void fake(std::uint8_t type, xcb_keysym_t symbol) {
    xcb_test_fake_input(connection_, type, keycode(symbol), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
  xcb_key_symbols_t* symbols_ = nullptr;
};

HotkeyBinding binding(const char* id, const char* key) {
  return {id, *Hotkey::parse(QString::fromLatin1(key)), QString::fromLatin1(id)};
}

// The board's keys on X, with every activation written down.
struct X11Board {
  X11Board()
      : hotkeys(HotkeySession{QStringLiteral("xcb"), false, QString(), QString()},
                QDBusConnection::sessionBus()) {
    QObject::connect(&hotkeys, &GlobalHotkeys::activated,
                     [this](const std::string& id) { activations.push_back(id); });
  }
  bool hears(std::size_t count) {
    return QTest::qWaitFor([&] { return activations.size() >= count; }, kPatienceMs);
  }
  std::vector<BindingState> states() const {
    std::vector<BindingState> states;
    for (const BindingStatus& status : hotkeys.statuses()) states.push_back(status.state);
    return states;
  }

  GlobalHotkeys hotkeys;
  std::vector<std::string> activations;
};

class X11KeyGrabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs tools/test-session.sh";
    ASSERT_TRUE(other.focus());
  }
  OtherProgram other;
};

TEST_F(X11KeyGrabsTest, AKeyActsWhileAnotherWindowHasTheFocusWhateverLocksAreOn) {
  X11Board board;
  ASSERT_EQ(board.hotkeys.backend(), GlobalHotkeys::Backend::X11);
  board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+K")});
  ASSERT_EQ(board.states(), std::vector<BindingState>{BindingState::Ok});
  const xcb_keysym_t locks[] = {0, kNumLock, kCapsLock};
  std::size_t heard = 0;
  for (xcb_keysym_t lock : locks) {
    SCOPED_TRACE(lock);
    if (lock != 0) {
      other.type({lock});
      ASSERT_NE(other.modifierState(), 0) << "the lock did not go on";
    }
    other.type({kControl, kAlt, kK});
    ASSERT_TRUE(board.hears(++heard));
    EXPECT_EQ(board.activations.back(), "3,4");
    if (lock != 0) other.type({lock});
    EXPECT_EQ(other.modifierState(), 0);
  }
}

TEST_F(X11KeyGrabsTest, AKeyAnotherProgramHoldsIsRefusedByNameAndTheOthersStillAct) {
  ASSERT_TRUE(other.grab(kJ, kCtrlAlt));
  X11Board board;
  board.hotkeys.setBindings({binding("1,1", "Ctrl+Alt+J"), binding("3,4", "Ctrl+Alt+K")});
  ASSERT_EQ(board.states(), (std::vector<BindingState>{BindingState::Refused, BindingState::Ok}));
  QString message = board.hotkeys.statuses()[0].message;
  EXPECT_TRUE(message.contains(QStringLiteral("Ctrl+Alt+J"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("another program"))) << message.toStdString();

  other.type({kControl, kAlt, kJ});
  other.type({kControl, kAlt, kK});
  ASSERT_TRUE(board.hears(1));
  QTest::qWait(0);
  EXPECT_EQ(board.activations, std::vector<std::string>{"3,4"});
}

TEST_F(X11KeyGrabsTest, NewBindingsReplaceTheOldAndFreeTheirKeys) {
  X11Board board;
  board.hotkeys.setBindings({binding("old", "Ctrl+Alt+K")});
  board.hotkeys.setBindings({binding("new", "Ctrl+Alt+L")});
  ASSERT_EQ(board.states(), std::vector<BindingState>{BindingState::Ok});
  other.type({kControl, kAlt, kK});
  other.type({kControl, kAlt, kL});
  ASSERT_TRUE(board.hears(1));
  EXPECT_EQ(board.activations, std::vector<std::string>{"new"});
  EXPECT_TRUE(other.grab(kK, kCtrlAlt)) << "the old key is still held";
  EXPECT_FALSE(other.grab(kL, kCtrlAlt)) << "the new key is not held";
}

TEST_F(X11KeyGrabsTest, EveryKeyIsReleasedWhenTheBoardGoes) {
  {
    X11Board board;
    board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+K"), binding("7,7", "F12")});
    ASSERT_EQ(board.states(), std::vector<BindingState>(2, BindingState::Ok));
  }
  EXPECT_TRUE(other.grab(kK, kCtrlAlt));
  EXPECT_TRUE(other.grab(kF12, XCB_MOD_MASK_LOCK));
}

TEST_F(X11KeyGrabsTest, TwoCellsOnOneKeyLeaveItToTheFirst) {
  X11Board board;
  board.hotkeys.setBindings({binding("1,1", "Ctrl+Alt+K"), binding("2,2", "ctrl+alt+k")});
  ASSERT_EQ(board.states(), (std::vector<BindingState>{BindingState::Ok, BindingState::Refused}));
  EXPECT_TRUE(board.hotkeys.statuses()[1].message.contains(QStringLiteral("Ctrl+Alt+K")));
  other.type({kControl, kAlt, kK});
  ASSERT_TRUE(board.hears(1));
  EXPECT_EQ(board.activations, std::vector<std::string>{"1,1"});
}

// Ctrl+Alt+F1..F12 switch to a text console wherever the keyboard map says
// so (the X server acts on them and no program sees them), so they are
// refused by name rather than taken and never heard.
TEST_F(X11KeyGrabsTest, TheConsoleSwitchKeysAreRefusedByName) {
  X11Board board;
  board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5"), binding("1,1", "Ctrl+Shift+F5")});
  ASSERT_EQ(board.states(), (std::vector<BindingState>{BindingState::Refused, BindingState::Ok}));
  QString message = board.hotkeys.statuses()[0].message;
  EXPECT_TRUE(message.contains(QStringLiteral("Ctrl+Alt+F5"))) << message.toStdString();
  EXPECT_TRUE(other.grab(kF5, kCtrlAlt)) << "a refused key is held all the same";
}

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
