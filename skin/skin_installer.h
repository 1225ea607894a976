// SkinInstaller: writes the skinning library next to the program when no
// entry of its name is there, and has it apply one carried skin.
#pragma once

#include <functional>

#include "platform/text.h"
#include "skin/library/skin_library_abi.h"

namespace ravelko {

class SkinInstaller {
 public:
  // Where the library goes (RunDirectory, read afresh for every path) and how
  // a missing library or export ends the program; tests pass their own.
  using RunDirectoryFunction = std::function<Text()>;
  using FatalErrorFunction = std::function<void(const Text& message)>;

  SkinInstaller();
  SkinInstaller(RunDirectoryFunction runDirectory, FatalErrorFunction fatalError);

  // Deploys the library, then calls SkinH_AttachRes once with a private copy
  // of skin skinNumber (1..33; any other number passes null and 0), "", 0, 0, 0,
  // and frees the copy. The library stays loaded until the exit sequence
  // (releaseExternalLibraries). Without a library or its export the fatal
  // error is raised and no call is made.
  // REQUIRES: a QApplication exists; GUI thread.
  void installAndApply(int skinNumber);

  // Writes the carried library image to RunDirectory + separator +
  // "SkinH_EL.dll" in one
  // piece unless an entry of that name (file of any content, folder, link)
  // is already there. A failed write is not reported.
  void deployLibrary();

  // "无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”", as Text.
  static Text missingExportMessage();

 private:
  // The export, bound at its first call and kept for the rest of the run.
  struct ExportBinding {
    const char* libraryFile = SKINH_LIBRARY_FILE;
    const char* exportName = SKINH_ATTACH_RES_EXPORT;
    SkinH_AttachResFunction function = nullptr;
    void* module = nullptr;
  };

  // Binds the export on first use; false (after the fatal error) when it cannot.
  bool bindExport();
  std::string libraryPath() const;

  RunDirectoryFunction runDirectory_;
  FatalErrorFunction fatalError_;
  ExportBinding binding_;
};

}  // namespace ravelko
