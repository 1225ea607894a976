// Opens a link with the desktop's URL opener.
#pragma once

#include <functional>
#include <string>

#include "platform/text.h"

namespace ravelko {

// Receives the link as UTF-8; starts whatever opens it and returns at once.
using UrlOpener = std::function<void(const std::string& link)>;

// The desktop's own opener: xdg-open, given the link as its one argument
// (never through a shell). Its outcome is not examined.
void openWithDesktop(const std::string& link);

class LinkLauncher {
 public:
  explicit LinkLauncher(UrlOpener opener = openWithDesktop) : opener_(std::move(opener)) {}

  // Hands the link on unchanged; nothing is shown, whatever happens.
  void open(const Text& target) const;

 private:
  UrlOpener opener_;
};

}  // namespace ravelko
