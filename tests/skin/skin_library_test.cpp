// The real SkinH_EL.dll in a real QApplication (run under tools/test-session.sh).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "skin/library/skin_library_abi.h"
#include "skin/skin_catalogue.h"
#include "tests/skin/loaded_library.h"

namespace ravelko {
namespace {

using testing_support::isMapped;

// collectWarnings fills this while it is Qt's message handler. It is global because a
// QtMessageHandler is a plain function with no context. Tests clear it before an attach and turn
// each entry into a failure.
std::vector<std::string> qtWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Drops debug and info output, so warnings, critical and fatal messages are recorded, including
  // Qt's complaints about style sheets it cannot parse.
  if (type != QtDebugMsg && type != QtInfoMsg) qtWarnings.push_back(message.toStdString());
}

// Paints its caption itself on a see-through background, as the program's
// transparent labels do.
class SeeThroughLabel : public QWidget {
 public:
  SeeThroughLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

 protected:
  // Only the text is drawn and no background is filled, so whatever the skin paints behind the
  // widget stays visible around the letters.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Qt::red);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  QString text_;
};

// A small window with the program's kinds of control, built before the skin
// is applied as the program's window is. Its class is a QWidget subclass.
class BoardWindow : public QWidget {
 public:
  // The object name is what a QWidget#MainWindow rule selects. The list's own style sheet sets the
  // colours that a skin must not override. Every child is parented to the window or a tab page, so
  // Qt frees it with the window.
  BoardWindow() {
    setObjectName("MainWindow");
    setFixedSize(420, 300);
    tabs = new QTabWidget(this);
    tabs->setGeometry(8, 8, 270, 250);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const char* captions[] = {"手枪声音", "尖叫声",   "群众笑声", "亲嘴声", "敲钟声",
                              "救护车",   "轻微掌声", "乌鸦飞过", "暂停"};
    for (int i = 0; i < 9; ++i) {
      auto* button = new QPushButton(QString::fromUtf8(captions[i]));
      button->setFixedSize(64, 32);
      // i / 3 is the row and i % 3 is the column, so the ninth caption (i = 8) lands at row 2,
      // column 2.
      grid->addWidget(button, i / 3, i % 3);
      buttons.push_back(button);
    }
    tabs->addTab(page, QString::fromUtf8("首页"));
    tabs->addTab(new QWidget, QString::fromUtf8("第二页"));
    list = new QListWidget(this);
    list->setGeometry(290, 40, 120, 180);
    list->setStyleSheet("color: blue; background: white");
    for (const char* name : {"音乐一", "音乐二", "音乐三", "音乐四", "音乐五", "音乐六", "音乐七",
                             "音乐八", "音乐九", "音乐十", "音乐十一", "音乐十二"}) {
      list->addItem(QString::fromUtf8(name));
    }
    auto* label = new SeeThroughLabel(QString::fromUtf8("双击文件名字播放"), this);
    label->setGeometry(290, 10, 120, 24);
    auto* add = new QPushButton(QString::fromUtf8("添加"), this);
    add->setGeometry(290, 262, 56, 24);
    // Pushed last, so buttons[0] to buttons[8] are the grid's buttons and buttons[9] is this one.
    buttons.push_back(add);
  }

  QTabWidget* tabs;
  QListWidget* list;
  std::vector<QPushButton*> buttons;
};

class SkinLibrary : public testing::Test {
 protected:
  // The single QApplication keeps any skin an earlier test applied, so the style sheet and palette
  // are reset first, and defaultPalette_ is taken after the reset. RTLD_NOW resolves every symbol
  // at load time, so a library with a missing dependency fails here rather than mid-test.
  void SetUp() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    defaultPalette_ = QApplication::palette();
    qtWarnings.clear();
    previousHandler_ = qInstallMessageHandler(collectWarnings);
    library_ = dlopen(SKIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    attach_ = reinterpret_cast<SkinH_AttachResFunction>(dlsym(library_, SKINH_ATTACH_RES_EXPORT));
    ASSERT_NE(attach_, nullptr);
  }
  void TearDown() override {
    // The null check skips dlclose for a test that already unloaded the library and cleared
    // library_.
    if (library_ != nullptr) dlclose(library_);
    qInstallMessageHandler(previousHandler_);
  }

  // An empty span passes null with size zero, the case NoDataLeavesTheDefaultLook covers. The last
  // four arguments are the empty text and three zeros that the installer tests also expect.
  int attach(std::span<const std::uint8_t> skin) {
    // A copy freed right after, as the installer hands it over.
    std::vector<std::uint8_t> copy(skin.begin(), skin.end());
    return attach_(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), "", 0, 0,
                   0);
  }

