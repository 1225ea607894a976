/*
 * Windows side of the same helpers: file attributes take the place of the mode, and size and write
 * time are put together from 32-bit halves. The one entry only this system has is a hidden copy of
 * the carried skinning library, as a first run would leave it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <span>

#include "platform/file_io.h"
#include "platform/wide_text.h"
#include "skin/skin_catalogue.h"
#include "tests/skin/library_entry.h"

namespace ravelko::testing_support {
namespace {

// Joins the high and low 32-bit words that the Win32 structures split sizes and file times into.
unsigned long long joined(DWORD high, DWORD low) {
  return (static_cast<unsigned long long>(high) << 32) | low;
}

}  // namespace

EntryState stateOf(const std::string& path) {
  EntryState state;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
    return state;
  }
  state.exists = true;
  state.kind = data.dwFileAttributes;
  state.size = static_cast<long long>(joined(data.nFileSizeHigh, data.nFileSizeLow));
  // FILETIME counts 100 ns.
  state.modifiedNs = static_cast<long long>(
      joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime) * 100);
  state.content = readWholeFile(path);
  return state;
}

void setOldTime(const std::string& path) {
  // 2000-01-01, in 100 ns since 1601.
  const unsigned long long old = (946684800ull + 11644473600ull) * 10000000ull;
  const FILETIME time{static_cast<DWORD>(old), static_cast<DWORD>(old >> 32)};
  // FILE_FLAG_BACKUP_SEMANTICS lets the handle open a folder as well as a file, and the share
  // flags let it open while others hold the entry; only attribute writing is asked for.
  HANDLE entry = CreateFileW(wideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(entry, INVALID_HANDLE_VALUE) << "cannot open " << path;
  const bool set = SetFileTime(entry, &time, &time, &time) != 0;
  // The handle is closed before the assertion, so a failed SetFileTime still releases it.
  CloseHandle(entry);
  ASSERT_TRUE(set);
}

void makeReadOnly(const std::string& path) {
  SetFileAttributesW(wideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

std::string_view loadableLibraryMagic() { return "MZ"; }

std::vector<ExistingEntry> entriesOnlyThisSystemHas() {
  return {
      // What a first run of the program leaves: the library, hidden.
      {"HiddenEarlierDeploy",
       [](const std::string& p) {
         std::span<const std::uint8_t> image = skinLibraryImage();
         createFileWith(p, ByteSet(image.begin(), image.end()));
         SetFileAttributesW(wideFromUtf8(p).c_str(), FILE_ATTRIBUTE_HIDDEN);
       }},
  };
}

}  // namespace ravelko::testing_support
