// Starts like the program up to its skin, in the run folder named on the
// command line and with the real fatal error; says "applied" when it got past.
#include <QApplication>
#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/fatal_error.h"
#include "skin/skin_installer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  ravelko::SkinInstaller installer(
      [folder] { return ravelko::textFromUtf8(folder); },
      [](const ravelko::Text& message) { ravelko::fatalError(message); });
  installer.installAndApply(10);
  std::puts("applied");
  return 0;
}
