/*
 * Records one key combination for a board cell in a Qt dialog. The constructor lays out the
 * current key, the prompt, an optional note and two buttons. keyPressEvent turns each key press
 * into a Hotkey or a refusal, and finish hands the result to the caller's callback before
 * accepting. Cancel and Esc reject without calling the callback, while the clear button calls it
 * with no key.
 */
#include "effects/hotkey_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelko {
namespace {

// Keys that only modify or lock are passed over, so pressing Ctrl before K waits for the K instead
// of refusing the Ctrl.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

const QString kAsk = QStringLiteral("请按下新的快捷键（带 Ctrl、Alt 或 Super，或单独一个功能键 F1–F12）。");

}  // namespace

HotkeyDialog::HotkeyDialog(const QString& caption, const std::optional<Hotkey>& current,
                           const QString& note, Chosen chosen, QWidget* parent)
    : QDialog(parent), prompt_(new QLabel(kAsk, this)), chosen_(std::move(chosen)) {
  setObjectName(QStringLiteral("快捷键"));
  setWindowTitle(QStringLiteral("快捷键 - %1").arg(caption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      current ? QStringLiteral("现在的快捷键：%1").arg(current->text()) : QStringLiteral("现在没有快捷键。"),
      this));
  prompt_->setWordWrap(true);
  layout->addWidget(prompt_);
  if (!note.isEmpty()) {
    auto* line = new QLabel(note, this);
    line->setWordWrap(true);
    layout->addWidget(line);
  }
  auto* buttons = new QHBoxLayout;
  auto* clear = new QPushButton(QStringLiteral("清除"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  // Every key goes to the recording, none to a button.
  for (QPushButton* button : {clear, cancel}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(clear, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(320);
}

void HotkeyDialog::keyPressEvent(QKeyEvent* event) {
  // Only Esc with no modifier held cancels; Esc with a modifier goes on to the recording below
  // like any other key.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    reject();
    return;
  }
  // A held key repeats, and only its first press counts.
  if (isModifierKey(event->key()) || event->isAutoRepeat()) return;
  if (const auto key = Hotkey::fromCombination(event->keyCombination())) {
    finish(key);
    return;
  }
  // The dialog stays open with the prompt changed, so the host can try another key.
  prompt_->setText(QStringLiteral("这个键不能用作快捷键。") + kAsk);
}

void HotkeyDialog::finish(const std::optional<Hotkey>& key) {
  // chosen_ is emptied after its one call, so a second finish before the dialog closes does not
  // call it again.
  if (chosen_) chosen_(key);
  chosen_ = nullptr;
  accept();
}

}  // namespace ravelko
