// "关于 Ravelko": the version, the program's licence and every clip's credits.
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <memory>

namespace ravelko {
namespace {

class AboutDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.reset(makeAboutDialog(nullptr));
    // With delete-on-close off, closing the dialog cannot delete it out from under the unique_ptr,
    // which stays its only owner.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Both children are found by object name, and the ASSERTs end the test early if either is
    // missing.
    program = dialog->findChild<QLabel*>(QStringLiteral("aboutProgram"));
    credits = dialog->findChild<QTextBrowser*>(QStringLiteral("aboutCredits"));
    ASSERT_NE(program, nullptr);
    ASSERT_NE(credits, nullptr);
  }
  std::unique_ptr<QDialog> dialog;
  QLabel* program = nullptr;
  QTextBrowser* credits = nullptr;
};

TEST_F(AboutDialog, NamesTheVersionAndTheProgramsLicenceWithItsLink) {
  // RAVELKO_VERSION is pasted next to a string literal, so it has to expand to one.
  EXPECT_TRUE(program->text().contains(QStringLiteral("Ravelko " RAVELKO_VERSION)));
  EXPECT_TRUE(program->text().contains(QStringLiteral("GPL-3.0-or-later")));
  EXPECT_TRUE(
      program->text().contains(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html")));
  EXPECT_TRUE(program->openExternalLinks());
}

TEST_F(AboutDialog, ShowsTheCreditsOfClipsByOthersWithTheirLicencesAndLinks) {
  const QString text = credits->toPlainText();
  struct Case {
    const char* clip;
    const char* licence;
  };
  // Each clip's name and its licence or credit text must both appear in the plain text of the
  // credits.
  const Case cases[] = {{"邪恶的笑.mp3", "CC-BY-SA-4.0"},
                        {"直升飞机.mp3", "fridobeck"},
                        {"狗叫.mp3", "Massachusetts Institute of Technology"},
                        {"版权.mp3", "cmn-latn-pinyin"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.clip))) << c.clip;
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.licence))) << c.licence;
  }
  // Links are checked in the HTML, because the plain text leaves out hrefs.
  EXPECT_TRUE(credits->toHtml().contains(
      QStringLiteral("https://creativecommons.org/licenses/by-sa/3.0/")));
  EXPECT_TRUE(credits->openExternalLinks());
}

TEST_F(AboutDialog, ScrollsThroughTheCreditsWhenShown) {
  dialog->show();
  // The scroll range is only known once the dialog is laid out and exposed; a maximum above zero
  // means the credits are longer than their view.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_GT(credits->verticalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace ravelko
