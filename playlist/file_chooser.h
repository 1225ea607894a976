// The open-file dialog through which the host picks a playlist file.
#pragma once

#include <optional>

#include <QStringList>

#include "platform/text.h"

class QWidget;

namespace ravelko {

// The file types of every dialog that picks a sound: first, and chosen as
// the dialog opens, every format the player plays (it tells them by content,
// so these are only the usual names); then the earlier "MP3/WAV" type.
QStringList audioFileFilters();

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Shows the dialog modally, opening on the file chosen last. The full path
  // of the chosen file, or nothing when the host cancelled.
  virtual std::optional<Text> choose() = 0;
};

// Qt's own dialog (so that it wears the program's skin): the file types of
// audioFileFilters(), existing files only, one file at a time. It
// remembers the last confirmed choice until the program ends.
class DialogFileChooser final : public FileChooser {
 public:
  explicit DialogFileChooser(QWidget* owner) : owner_(owner) {}
  std::optional<Text> choose() override;

 private:
  QWidget* owner_;
  Text lastChosen_;
};

}  // namespace ravelko
