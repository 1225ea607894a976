#include "playlist/file_chooser.h"

#include <QFileDialog>

#include "platform/encoding.h"

namespace ravelko {

QStringList audioFileFilters() {
  return {QStringLiteral("音频文件 (*.mp3 *.mp2 *.wav *.flac *.ogg *.oga *.opus)"),
          QStringLiteral("MP3/WAV (*.mp3 *.wav)")};
}

std::optional<Text> DialogFileChooser::choose() {
  QFileDialog dialog(owner_);
  dialog.setObjectName(QStringLiteral("通用对话框1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(audioFileFilters());
  if (!lastChosen_.empty()) {
    dialog.selectFile(QString::fromStdString(utf8FromText(lastChosen_)));
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList chosen = dialog.selectedFiles();
  // Qt's completion adds what the host types to the preselected last choice
  // instead of replacing it, so a new name arrives beside the old one.
  if (chosen.size() > 1) chosen.removeAll(QString::fromStdString(utf8FromText(lastChosen_)));
  if (chosen.isEmpty()) return std::nullopt;
  lastChosen_ = textFromUtf8(chosen.first().toStdString());
  return lastChosen_;
}

}  // namespace ravelko
