// The playlist panel with the real open-file dialog, driven as a host would.
#include "playlist/playlist_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/main_window_loader.h"
#include "platform/encoding.h"
#include "platform/file_io.h"
#include "tests/support/recording_player.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("ravelko-panel-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "music");
    ini = (folder / "config" / "music.ini").string();
    start();
  }
  void TearDown() override {
    panel.reset();
    window.reset();
    fs::remove_all(folder);
  }

  // A fresh window and panel over the same file, as at a new start.
  void start() {
    panel.reset();
    window = buildCarriedMainWindow();
    file = std::make_unique<PlaylistFile>(ini);
    chooser = std::make_unique<DialogFileChooser>(window.get());
    panel = std::make_unique<PlaylistPanel>(*window, *file, player, *chooser);
    panel->fillAtStartup();
    window->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // A file of its own content, so that what is played can be told apart.
  std::string makeSong(const std::string& utf8Name) {
    fs::path p = folder / "music" / fs::u8path(utf8Name);
    std::ofstream(p) << "not really music: " << utf8Name;
    return p.string();
  }

  // The bytes of the file that the last play call would open.
  std::optional<std::string> lastPlayed() {
    if (player.calls.empty() || player.calls.back().rfind("play:", 0) != 0) return std::nullopt;
    std::ifstream in(player.calls.back().substr(5), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<std::string> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The items once they are the wanted ones, or after 5 s of events.
  std::vector<std::string> itemsOnceSettled(const std::vector<std::string>& wanted) {
    for (int waited = 0; waited < 5000 && items() != wanted; waited += 20) QTest::qWait(20);
    return items();
  }
  int rowOf(const std::string& item) {
    auto all = items();
    auto at = std::find(all.begin(), all.end(), item);
    return at == all.end() ? -1 : static_cast<int>(at - all.begin());
  }
  std::string fileText() {
    ByteSet bytes = readWholeFile(ini);
    return std::string(bytes.begin(), bytes.end());
  }

  // Clicks "添加" and answers the dialog: types the path and confirms, or
  // cancels. Returns the file name field's text as the dialog opened.
  QString addThroughDialog(const std::string& utf8Path, bool confirm = true) {
    QString shownName;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        ADD_FAILURE() << "no modal file dialog";
        return;
      }
      // Every format that plays is offered first, and the earlier type stays.
      EXPECT_EQ(dialog->nameFilters(),
                (QStringList{QStringLiteral("音频文件 (*.mp3 *.mp2 *.wav *.flac *.ogg *.oga *.opus)"),
                             QStringLiteral("MP3/WAV (*.mp3 *.wav)")}));
      EXPECT_EQ(dialog->selectedNameFilter(), dialog->nameFilters().first());
      EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      shownName = name->text();
      if (!confirm) {
        dialog->reject();
        return;
      }
      // Entered over the preselected last choice, then "Open".
      name->setText(QString::fromStdString(utf8Path));
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      ASSERT_NE(buttons, nullptr);
      QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    QTest::mouseClick(button("按钮14"), Qt::LeftButton);
    return shownName;
  }

  QPushButton* button(const char* name) {
    return window->controlAs<QPushButton>(textFromUtf8(name));
  }
  ListBox* list() { return window->controlAs<ListBox>(textFromUtf8("列表框1")); }
  std::vector<std::string> items() {
    std::vector<std::string> out;
    for (int i = 0; i < list()->count(); ++i) out.push_back(list()->item(i)->text().toStdString());
    return out;
  }
  void doubleClickItem(int row) {
    QRect r = list()->visualItemRect(list()->item(row));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
  }
  void select(int row) { list()->setCurrentRow(row); }

  fs::path folder;
  std::string ini;
  RecordingPlayer player;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<PlaylistFile> file;
  std::unique_ptr<DialogFileChooser> chooser;
  std::unique_ptr<PlaylistPanel> panel;
};

TEST_F(Panel, AddPlayDeleteAndRestart) {
  std::string song = makeSong("晚安.mp3");
  std::string other = makeSong("Live.Set.wav");
  addThroughDialog(song);
  addThroughDialog(other);
  EXPECT_EQ(items(), (std::vector<std::string>{"晚安", "Live.Set"}));

  doubleClickItem(0);
  ASSERT_FALSE(player.calls.empty());
  EXPECT_EQ(player.calls.back(), "play:" + song);

  start();  // the list survives a restart
  EXPECT_EQ(items(), (std::vector<std::string>{"晚安", "Live.Set"}));

  select(0);
  QTest::mouseClick(button("按钮16"), Qt::LeftButton);
  EXPECT_EQ(items(), std::vector<std::string>{"Live.Set"});
  EXPECT_EQ(list()->currentRow(), -1);
  start();
  EXPECT_EQ(items(), std::vector<std::string>{"Live.Set"});
}

TEST_F(Panel, CancelChangesNothingAndTheDialogReopensOnTheLastChoice) {
  std::string song = makeSong("first.mp3");
  addThroughDialog(song);
  ByteSet before = readWholeFile(ini);
  QString shown = addThroughDialog("", /*confirm=*/false);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("first.mp3"))) << shown.toStdString();
  EXPECT_EQ(items(), std::vector<std::string>{"first"});
  EXPECT_EQ(readWholeFile(ini), before);
}

