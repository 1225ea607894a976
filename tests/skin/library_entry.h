// What the installer tests need of an entry of the library's name, each
// system its own way: its state to compare before and after, an old time to
// tell a rewrite by, a read-only file, and the entries only that system has.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace ravelko::testing_support {

// An entry as the file system shows it, a link itself and not its target.
struct EntryState {
  bool exists = false;
  unsigned long long kind = 0;  // the mode (Linux) or the attributes (Windows)
  long long size = 0;
  long long modifiedNs = 0;
  ByteSet content;
};
EntryState stateOf(const std::string& path);

// Gives the entry a time far in the past, so a rewrite cannot hide within
// the clock's grain. Fails the test when it cannot.
void setOldTime(const std::string& path);

// Makes the file read-only the way a user does (mode 0400, the read-only
// attribute).
void makeReadOnly(const std::string& path);

// The first bytes of a library this system loads.
std::string_view loadableLibraryMagic();

struct ExistingEntry {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// Entries of the library's name that only this system has (a dangling link,
// a hidden file).
std::vector<ExistingEntry> entriesOnlyThisSystemHas();

}  // namespace ravelko::testing_support
