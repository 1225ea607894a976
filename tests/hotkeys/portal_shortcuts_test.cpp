// The Wayland path: the program's global keys bound through a stand-in
// desktop portal on a private session bus, as a desktop would see them.
#include "hotkeys/portal_shortcuts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "hotkeys/global_hotkeys.h"
#include "tests/hotkeys/portal_rig.h"

// Readable failures: gtest finds these by the argument's namespace.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Each line of a list is printed on a line of its own, so a failed comparison of whole records
// reads as two blocks.
void PrintTo(const QStringList& lines, std::ostream* out) {
  *out << '\n' << lines.join(QLatin1Char('\n')).toStdString();
}

namespace ravelko {
namespace {

// Waits for the board or the portal give up after 20 seconds.
constexpr int kPatienceMs = 20000;

// The key text is dereferenced without a check, so only keys that parse may be given here.
HotkeyBinding binding(const char* id, const char* key, const QString& description) {
  return {id, *Hotkey::parse(QString::fromLatin1(key)), description};
}

// The board's keys on a Wayland desktop (through Qt's Wayland plug-in, or
// XWayland's "xcb"), with every activation written down.
struct WaylandBoard {
  // The session is always a Wayland desktop with no forced choice. The "ravelko" passed here is
  // what the portal is expected to record in its "Register ravelko" line.
  explicit WaylandBoard(const QDBusConnection& bus, const char* platform = "wayland")
      : hotkeys(HotkeySession{QString::fromLatin1(platform), true, QString(),
                              QStringLiteral("ravelko")},
                bus) {
    // Each id the board reports is recorded in the order it came.
    QObject::connect(&hotkeys, &GlobalHotkeys::activated,
                     [this](const std::string& id) { activations.push_back(id); });
  }
  // Settled means the backend has left Checking and no binding is still Pending; false if that has
  // not happened within the patience.
  bool settles() {
    return QTest::qWaitFor(
        [this] {
          if (hotkeys.backend() == GlobalHotkeys::Backend::Checking) return false;
          for (const BindingStatus& status : hotkeys.statuses()) {
            if (status.state == BindingState::Pending) return false;
          }
          return true;
        },
        kPatienceMs);
  }
  // States come in the order of the bindings that were set.
  std::vector<BindingState> states() const {
    std::vector<BindingState> states;
    for (const BindingStatus& status : hotkeys.statuses()) states.push_back(status.state);
    return states;
  }

  GlobalHotkeys hotkeys;
  std::vector<std::string> activations;
};

// Cell (3,4) on Ctrl+Alt+F5, the pause cell (7,7) on F12.
std::vector<HotkeyBinding> twoCells() {
  // Two cells: one key with modifiers and one function key alone.
  return {binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声")),
          binding("7,7", "F12", QStringLiteral("暂停"))};
}

// Has the portal emit an activation of each id in turn, and says whether
// the board heard exactly those, in that order.
::testing::AssertionResult hearsActivations(PortalRig& rig, WaylandBoard& board,
                                            const std::vector<std::string>& ids) {
  // Each "activate <id>" line tells the portal to send an activation of that id.
  for (const std::string& id : ids) rig.tell(QByteArray("activate ") + id.c_str());
  // Whether all came or not, what was heard is compared below.
  (void)QTest::qWaitFor([&] { return board.activations.size() >= ids.size(); }, kPatienceMs);
  // The comparison is made once at least as many ids have arrived as were sent, so both order and
  // count are checked.
  if (board.activations == ids) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "heard:";
  for (const std::string& id : board.activations) failure << ' ' << id;
  return failure;
}

// The session is the second space-separated field of the first CreateSession line, or empty if
// there is none.
QString sessionOf(const QStringList& lines) {
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("CreateSession "))) return line.section(QLatin1Char(' '), 1);
  }
  return {};
}

