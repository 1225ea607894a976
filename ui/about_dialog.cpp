/*
 * Builds the "about" window from text compiled into the program: a rich-text label with the
 * version and licence statement above a scrolling browser of the credits markdown, then a Close
 * button. makeAboutDialog creates and lays out every widget as a child of the dialog, so Qt's
 * parent ownership frees them together. showAboutDialog only adds show() on top of it.
 */
#include "ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "assets/carried_credits.h"

namespace ravelko {
namespace {

// The %1 placeholder is filled with RAVELKO_VERSION, which must expand to a string literal because
// QStringLiteral accepts nothing else.
QString programText() {
  return QStringLiteral(
             "<p><b>Ravelko %1</b></p>"
             "<p>本程序是自由软件：依据 GNU 通用公共许可证（GPL）第 3 "
             "版或（由您选择）任何更新的版本，"
             "您可以再分发和修改它（<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">"
             "GPL-3.0-or-later</a>）。</p>"
             "<p>音效保留其来源录音的许可证与作者（GPL-2.0-or-later、CC BY 3.0、CC BY-SA 3.0、"
             "CC BY-SA 4.0、公有领域），见下表；各许可证全文随程序提供，安装后在 "
             "<code>share/doc/ravelko/</code>。语音片段为 espeak-ng 合成的普通话。</p>")
      .arg(QStringLiteral(RAVELKO_VERSION));
}

}  // namespace

QDialog* makeAboutDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  // Closing the dialog deletes it, so a caller must not keep the returned pointer past the close.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("关于 Ravelko"));
  dialog->resize(960, 640);

  auto* program = new QLabel(programText(), dialog);
  program->setObjectName(QStringLiteral("aboutProgram"));
  program->setWordWrap(true);
  program->setOpenExternalLinks(true);
  // With these flags and external links enabled, clicking the licence link opens it in the system
  // browser.
  program->setTextInteractionFlags(Qt::TextBrowserInteraction);

  auto* credits = new QTextBrowser(dialog);
  credits->setObjectName(QStringLiteral("aboutCredits"));
  credits->setOpenExternalLinks(true);
  const std::string_view markdown = clipCreditsMarkdown();
  // The length is passed explicitly because a string_view carries no terminating null.
  credits->setMarkdown(QString::fromUtf8(markdown.data(), static_cast<qsizetype>(markdown.size())));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  // The Close button has the reject role, so it emits rejected; reject() hides the dialog, and
  // hiding counts as closing, which deletes it.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(program);
  // Stretch factor 1 gives the credits browser all the spare height when the dialog is resized.
  layout->addWidget(credits, 1);
  layout->addWidget(buttons);
  return dialog;
}

void showAboutDialog(QWidget* parent) {
  QDialog* dialog = makeAboutDialog(parent);
  dialog->show();
}

}  // namespace ravelko
