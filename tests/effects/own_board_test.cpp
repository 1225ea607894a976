// The host's own board on a real window: sounds taken onto cells through the
// whole import (decode, measure, copy, board.ini), captions, restoring, drops
// and files that must change nothing. board.ini and the sounds folder are a
// scratch folder's; the player is a double that records its calls.
#include "effects/own_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_window_loader.h"
#include "tests/support/recording_player.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;

// The fixture folder comes from the RAVELKO_AUDIO_FIXTURES build macro. The tests copy files out
// of it, never into it.
const std::string kFixtures = RAVELKO_AUDIO_FIXTURES;
constexpr CellAddress kApplause{5, 7};  // 欢呼掌声
// The kPause cell is an action cell: its shipped call is "pause", and a custom caption must not
// change that.
constexpr CellAddress kPause{7, 5};

// If the file cannot be opened, nothing is streamed and the result is an empty string. Comparisons
// against a missing board.ini therefore still succeed instead of throwing.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  return files;
}

class OwnBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in `pattern` in place and returns null on failure, so `scratch`
    // is assigned only after the check.
    char pattern[] = "/tmp/own-board-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = pattern;
    ini = scratch / "config" / "board.ini";
    sounds = scratch / "sounds";
    window = buildCarriedMainWindow();
    ASSERT_NE(window, nullptr);
    board = std::make_unique<EffectBoard>(
        *window, player, [] { return std::string("/srv/rk"); }, [](bool) {});
    ASSERT_TRUE(board->complete());
    start();
  }
  // The OwnBoard is dropped before the scratch folder is removed, so it is gone before its
  // board.ini and sounds folder are deleted.
  void TearDown() override {
    own.reset();
    fs::remove_all(scratch);
  }
  void start() {
    own = std::make_unique<OwnBoard>(*board, window.get(), [this] { return chosen; }, ini.string(),
                                     sounds.string());
    own->start();
    settle();
  }
  void settle() {
    // This waits up to 20 s for every queued operation to finish. An ASSERT in a helper returns
    // only from the helper, so the test records the failure and carries on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return own->pending() == 0; }, 20000));
  }
  std::string clickAndGetCall(CellAddress cell) {
    player.calls.clear();
    QTest::mouseClick(board->button(cell), Qt::LeftButton);
    // The helper returns the last recorded call, or an empty string if the click produced none.
    return player.calls.empty() ? std::string() : player.calls.back();
  }

  fs::path scratch, ini, sounds;
  std::unique_ptr<MainWindow> window;
  RecordingPlayer player;
  std::unique_ptr<EffectBoard> board;
  std::unique_ptr<OwnBoard> own;
  std::optional<std::string> chosen;
};

TEST_F(OwnBoardTest, EachFormatTakenOntoACellIsCopiedMeasuredAndPlayedFromTheCopy) {
  // All five formats replace the same cell in turn, so each import also overwrites the previous
  // one's entry.
  for (const char* name : {"wav_s16_stereo.wav", "flac_44k_stereo.flac", "vorbis_44k_stereo.ogg",
                           "opus_48k_stereo.opus", "cbr_44k_stereo_a.mp3"}) {
    SCOPED_TRACE(name);
    const fs::path original = scratch / name;
    fs::copy_file(kFixtures + "/" + name, original, fs::copy_options::overwrite_existing);
    chosen = original.string();
    own->replaceSound(kApplause);
    settle();
    EXPECT_EQ(own->lastMessage(), QString());
    const auto& cell = own->current().at(kApplause);
    ASSERT_TRUE(cell.sound);
    EXPECT_EQ(fs::path(*cell.sound).parent_path(), sounds);
    EXPECT_EQ(fileText(*cell.sound), fileText(original));
    ASSERT_TRUE(cell.gainDb);
    const std::string call = clickAndGetCall(kApplause);
    // rfind with position 0 is a prefix test: the call must start with "play:" followed by the
    // copy's path.
    EXPECT_EQ(call.rfind("play:" + *cell.sound, 0), 0u) << call;
    // The original may go: the board plays its own copy.
    fs::remove(original);
    EXPECT_TRUE(fs::exists(*cell.sound));
  }
  // Only the copy the cell plays now is kept once the others are old enough
  // to be no other board's import in flight.
  EXPECT_GE(filesIn(sounds).size(), 1u);
}

