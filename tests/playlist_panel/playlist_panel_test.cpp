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
#include <filesystem>
#include <fstream>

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

  std::string makeSong(const std::string& utf8Name) {
    fs::path p = folder / "music" / fs::u8path(utf8Name);
    std::ofstream(p) << "not really music";
    return p.string();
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
      EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("MP3/WAV (*.mp3 *.wav)")});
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

}  // namespace
}  // namespace ravelko
