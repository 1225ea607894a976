/*
 * Turns a window description and a banner image into a Qt main window. A Builder makes one widget
 * per described control, parents it to the window or to a tab page, then names, places and
 * registers it through MainWindow::addControl, and wires the events the description asks for to
 * MainWindow::dispatch. All window-level controls are made before page controls, since pages exist
 * only once the tab control does. If any control cannot be made or placed, the whole build fails
 * and no window is returned.
 */
#include "ui/window_builder.h"

#include <QStringList>
#include <algorithm>

#include "platform/encoding.h"
#include "ui/list_box.h"
#include "ui/look.h"
#include "ui/picture_box.h"
#include "ui/plain_label.h"
#include "ui/tab_control.h"
#include "ui/transparent_label.h"
#include "ui/wrapping_button.h"

namespace ravelko {
namespace {

// Text is converted to UTF-8 first, then read as a QString.
QString qs(const Text& text) { return QString::fromStdString(utf8FromText(text)); }

QString cssColour(std::uint32_t bbggrr) {
  return colourFrom(bbggrr, Qt::black).name();
}

class Builder {
 public:
  Builder(const WindowDescription& description, const QImage& banner, MainWindow& window)
      : description_(description), banner_(banner), window_(window) {}

  bool build() {
    // Later siblings stack above earlier ones, so each container's controls
    // are created from the bottom of the stack up: window controls first
    // (the tab control must exist before its pages are filled).
    const auto& controls = description_.controls;
    // Going in reverse makes the first described control the last sibling created, so it stacks on
    // top.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      if (it->page == kOnWindow && !create(*it)) return false;
    }
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      if (it->page != kOnWindow && !create(*it)) return false;
    }
    return true;
  }

 private:
  QWidget* containerFor(const ControlDescription& c) {
    if (c.page == kOnWindow) return &window_;
    // A page number beyond the tab control's pages, or any page while no tab control exists yet,
    // gives null and fails the build.
    return tabs_ != nullptr && c.page <= tabs_->pageCount() ? tabs_->page(c.page) : nullptr;
  }

  bool create(const ControlDescription& c) {
    QWidget* parent = containerFor(c);
    if (parent == nullptr) return false;
    QWidget* widget = makeWidget(c, parent);
    if (widget == nullptr) return false;
    widget->setObjectName(qs(c.name));
    widget->setGeometry(c.x, c.y, c.width, c.height);
    if (c.pointer == Pointer::PointingHand) widget->setCursor(Qt::PointingHandCursor);
    // Only controls marked as tab stops can take the keyboard focus.
    widget->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->setVisible(c.visible);
    window_.addControl(c.name, widget, c.events);
    return true;
  }

  QWidget* makeWidget(const ControlDescription& c, QWidget* parent) {
    const Text name = c.name;
    MainWindow* window = &window_;
    // The window pointer and name are copied into each handler, so handlers still work after this
    // temporary Builder is gone.
    auto raise = [window, name](ControlEvent event) {
      return [window, name, event] { window->dispatch(name, event); };
    };
    switch (c.kind) {
      case ControlKind::Button: {
        auto* button = new WrappingButton(qs(c.text), parent);
        button->setFont(fontFrom(c.fontPixels));
        if (c.events & kClicked) {
          // The button is the connection's context object, so the connection ends with the button.
          QObject::connect(button, &QPushButton::clicked, button, raise(kClicked));
        }
        return button;
      }
      case ControlKind::Label: {
        auto* label = new PlainLabel(qs(c.text), parent);
        label->setFont(fontFrom(c.fontPixels));
        return label;
      }
      case ControlKind::TransparentLabel: {
        auto* label = new TransparentLabel(qs(c.text), colourFrom(c.textColour, Qt::black), parent);
        label->setFont(fontFrom(c.fontPixels));
        if (c.events & kLeftPressed) label->onLeftPressed(raise(kLeftPressed));
        if (c.events & kLeftReleased) label->onLeftReleased(raise(kLeftReleased));
        return label;
      }
      case ControlKind::PictureBox: {
        // Every picture box shows the same banner image.
        auto* picture = new PictureBox(banner_, parent);
        if (c.events & kLeftPressed) picture->onLeftPressed(raise(kLeftPressed));
        return picture;
      }
      case ControlKind::ListBox: {
        auto* list = new ListBox(fontFrom(c.fontPixels), description_.listItemExtraPixels, parent);
        // A widget's own style sheet outranks the skin's, so the list keeps
        // its colours under every skin.
        list->setStyleSheet(QStringLiteral("QListWidget { color: %1; background-color: %2; }")
                                .arg(cssColour(c.textColour), cssColour(c.backColour)));
        if (c.events & kDoubleClicked) list->onDoubleClicked(raise(kDoubleClicked));
        return list;
      }
      case ControlKind::CommonDialog:
        // A component, never seen: the open-file dialog is made when used.
        return new QWidget(parent);
      case ControlKind::TabControl: {
        QStringList titles;
        for (const Text& title : description_.pageTitles) titles << qs(title);
        TabStrip strip{description_.tabStripTop, description_.tabStripHeight,
                       fontFrom(description_.tabFontPixels), description_.tooltipDelayMs};
        // Kept so that containerFor can hand page controls their page.
        tabs_ = new TabControl(titles, qs(description_.pageHint), strip, parent);
        return tabs_;
      }
    }
    // A kind the switch does not handle yields null, which fails the build.
    return nullptr;
  }

  const WindowDescription& description_;
  const QImage& banner_;
  MainWindow& window_;
  TabControl* tabs_ = nullptr;
};

}  // namespace

std::unique_ptr<MainWindow> buildMainWindow(const WindowDescription& description,
                                            const QImage& banner) {
  if (!isUsableDescription(description) || banner.isNull()) return nullptr;
  auto window = std::make_unique<MainWindow>(description.outerWidth, description.outerHeight);
  window->setWindowTitle(qs(description.title));
  // On failure the partly built window is destroyed as the unique_ptr goes out of scope.
  if (!Builder(description, banner, *window).build()) return nullptr;
  return window;
}

}  // namespace ravelko