TEST_F(Panel, TheSameFileTwiceIsListedTwiceAndOneDeleteRemovesBoth) {
  std::string song = makeSong("twice.mp3");
  addThroughDialog(song);
  addThroughDialog(song);
  EXPECT_EQ(items(), (std::vector<std::string>{"twice", "twice"}));
  select(1);
  QTest::mouseClick(button("按钮16"), Qt::LeftButton);
  EXPECT_TRUE(items().empty());
}

TEST_F(Panel, NamesOutsideGbkRoundTripThroughTheFile) {
  std::string song = makeSong("노래 🎵.mp3");
  addThroughDialog(song);
  start();
  EXPECT_EQ(items(), std::vector<std::string>{"노래 🎵"});
  doubleClickItem(0);
  ASSERT_FALSE(player.calls.empty());
  EXPECT_EQ(player.calls.back(), "play:" + song);
}

TEST_F(Panel, NothingSelected) {
  addThroughDialog(makeSong("a.mp3"));
  addThroughDialog(makeSong("a.mp3"));
  ByteSet before = readWholeFile(ini);
  list()->clearSelection();
  list()->setCurrentRow(-1);
  // Delete leaves the file alone but lists each entry once.
  QTest::mouseClick(button("按钮16"), Qt::LeftButton);
  EXPECT_EQ(readWholeFile(ini), before);
  EXPECT_EQ(items(), std::vector<std::string>{"a"});
  // A double-click below the items with none selected plays an empty path.
  list()->setCurrentRow(-1);
  player.calls.clear();
  QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 250));
  EXPECT_EQ(player.calls, std::vector<std::string>{"play:"});
}

TEST_F(Panel, PauseButtonPausesThePlayer) {
  QTest::mouseClick(button("按钮15"), Qt::LeftButton);
  EXPECT_EQ(player.calls, std::vector<std::string>{"pause"});
}

// Names from real music folders, each through the real dialog and list:
// added and listed, played, listed and played again after a restart, then
// deleted, with the file checked byte for byte at every step.
TEST_F(Panel, EveryKindOfFileNameRoundTrips) {
  const std::string longName(200, 'L');
  const struct {
    std::string file, item;  // UTF-8
  } cases[] = {
      {"[01] Dog.mp3", "[01] Dog"},
      {"[MV] glass.mp3", "[MV] glass"},
      {"a=b.mp3", "a＝b"},
      {"no extension", "no extension"},
      {"晚安.mp3", "晚安"},
      {"노래 🎵.mp3", "노래 🎵"},
      {"Café Ünïcödé.wav", "Café Ünïcödé"},
      {"Live.Set.mp3", "Live.Set"},
      {"..dots..mp3", "..dots."},
      {" lead.mp3", " lead"},
      {"trail .mp3", "trail "},
      {"Song.mp3", "Song"},
      {"song.mp3", "song"},  // only letter case tells it from the one above
      {longName + ".mp3", longName},
      {"[音乐].mp3", "[音乐]"},
  };
  std::string expected = textFromUtf8("[音乐]\r\n");
  std::vector<std::string> listed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string song = makeSong(c.file);
    addThroughDialog(song);
    listed.push_back(c.item);
    ASSERT_EQ(items(), listed);
    expected += textFromUtf8(c.item + "=" + song + "\r\n");
    EXPECT_EQ(fileText(), expected);
    doubleClickItem(rowOf(c.item));
    EXPECT_EQ(lastPlayed(), contentOf(song));
  }

  start();
  ASSERT_EQ(items(), listed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    player.calls.clear();
    doubleClickItem(rowOf(c.item));
    EXPECT_EQ(lastPlayed(), contentOf((folder / "music" / fs::u8path(c.file)).string()));
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string line =
        textFromUtf8(c.item + "=" + (folder / "music" / fs::u8path(c.file)).string() + "\r\n");
    select(rowOf(c.item));
    QTest::mouseClick(button("按钮16"), Qt::LeftButton);
    listed.erase(std::find(listed.begin(), listed.end(), c.item));
    EXPECT_EQ(items(), listed);
    const std::size_t at = expected.find(line);
    ASSERT_NE(at, std::string::npos);
    expected.erase(at, line.size());
    EXPECT_EQ(fileText(), expected);
  }
  EXPECT_EQ(fileText(), textFromUtf8("[音乐]\r\n"));
}