TEST_F(OwnBoardTest, CaptionsAndRestoringSurviveARestart) {
  fs::copy_file(kFixtures + "/wav_s16_stereo.wav", scratch / "mine.wav");
  chosen = (scratch / "mine.wav").string();
  own->replaceSound(kApplause);
  own->setCaption(kApplause, QStringLiteral("  我的掌声  "));
  own->setCaption(kPause, QStringLiteral("停一下"));
  own->setCaption(kPause, QStringLiteral("   "));  // empty keeps the caption
  settle();
  EXPECT_EQ(board->caption(kApplause), QStringLiteral("我的掌声"));
  EXPECT_EQ(board->caption(kPause), QStringLiteral("停一下"));

  own.reset();
  // With `own` gone and the board shown with empty arguments, the captions checked next can only
  // come from start() reading board.ini again.
  board->show({}, {});
  start();
  EXPECT_EQ(board->caption(kApplause), QStringLiteral("我的掌声"));
  EXPECT_EQ(board->caption(kPause), QStringLiteral("停一下"));
  EXPECT_EQ(clickAndGetCall(kPause), "pause");
  EXPECT_NE(clickAndGetCall(kApplause), "play:/srv/rk/欢呼掌声.mp3");

  own->restore(kApplause);
  own->restore(kPause);
  settle();
  EXPECT_EQ(board->caption(kApplause), board->shippedCaption(kApplause));
  EXPECT_EQ(board->caption(kPause), board->shippedCaption(kPause));
  EXPECT_EQ(clickAndGetCall(kApplause), "play:/srv/rk/欢呼掌声.mp3");
  // Once both cells are restored, the [5,7] section is removed from board.ini entirely.
  EXPECT_EQ(fileText(ini).find("[5,7]"), std::string::npos);
}

TEST_F(OwnBoardTest, ASoundThatWentMissingFallsBackToTheShippedClipDimmed) {
  fs::create_directories(ini.parent_path());
  // A hand-written section points at a file that was never created. The caption still applies, but
  // the cell is dimmed and plays the shipped clip.
  std::ofstream(ini) << "[5,7]\nsound=" << (scratch / "gone.wav").string() << "\ngain_db=3\ncaption=没了\n";
  own.reset();
  start();
  EXPECT_EQ(board->caption(kApplause), QStringLiteral("没了"));
  EXPECT_TRUE(board->button(kApplause)->dimmed());
  EXPECT_EQ(clickAndGetCall(kApplause), "play:/srv/rk/欢呼掌声.mp3");
}

TEST_F(OwnBoardTest, FilesThatCannotBeTakenChangeNothingAndSayWhy) {
  fs::copy_file(kFixtures + "/wav_s16_stereo.wav", scratch / "mine.wav");
  chosen = (scratch / "mine.wav").string();
  own->replaceSound(kApplause);
  settle();
  const std::string iniBefore = fileText(ini);
  const auto soundsBefore = filesIn(sounds);
  // The state after one good import is the baseline. Each bad case below must leave board.ini, the
  // sounds listing and the click's call exactly as they are here, while setting a message.
  const std::string callBefore = clickAndGetCall(kApplause);

  std::ofstream(scratch / "notes.mp3") << "not audio at all";
  std::ofstream(scratch / "empty.wav");
  mkfifo((scratch / "pipe.wav").c_str(), 0600);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"text named .mp3", (scratch / "notes.mp3").string()},
      {"empty file", (scratch / "empty.wav").string()},
      {"a FIFO", (scratch / "pipe.wav").string()},
      {"absent", (scratch / "absent.wav").string()},
      {"silence", kFixtures + "/silence.wav"},
      {"three channels", kFixtures + "/wav_s16_3ch.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chosen = c.path;
    own->replaceSound(kApplause);
    settle();
    EXPECT_FALSE(own->lastMessage().isEmpty());
    EXPECT_EQ(fileText(ini), iniBefore);
    EXPECT_EQ(filesIn(sounds), soundsBefore);
    EXPECT_EQ(clickAndGetCall(kApplause), callBefore);
  }
}

TEST_F(OwnBoardTest, AFolderThatCannotBeMadeLeavesEverythingAsItWas) {
  own.reset();
  // A sounds folder under a plain file cannot be made, even by root.
  std::ofstream(scratch / "file");
  // `sounds` now lies below a regular file, so this OwnBoard can never create its folder.
  sounds = scratch / "file" / "sounds";
  start();
  fs::copy_file(kFixtures + "/wav_s16_stereo.wav", scratch / "mine.wav");
  chosen = (scratch / "mine.wav").string();
  own->replaceSound(kApplause);
  settle();
  EXPECT_FALSE(own->lastMessage().isEmpty());
  // A failed copy must not even create board.ini, and the cell keeps its shipped clip.
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_EQ(clickAndGetCall(kApplause), "play:/srv/rk/欢呼掌声.mp3");
}

