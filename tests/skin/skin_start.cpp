// Starts like the program up to its skin, in the run folder named on the
// command line and with the real fatal error. Once past it, says "applied"
// and whether the application now has a style sheet.
#include <QApplication>
#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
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
  std::printf("applied %s\n", qApp->styleSheet().isEmpty() ? "plain" : "styled");
  // As the exit sequence does: the library goes before Qt does.
  ravelko::releaseExternalLibraries();
  return 0;
}
