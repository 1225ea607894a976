// Character-wise scanning of GBK text, and the profile (INI) functions built
// on it that read and write single entries of a settings file.
//
// Character-wise: a byte of 0x80 or above together with the byte after it
// (when there is one and it is not zero) is one character; any other byte is
// one character. A match may begin only where a character begins, so the
// second byte of a two-byte character is never taken for '/', '\\', '[' or
// ']'. A GB18030 four-byte character walks as two such pairs whose second
// bytes are digits, so it never hides a separator either. Every search below
// compares bytes exactly (letter case counts) unless it says otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace ravelko {

// Bytes in the character that begins at pos (1 or 2).
// REQUIRES: pos < text.size() and pos begins a character.
std::size_t characterLength(std::string_view text, std::size_t pos);

// Byte position of the first match of needle that begins a character at or
// after from, or npos. An empty needle never matches.
// REQUIRES: from begins a character (or is text.size()).
std::size_t findFirst(std::string_view text, std::string_view needle, std::size_t from = 0);

// Byte position of the last match of needle that begins a character, or npos.
std::size_t findLast(std::string_view text, std::string_view needle);

// The pieces between separators: every separator ends a piece, even an empty
// one; what remains after the last separator is a piece only when it is not
// empty. So "" gives none, "=a" gives "", "a" and "a=" gives "a" alone.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator);

// The bytes up to the first zero byte, or all of them.
std::string_view upToFirstZero(std::string_view bytes);

// Profile file rules. The file is GBK text whose lines end with CR LF only; a
// lone CR or LF is part of a line. Only the bytes before the first zero byte
// are looked at; the rest of the file, from that zero on, is kept as it is.
//
//  - A section header is a line without '=' whose first character after
//    any blanks is '['; the section name runs to the first ']' (a line
//    without one is not a header). Every entry line holds an '=', so an
//    entry whose key begins with '[' is never taken for a header. A section runs to the next header; when a name is used for
//    two sections, only the first counts.
//  - An entry is any other line with an '=' in it: the key is the text
//    before the first '=', the value everything after it, byte for byte, so
//    any value this module wrote comes back unchanged (a path ending in a
//    space included). Other lines (blank lines, comments) are kept and skipped.
//  - Section names, and keys unless KeyMatch::exact is asked for, compare
//    with blanks (bytes 1 to 32) at both ends left out and ASCII letters in
//    single-byte characters folded to one case; two-byte characters compare
//    exactly.

// How keys are compared. profileRules: as the profile functions always did
// (blanks at the ends and ASCII letter case ignored; a blank key is none).
// exact: byte for byte, for keys that stand for names the user can tell
// apart, such as file names on a case-sensitive file system; only an empty
// key is none.
enum class KeyMatch { profileRules, exact };

// Content of file after setting key to value in section: a matching entry
// line is replaced by key '=' value (as given) and keeps its line ending; a
// new entry goes right after the last non-blank line of the section, so blank
// lines that separate it from the next section stay below it; a missing
// section is appended at the end of the text with its header. Every other
// byte is kept. Returns the file unchanged when section or key is blank.
std::string withProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value, KeyMatch match = KeyMatch::profileRules);

// The value of key in section of file, or fallback when there is none or key
// or section is blank; cut to bufferSize - 1 bytes as if copied into a
// zero-terminated buffer of bufferSize bytes (empty when bufferSize is 0).
Text profileString(std::string_view file, std::string_view section, std::string_view key,
                   std::string_view fallback, std::size_t bufferSize,
                   KeyMatch match = KeyMatch::profileRules);

// withProfileString applied to the file at path (a UTF-8 file-system path),
// which is created when missing (its folder is not) and replaced atomically.
// Returns false, having changed nothing, when section or key is blank, when
// an existing file cannot be read, or when the write fails.
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

// profileString applied to the file at path; a missing or unreadable file
// has no entries.
Text readProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                       std::size_t bufferSize, const std::string& path);

}  // namespace ravelko