// Three bindings, including one with Shift and Meta, must all be bound through the portal with
// their captions.
TEST(PortalShortcutsTest, BindsTheCellsKeysWithTheirCaptions) {
  const QStringList arguments;
  PortalRig rig(&arguments);
  ASSERT_TRUE(rig.ready());
  WaylandBoard board(rig.bus());
  board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声")),
                             binding("1,1", "Shift+Meta+K", QStringLiteral("手枪声音")),
                             binding("7,7", "F12", QStringLiteral("暂停"))});
  ASSERT_TRUE(board.settles());
  EXPECT_EQ(board.hotkeys.backend(), GlobalHotkeys::Backend::Portal);
  // On failure, the first binding's message is shown.
  EXPECT_EQ(board.states(), std::vector<BindingState>(3, BindingState::Ok))
      << board.hotkeys.statuses()[0].message.toStdString();

  // An empty session means the portal never recorded a CreateSession line.
  QString session = sessionOf(rig.lines());
  ASSERT_FALSE(session.isEmpty());
  // The program names itself before it asks for anything.
  EXPECT_EQ(rig.lines().mid(1, 2), QStringList({QStringLiteral("Register ravelko"),
                                                QStringLiteral("CreateSession ") + session}));
  // One line per shortcut, holding id, caption and trigger, in the order the bindings were given;
  // Shift+Meta+K is sent as SHIFT+LOGO+k.
  EXPECT_EQ(rig.bindRecord(1),
            QStringList({QStringLiteral("BindShortcuts %1 oa(sa{sv})sa{sv} -").arg(session),
                         QStringLiteral("shortcut 3,4\t欢呼掌声\tCTRL+ALT+F5"),
                         QStringLiteral("shortcut 1,1\t手枪声音\tSHIFT+LOGO+k"),
                         QStringLiteral("shortcut 7,7\t暂停\tF12")}));
}

// Activations arrive at the board in the order the portal sends them, not in the order the
// bindings were set.
TEST(PortalShortcutsTest, AnActivationReachesTheBoard) {
  const QStringList arguments;
  PortalRig rig(&arguments);
  ASSERT_TRUE(rig.ready());
  WaylandBoard board(rig.bus());
  board.hotkeys.setBindings(twoCells());
  ASSERT_TRUE(board.settles());
  EXPECT_TRUE(hearsActivations(rig, board, {"7,7", "3,4"}));
}

// Setting bindings again reuses the session the first call created.
TEST(PortalShortcutsTest, NewBindingsAreBoundAgainInTheSameSession) {
  const QStringList arguments;
  PortalRig rig(&arguments);
  ASSERT_TRUE(rig.ready());
  WaylandBoard board(rig.bus());
  board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声"))});
  ASSERT_TRUE(board.settles());
  board.hotkeys.setBindings({binding("2,2", "Alt+F9", QStringLiteral("救护车"))});
  // Waiting for the second "end" makes sure the second record is complete before it is read.
  ASSERT_TRUE(rig.waitForLine(QStringLiteral("end"), 2));
  ASSERT_TRUE(board.settles());

  QString session = sessionOf(rig.lines());
  // Exactly one CreateSession line means no second session was opened.
  EXPECT_EQ(rig.lines().filter(QStringLiteral("CreateSession ")).size(), 1);
  // The second record holds only the new binding, not the old one.
  EXPECT_EQ(rig.bindRecord(2),
            QStringList({QStringLiteral("BindShortcuts %1 oa(sa{sv})sa{sv} -").arg(session),
                         QStringLiteral("shortcut 2,2\t救护车\tALT+F9")}));
  EXPECT_TRUE(hearsActivations(rig, board, {"2,2"}));
}

// The portal is run twice, answering the bind request with each of two non-zero responses; each
// time the binding is Refused and its message names the key.
TEST(PortalShortcutsTest, KeysTheDesktopDidNotBindAreRefusedByName) {
  for (const char* response : {"1", "2"}) {
    SCOPED_TRACE(response);
    const QStringList arguments{QStringLiteral("--bind-response"), QString::fromLatin1(response)};
    PortalRig rig(&arguments);
    ASSERT_TRUE(rig.ready());
    WaylandBoard board(rig.bus());
    board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声"))});
    ASSERT_TRUE(board.settles());
    ASSERT_EQ(board.states(), std::vector<BindingState>{BindingState::Refused});
    EXPECT_TRUE(board.hotkeys.statuses()[0].message.contains(QStringLiteral("Ctrl+Alt+F5")))
        << board.hotkeys.statuses()[0].message.toStdString();
  }
}

