/*
 * Starts xdg-open detached with the link as its one argument. Each open goes through the stored
 * opener, and an empty opener does nothing.
 */
#include "links/link_launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/encoding.h"

namespace ravelko {

void openWithDesktop(const std::string& link) {
  QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(link)});
}

void LinkLauncher::open(const Text& target) const {
  if (opener_) opener_(utf8FromText(target));
}

}  // namespace ravelko