TEST_F(OwnBoardTest, AReadOnlyBoardIniIsRespectedAndNoCopyStaysBehind) {
  own->setCaption(kPause, QStringLiteral("停一下"));
  settle();
  // Only read bits are set on board.ini. The import must fail, leave the file's text as it was and
  // leave no copy in the sounds folder.
  fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string iniBefore = fileText(ini);
  fs::copy_file(kFixtures + "/wav_s16_stereo.wav", scratch / "mine.wav");
  chosen = (scratch / "mine.wav").string();
  own->replaceSound(kApplause);
  settle();
  EXPECT_FALSE(own->lastMessage().isEmpty());
  EXPECT_EQ(fileText(ini), iniBefore);
  EXPECT_TRUE(filesIn(sounds).empty());
  EXPECT_EQ(clickAndGetCall(kApplause), "play:/srv/rk/欢呼掌声.mp3");
}

TEST_F(OwnBoardTest, TheCellMenuHasTheOwnBoardItemsFirst) {
  struct Case {
    CellAddress cell;
    OwnBoard::CellItems kind;
    QStringList items;
  };
  const Case cases[] = {
      {kApplause, OwnBoard::CellItems::kClipCell,
       {QStringLiteral("换成我的声音…"), QStringLiteral("改名…"), QStringLiteral("恢复默认"),
        QStringLiteral("快捷键…")}},
      {kPause, OwnBoard::CellItems::kActionCell,
       {QStringLiteral("改名…"), QStringLiteral("恢复默认"), QStringLiteral("快捷键…")}},
  };
  for (const Case& c : cases) {
    QMenu menu;
    // addCellItems reports which kind of cell a widget is. A clip cell gets a sound-replacing item
    // first, an action cell does not, and both end with the same three items.
    EXPECT_EQ(own->addCellItems(board->button(c.cell), &menu), c.kind);
    QStringList texts;
    for (QAction* action : menu.actions()) texts << action->text();
    EXPECT_EQ(texts, c.items);
  }
  QMenu menu;
  // A widget that is not a cell yields kNone and adds no actions at all.
  EXPECT_EQ(own->addCellItems(window.get(), &menu), OwnBoard::CellItems::kNone);
  EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(OwnBoardTest, TheHotkeyDialogRecordsAComboShowsItOnTheCellAndRestoreKeepsIt) {
  own->editHotkey(kApplause);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The dialog is found as a child of the window by the object name 快捷键, and the wait is over
    // only once it is visible.
    dialog = window->findChild<QDialog*>(QStringLiteral("快捷键"));
    return dialog && dialog->isVisible();
  }));
  // A plain letter would be taken from every window: refused, still open.
  QTest::keyClick(dialog, Qt::Key_K);
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClick(dialog, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  settle();
  EXPECT_EQ(own->current().at(kApplause).hotkey, "Ctrl+Alt+K");
  EXPECT_EQ(board->button(kApplause)->note(), QStringLiteral("Ctrl+Alt+K"));

  own->setCaption(kApplause, QStringLiteral("我的"));
  own->restore(kApplause);
  settle();
  EXPECT_EQ(board->caption(kApplause), board->shippedCaption(kApplause));
  // Restoring resets the caption but keeps the hotkey. Only setHotkey with nullopt clears it, and
  // with nothing else customised the cell's entry disappears entirely (count 0).
  EXPECT_EQ(own->current().at(kApplause).hotkey, "Ctrl+Alt+K");

  own->setHotkey(kApplause, std::nullopt);
  settle();
  EXPECT_EQ(own->current().count(kApplause), 0u);
  EXPECT_EQ(board->button(kApplause)->note(), QString());
}

TEST_F(OwnBoardTest, AFileDroppedOnACellIsTakenOntoIt) {
  fs::copy_file(kFixtures + "/flac_44k_stereo.flac", scratch / "dropped.flac");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((scratch / "dropped.flac").string()))});
  QWidget* target = board->button(kApplause);
  // The drag-enter event must be accepted before the drop is sent, just as a real drag would
  // require.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  settle();
  ASSERT_TRUE(own->current().count(kApplause));
  EXPECT_EQ(fileText(*own->current().at(kApplause).sound), fileText(scratch / "dropped.flac"));
}

TEST_F(OwnBoardTest, AnotherBoardsChangeIsFollowed) {
  // A second BoardFile writes to the same board.ini directly. The board must pick up the new
  // caption within 5 s without any call through `own`.
  BoardFile other(ini.string());
  ASSERT_EQ(other.setCaption(kApplause, "隔壁改的"), BoardWrite::written);
  EXPECT_TRUE(QTest::qWaitFor([&] { return board->caption(kApplause) == QStringLiteral("隔壁改的"); },
                              5000));
}

}  // namespace
}  // namespace ravelko