// A music.ini of an earlier version lists the same names as it did; the
// entries that were listed but silent now play, and every one can be deleted.
TEST_F(Panel, APlaylistOfAnEarlierVersionReadsAsItDid) {
  const std::string dog = makeSong("[01] Dog.mp3");
  const std::string glass = makeSong("[MV] glass.mp3");
  const std::string ab = makeSong("a=b.mp3");
  const std::string song = makeSong("Song.mp3");
  // As the earlier version wrote them: its second add went before the line
  // it had taken for a section, and "a=b.mp3" got the name "a".
  const std::string old = textFromUtf8("[音乐]\r\n") + "Song=" + song + "\r\n[01] Dog=" + dog +
                          "\r\n[MV] glass=" + glass + "\r\na=" + ab + "\r\n";
  fs::create_directories(fs::path(ini).parent_path());
  std::ofstream(ini, std::ios::binary) << old;
  start();
  EXPECT_EQ(items(), (std::vector<std::string>{"Song", "[01] Dog", "[MV] glass", "a"}));
  EXPECT_EQ(fileText(), old);
  for (const std::string& path : {song, dog, glass}) {
    doubleClickItem(rowOf(fs::path(path).stem().string()));
    EXPECT_EQ(lastPlayed(), contentOf(path));
  }
  select(rowOf("[01] Dog"));
  QTest::mouseClick(button("按钮16"), Qt::LeftButton);
  select(rowOf("a"));
  QTest::mouseClick(button("按钮16"), Qt::LeftButton);
  EXPECT_EQ(items(), (std::vector<std::string>{"Song", "[MV] glass"}));
  EXPECT_EQ(fileText(),
            textFromUtf8("[音乐]\r\n") + "Song=" + song + "\r\n[MV] glass=" + glass + "\r\n");
}

// The dialog does not offer files whose names are not UTF-8 (Qt cannot name
// them); a path that still reaches the panel but leads to no file, or whose
// name the list could not give back, is not listed and not stored.
class FixedChooser : public FileChooser {
 public:
  Text path;
  std::optional<Text> choose() override { return path; }
};

TEST_F(Panel, APathThePanelCouldNotPlayIsNotListed) {
  addThroughDialog(makeSong("good.mp3"));
  const std::string before = fileText();
  FixedChooser fixed;
  PlaylistPanel other(*window, *file, player, fixed);
  const std::string raw = (folder / "music").string() + "/bad\xFF\xFEname.mp3";
  std::ofstream(raw) << "raw bytes";
  for (const Text& path : {textFromUtf8(makeSong("gone.mp3")), textFromUtf8(raw)}) {
    SCOPED_TRACE(path);
    fs::remove(folder / "music" / "gone.mp3");
    fixed.path = path;
    other.add();
    EXPECT_EQ(items(), std::vector<std::string>{"good"});
    EXPECT_EQ(fileText(), before);
  }
}

// Another window changes the file: this one's list follows within moments,
// keeping its selection, while its own adds keep their usual effect.
TEST_F(Panel, TheListFollowsAFileMadeElsewhereInAFolderThatWasNotThere) {
  ASSERT_FALSE(fs::exists(fs::path(ini).parent_path()));
  ASSERT_TRUE(PlaylistFile(ini).add("B", textFromUtf8(makeSong("B.mp3"))));
  EXPECT_EQ(itemsOnceSettled({"B"}), std::vector<std::string>{"B"});
}

TEST_F(Panel, TheListFollowsChangesMadeElsewhere) {
  const std::string a = makeSong("A.mp3");
  addThroughDialog(a);
  addThroughDialog(a);
  QTest::qWait(FileFollower::kSettleMs * 4);
  EXPECT_EQ(items(), (std::vector<std::string>{"A", "A"})) << "its own add was taken for news";

  select(1);
  PlaylistFile elsewhere(ini);
  ASSERT_TRUE(elsewhere.add("B", textFromUtf8(makeSong("B.mp3"))));
  EXPECT_EQ(itemsOnceSettled({"A", "B"}), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(list()->selectedText().toStdString(), "A");
  ASSERT_TRUE(elsewhere.remove("A"));
  EXPECT_EQ(itemsOnceSettled({"B"}), std::vector<std::string>{"B"});
  // Written in place by an editor, not replaced.
  std::ofstream(ini, std::ios::binary | std::ios::app) << "C=/c.mp3\r\n";
  EXPECT_EQ(itemsOnceSettled({"B", "C"}), (std::vector<std::string>{"B", "C"}));
}

// Another window's change that this one's own add overtakes, before the watch
// has told of it: the add finds a file it has not seen, and the list is read
// afresh.
TEST_F(Panel, AnAddRightAfterAChangeElsewhereStillListsThatChange) {
  panel.reset();
  FixedChooser fixed;
  PlaylistPanel own(*window, *file, player, fixed);
  own.fillAtStartup();
  ASSERT_TRUE(PlaylistFile(ini).add("B", textFromUtf8(makeSong("B.mp3"))));
  fixed.path = textFromUtf8(makeSong("A.mp3"));
  own.add();  // no events between the two writes
  EXPECT_EQ(itemsOnceSettled({"B", "A"}), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace ravelko