  void showAndSettle(QWidget& window) {
    window.show();
    // An ASSERT here ends only this helper, not the calling test. processEvents then lets layout
    // and painting finish before any grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  void saveArtefact(QWidget& window, const std::string& name) {
    std::string path = std::string(SKIN_ARTEFACT_DIR) + "/" + name;
    // A failed save is a non-fatal failure that names the path.
    EXPECT_TRUE(window.grab().save(QString::fromStdString(path))) << path;
  }

  void* library_ = nullptr;
  SkinH_AttachResFunction attach_ = nullptr;
  QPalette defaultPalette_;
  QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(SkinLibrary, NoDataLeavesTheDefaultLook) {
  EXPECT_EQ(attach_(nullptr, 0, "", 0, 0, 0), SKINH_OK);
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_EQ(QApplication::palette(), defaultPalette_);
}

// The claimed size may disagree with data.size(), which is how the truncation and argument checks
// are reached.
struct Refusal {
  const char* name;
  std::vector<std::uint8_t> data;
  int size;
  int expected;
};

TEST_F(SkinLibrary, RefusedDataLeavesTheLookAlone) {
  std::span<const std::uint8_t> ten = skinCatalogue(10);
  std::vector<std::uint8_t> whole(ten.begin(), ten.end());
  std::vector<std::uint8_t> wrongMagic = whole;
  wrongMagic[0] = 'M';
  // One byte short gives the truncated status, a changed first byte gives the magic status, and a
  // negative size gives the argument status. After each, the style sheet and palette must still be
  // the defaults.
  const Refusal cases[] = {
      {"truncated", whole, static_cast<int>(whole.size()) - 1, SKINH_E_TRUNCATED},
      {"wrong magic", wrongMagic, static_cast<int>(wrongMagic.size()), SKINH_E_MAGIC},
      {"negative size", whole, -1, SKINH_E_ARGUMENT},
  };
  for (const Refusal& c : cases) {
    EXPECT_EQ(attach_(c.data.data(), c.size, "", 0, 0, 0), c.expected) << c.name;
    EXPECT_TRUE(qApp->styleSheet().isEmpty()) << c.name;
    EXPECT_EQ(QApplication::palette(), defaultPalette_) << c.name;
  }
  // Null data with a positive size is an argument error.
  EXPECT_EQ(attach_(nullptr, 5, "", 0, 0, 0), SKINH_E_ARGUMENT);
}

TEST_F(SkinLibrary, EveryCarriedSkinAppliesWithoutStyleSheetComplaints) {
  BoardWindow window;
  showAndSettle(window);
  // All 33 skins go onto one window in turn, so each is also applied over the previous skin.
  // Warnings collected during one skin's attach and repaint are blamed on that skin. %02d names
  // skin 7 skin07.png.
  for (int n = 1; n <= 33; ++n) {
    qtWarnings.clear();
    ASSERT_EQ(attach(skinCatalogue(n)), SKINH_OK) << "skin " << n;
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    QApplication::processEvents();
    char name[32];
    std::snprintf(name, sizeof name, "skin%02d.png", n);
    saveArtefact(window, name);
    for (const std::string& warning : qtWarnings) ADD_FAILURE() << "skin " << n << ": " << warning;
  }
}

// Compares red, green and blue only, ignoring alpha. For example, 0xfff0c8 against 0xfff3c4 with
// tolerance 12 differs by 0, 3 and 4, so it counts as near.
bool near(QRgb pixel, QRgb expected, int tolerance) {
  return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

// (415, 4) lies right of the tabs, which end at x 278, and right of the list and label, which end
// at x 409, so it shows only the window background.
TEST_F(SkinLibrary, SkinTenGivesTheWindowItsLookAndKeepsTheListsOwnColours) {
  BoardWindow window;
  showAndSettle(window);
  QImage plain = window.grab().toImage();
  ASSERT_EQ(attach(skinCatalogue(10)), SKINH_OK);
  QApplication::processEvents();
  saveArtefact(window, "skin10-board.png");
  QImage skinned = window.grab().toImage();

  // The window background: the top of skin 10's warm yellow gradient.
  EXPECT_TRUE(near(skinned.pixel(415, 4), qRgb(0xff, 0xf3, 0xc4), 12))
      << std::hex << skinned.pixel(415, 4);
  EXPECT_NE(skinned.pixel(415, 4), plain.pixel(415, 4));
  // A button face is yellow now.
  QPushButton* button = window.buttons[0];
  // Ten pixels below the centre, so the sample lands on the face below the vertically centred
  // caption.
  QPoint centre = button->mapTo(&window, button->rect().center() + QPoint(0, 10));
  QRgb face = skinned.pixel(centre);
  EXPECT_GT(qRed(face), 200);
  EXPECT_GT(qGreen(face), 150);
  EXPECT_LT(qBlue(face), 140) << std::hex << face;
  // The list keeps its own white background and blue text.
  QRect items = window.list->geometry();
  // Must be exactly white, the background set in the list's own style sheet.
  EXPECT_EQ(skinned.pixel(items.right() - 20, items.top() + 6), qRgb(255, 255, 255));
  int blue = 0;
  // Scans the top 38 rows of the list, leaving out a strip at the right edge. More than 20
  // strongly blue pixels means the item text kept its own blue.
  for (int y = items.top() + 2; y < items.top() + 40; ++y) {
    for (int x = items.left() + 2; x < items.right() - 14; ++x) {
      QRgb p = skinned.pixel(x, y);
      if (qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100) ++blue;
    }
  }
  EXPECT_GT(blue, 20) << "no blue item text";
  // The see-through label still shows the window behind its letters.
  EXPECT_TRUE(near(skinned.pixel(410, 12), skinned.pixel(415, 4), 20));
}

// Both dialogs are made after the attach, so this checks that the look reaches top-level windows
// created later. DontUseNativeDialog makes Qt draw the file dialog itself, so its style sheet
// applies to it.
TEST_F(SkinLibrary, SkinTenReachesQtsOwnDialogs) {
  ASSERT_EQ(attach(skinCatalogue(10)), SKINH_OK);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"),
                  QString::fromUtf8("运行时出错!\n\n错误信息：示例"), QMessageBox::Ok);
  showAndSettle(box);
  saveArtefact(box, "skin10-message-box.png");
  QImage boxImage = box.grab().toImage();
  // The dialog fill's warm white, not the default grey.
  EXPECT_TRUE(near(boxImage.pixel(2, 2), qRgb(0xff, 0xfd, 0xf3), 8))
      << std::hex << boxImage.pixel(2, 2);

  QFileDialog dialog(nullptr, "MP3/WAV", QString(), "MP3/WAV (*.mp3 *.wav)");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.resize(560, 360);
  showAndSettle(dialog);
  saveArtefact(dialog, "skin10-file-dialog.png");
  QImage dialogImage = dialog.grab().toImage();
  EXPECT_TRUE(near(dialogImage.pixel(2, 2), qRgb(0xff, 0xfd, 0xf3), 8))
      << std::hex << dialogImage.pixel(2, 2);
}

TEST_F(SkinLibrary, TheApplicationOutlivesTheUnloadedLibrary) {
  auto window = std::make_unique<BoardWindow>();
  showAndSettle(*window);
  ASSERT_EQ(attach(skinCatalogue(10)), SKINH_OK);
  QApplication::processEvents();
  const QString sheet = qApp->styleSheet();

  // library_ is cleared at once, so TearDown does not close it again. isMapped confirms that the
  // library was really unmapped, not just released by one reference.
  ASSERT_EQ(dlclose(library_), 0);
  library_ = nullptr;
  ASSERT_FALSE(isMapped(SKIN_LIBRARY)) << "the library could not be unloaded";

  // Everything Qt does with the look from here runs without the library.
  window->update();
  window->repaint();
  QTest::mouseMove(window->buttons[0]);
  QTest::mousePress(window->buttons[1], Qt::LeftButton);
  QTest::mouseRelease(window->buttons[1], Qt::LeftButton);
  window->tabs->setCurrentIndex(1);
  window->tabs->setCurrentIndex(0);
  window->list->setCurrentRow(3);
  window->list->scrollToBottom();
  QImage after = window->grab().toImage();
  EXPECT_FALSE(after.isNull());
  auto* late = new QPushButton("late", window.get());
  late->show();
  QMessageBox box(QMessageBox::Critical, "title", "text", QMessageBox::Ok);
  box.show();
  QApplication::processEvents();
  box.close();
  EXPECT_EQ(qApp->styleSheet(), sheet);
  // The styled window is destroyed, and the style sheet cleared, while the library is unloaded, so
  // these steps also run without it.
  window.reset();
  QApplication::processEvents();
  qApp->setStyleSheet(QString());
  QApplication::processEvents();
}

}  // namespace
}  // namespace ravelko

// A QApplication must exist before any widget is built, so it is created ahead of gtest and lives
// across every test. That is why SetUp resets the application's style sheet and palette.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
