// music.ini operations on arbitrary file bytes: the file is written as the
// input says (or left missing), then a few operations run on it with names
// and paths taken from the input or from the file itself, and each is checked
// against what PlaylistFile promises:
//
//  - loadNames and pathOf never change the file, and neither do an add of
//    what cannot stand in a line (PlaylistFile::canStore) or a remove with
//    an empty name;
//  - add and remove keep every byte from the file's first zero byte on;
//  - remove never makes the file longer;
//  - add returns whether it stored, and after it stored, pathOf(name)
//    gives path;
//  - neither add nor remove changes what pathOf gives for any other name
//    (but see endsInLoneLeadByte).
//
// The file lives in a private folder on tmpfs when there is one, since every
// write flushes it to disk.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "fuzz/shown_bytes.h"
#include "playlist/playlist_file.h"

namespace {

using ravelko::PlaylistFile;
using ravelko::Text;

constexpr std::size_t kMaxPath = 10239;  // pathOf's look-up buffer less its zero

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "playlist fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

void removeFolder();

// The file lives in a folder of its own, removed when the run ends unless it
// ends in a crash, whose last file may then be looked at. Never destroyed,
// so the removal at exit can still name it.
const std::string& iniPath() {
  static const std::string* const path = [] {
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder += "/ravelko-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) fail("no temporary folder");
    std::atexit(removeFolder);
    return new std::string(folder + "/music.ini");
  }();
  return *path;
}

void removeFolder() {
  const std::string& path = iniPath();
  std::remove(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}

std::optional<std::string> fileNow() {
  std::ifstream in(iniPath(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void setFile(const std::optional<std::string>& bytes) {
  std::remove(iniPath().c_str());
  if (!bytes) return;
  std::ofstream out(iniPath(), std::ios::binary);
  out << *bytes;
  if (!out) fail("cannot write the test file");
}

using ravelko::fuzzing::shown;

bool isBlank(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Conservative: folding every byte may call two names the same that the file
// keeps apart, which only skips a check.
bool maySameName(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether remove's checks apply: a name that could stand in a line.
bool representableName(const Text& name) { return PlaylistFile::canStore(name, "/"); }

std::string tailFromZero(const std::optional<std::string>& file) {
  if (!file) return {};
  const std::size_t zero = file->find('\0');
  return zero == std::string::npos ? std::string() : file->substr(zero);
}

void expectUnchanged(const std::optional<std::string>& before, const char* what) {
  if (fileNow() != before) fail("the file changed on", what);
}

void expectTailKept(const std::optional<std::string>& before, const char* what) {
  const std::string tail = tailFromZero(before);
  const auto after = fileNow();
  if (!after) fail("the file was lost on", what);
  if (after->size() < tail.size() || after->compare(after->size() - tail.size(), tail.size(), tail) != 0) {
    fail("the bytes after the first zero were not kept on", what);
  }
}

// Whether the text ends in a lone lead byte. Any byte written after it
// becomes its second byte, so the value of that last line cannot stay as it
// was once add puts a line after it.
bool endsInLoneLeadByte(const std::optional<std::string>& file) {
  if (!file) return false;
  std::string text(ravelko::upToFirstZero(*file));
  return ravelko::findLast(text + "\r\n", "\r\n") != text.size();
}

// What pathOf gives now for a few names that stand in the file.
std::vector<std::pair<Text, Text>> lookUps(const PlaylistFile& playlist,
                                            const std::vector<Text>& names) {
  std::vector<std::pair<Text, Text>> found;
  for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
    found.emplace_back(names[i], playlist.pathOf(names[i]));
  }
  return found;
}

void expectOthersKept(const PlaylistFile& playlist, const std::vector<std::pair<Text, Text>>& before,
                      const Text& touched, const char* what) {
  for (const auto& [name, path] : before) {
    if (maySameName(name, touched)) continue;
    if (playlist.pathOf(name) != path) fail("another entry changed on", what + (" for " + shown(name)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool exists = input.ConsumeBool();
  const int operations = input.ConsumeIntegralInRange(1, 4);
  std::optional<std::string> initial;
  if (exists) initial = input.ConsumeRandomLengthString(1 << 16);
  setFile(initial);
  const PlaylistFile playlist(iniPath());

  for (int op = 0; op < operations; ++op) {
    const auto before = fileNow();
    // Said only when a check fails: the file and the call that broke it.
    std::string call;
    auto report = [&] { return "\n  file " + (before ? shown(*before) : "(none)") + "\n  " + call; };
    const std::vector<Text> names = playlist.loadNames();
    const std::vector<Text> pairNames = playlist.loadNames(true);
    expectUnchanged(before, "loadNames");
    // Lines of exactly two pieces are among the lines of two or more.
    for (std::size_t i = 0, j = 0; i < pairNames.size(); ++i, ++j) {
      while (j < names.size() && names[j] != pairNames[i]) ++j;
      if (j == names.size()) fail("an exact pair is missing from the loose names");
    }

    // Names come from the file (so add replaces and remove finds) or from the input.
    Text name = !names.empty() && input.ConsumeBool()
                    ? names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]
                    : input.ConsumeRandomLengthString(64);
    Text path = input.ConsumeBool() ? playlist.pathOf(name) + input.ConsumeRandomLengthString(16)
                                    : input.ConsumeRandomLengthString(1 << 14);
    const auto others = lookUps(playlist, names);

    const int kind = input.ConsumeIntegralInRange(0, 2);
    call = (kind == 0 ? "pathOf " : kind == 1 ? "add " : "remove ") + shown(name) +
           (kind == 1 ? " " + shown(path) : "");
    switch (kind) {
      case 0: {
        const Text found = playlist.pathOf(name);
        expectUnchanged(before, "pathOf");
        if (found.size() > kMaxPath) fail("a look-up longer than its buffer");
        break;
      }
      case 1: {
        const bool stored = playlist.add(name, path);
        if (!PlaylistFile::canStore(name, path)) {
          if (stored) fail("add stored what cannot stand in a line", report());
          expectUnchanged(before, "add of what cannot stand in a line");
          break;
        }
        if (!stored) fail("add failed", report());
        expectTailKept(before, "add");
        if (playlist.pathOf(name) != path) fail("add then pathOf lost the path", report());
        if (!endsInLoneLeadByte(before)) {
          expectOthersKept(playlist, others, name, ("add" + report()).c_str());
        }
        break;
      }
      case 2: {
        playlist.remove(name);
        if (name.empty()) {
          expectUnchanged(before, "remove with an empty name");
          break;
        }
        expectTailKept(before, "remove");
        if (fileNow()->size() > (before ? before->size() : 0)) fail("remove made the file longer", report());
        if (representableName(name)) expectOthersKept(playlist, others, name, ("remove" + report()).c_str());
        break;
      }
    }
  }
  return 0;
}
