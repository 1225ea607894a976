// Whole-file reading and writing.
#pragma once

#include <string>

#include "platform/text.h"

namespace ravelko {

// Every byte of the file; an absent or unreadable file gives no bytes.
ByteSet readWholeFile(const std::string& path);

// Reads every byte of the file into *bytes. Returns false when the file exists
// but cannot be read in full (not a regular file, no permission, a read
// error); an absent file reads as no bytes and returns true. Lets a caller
// that rewrites a file refuse to overwrite content it could not see.
bool tryReadWholeFile(const std::string& path, ByteSet* bytes);

// Replaces the file's content with bytes so that a crash or a full disk at any
// moment leaves either the old content or the new one: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the target. Returns false (and changes nothing) when
// any step fails.
bool replaceFileAtomically(const std::string& path, const ByteSet& bytes);

// Creates a new file exclusively and writes the bytes in one piece. Returns
// false when the file exists or cannot be created or written.
bool createFileWith(const std::string& path, const ByteSet& bytes);

}  // namespace ravelko
