// The clips' credits built into the program: assets/clips/SOURCES.md.
#pragma once

#include <string_view>

namespace ravelko {

// The credits table of every clip (source, licence, author, what was done)
// and the licence notes, as Markdown in UTF-8. Built in so that showing it
// never reads a file.
std::string_view clipCreditsMarkdown();

}  // namespace ravelko
