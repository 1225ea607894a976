/*
 * POSIX side of the installer tests' entry helpers: lstat reports a link itself rather than its
 * target, times are read in nanoseconds, and the one entry only this system has is a dangling
 * symbolic link.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "tests/skin/library_entry.h"

namespace ravelko::testing_support {

EntryState stateOf(const std::string& path) {
  EntryState state;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.kind = st.st_mode;
  state.size = st.st_size;
  // Seconds and nanoseconds are joined into one count, so a before-and-after comparison looks at a
  // single field.
  state.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  state.content = readWholeFile(path);
  return state;
}

void setOldTime(const std::string& path) {
  const timespec times[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void makeReadOnly(const std::string& path) { chmod(path.c_str(), 0400); }

std::string_view loadableLibraryMagic() {
  return "\x7f"
         "ELF";
}

std::vector<ExistingEntry> entriesOnlyThisSystemHas() {
  return {
      {"DanglingLink", [](const std::string& p) { ASSERT_EQ(symlink("nowhere", p.c_str()), 0); }},
  };
}

}  // namespace ravelko::testing_support