// The portal binds only id 7,7, so the other cell is Refused by name while 7,7 still reaches the
// board.
TEST(PortalShortcutsTest, AKeyTheDesktopLeftOutIsRefusedByNameAndTheOthersAct) {
  const QStringList arguments{QStringLiteral("--bind-only"), QStringLiteral("7,7")};
  PortalRig rig(&arguments);
  ASSERT_TRUE(rig.ready());
  WaylandBoard board(rig.bus());
  board.hotkeys.setBindings(twoCells());
  ASSERT_TRUE(board.settles());
  ASSERT_EQ(board.states(), (std::vector<BindingState>{BindingState::Refused, BindingState::Ok}));
  EXPECT_TRUE(board.hotkeys.statuses()[0].message.contains(QStringLiteral("Ctrl+Alt+F5")));
  EXPECT_TRUE(hearsActivations(rig, board, {"7,7"}));
}

// With no portal at all, or with a portal that has no GlobalShortcuts interface, the backend ends
// as None. The unavailable message names the "ravelko --play" command line, and each binding is
// refused by name.
TEST(PortalShortcutsTest, WithoutTheInterfaceThereIsNoBackendAndTheCommandLineIsNamed) {
  const QStringList withoutShortcuts{QStringLiteral("--without-shortcuts")};
  // The cast gives the list a single pointer type; nullptr alone would not match
  // &withoutShortcuts.
  for (const QStringList* arguments :
       {static_cast<const QStringList*>(nullptr), &withoutShortcuts}) {
    SCOPED_TRACE(arguments == nullptr ? "no portal" : "a portal without GlobalShortcuts");
    PortalRig rig(arguments);
    ASSERT_TRUE(rig.ready());
    WaylandBoard board(rig.bus());
    board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声"))});
    ASSERT_TRUE(board.settles());
    EXPECT_EQ(board.hotkeys.backend(), GlobalHotkeys::Backend::None);
    EXPECT_TRUE(board.hotkeys.unavailableMessage().contains(QStringLiteral("ravelko --play")));
    ASSERT_EQ(board.states(), std::vector<BindingState>{BindingState::Refused});
    EXPECT_TRUE(board.hotkeys.statuses()[0].message.contains(QStringLiteral("Ctrl+Alt+F5")));
  }
}

// Under XWayland the X server sees keys only while an X window has the
// focus, so the portal comes first there, and the grabs serve without one.
TEST(PortalShortcutsTest, UnderXWaylandThePortalComesFirstAndTheGrabsServeWithoutIt) {
  // Under XWayland the portal is tried first and the X11 grabs are used when no portal is on the
  // bus.
  const QStringList arguments;
  for (bool portal : {true, false}) {
    SCOPED_TRACE(portal ? "portal" : "no portal");
    PortalRig rig(portal ? &arguments : nullptr);
    ASSERT_TRUE(rig.ready());
    WaylandBoard board(rig.bus(), "xcb");
    // Right after construction the backend is still being decided, before any bindings have been
    // set.
    EXPECT_EQ(board.hotkeys.backend(), GlobalHotkeys::Backend::Checking);
    board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+K", QStringLiteral("欢呼掌声"))});
    ASSERT_TRUE(board.settles());
    EXPECT_EQ(board.hotkeys.backend(),
              portal ? GlobalHotkeys::Backend::Portal : GlobalHotkeys::Backend::X11);
  }
}

// Destroying the board closes its portal session.
TEST(PortalShortcutsTest, TheSessionIsClosedWhenTheBoardGoes) {
  const QStringList arguments;
  PortalRig rig(&arguments);
  ASSERT_TRUE(rig.ready());
  QString session;
  {
    WaylandBoard board(rig.bus());
    board.hotkeys.setBindings({binding("3,4", "Ctrl+Alt+F5", QStringLiteral("欢呼掌声"))});
    ASSERT_TRUE(board.settles());
    session = sessionOf(rig.lines());
  }
  EXPECT_TRUE(rig.waitForLine(QStringLiteral("closed ") + session));
}

}  // namespace
}  // namespace ravelko

// The application object is made before any test, since the event loop run by qWaitFor, D-Bus
// connections and QProcess need one.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
