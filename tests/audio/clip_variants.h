// Clips as people have them, made at test time from the audio fixtures:
// wrapped in the tags that taggers write, with frames edited or spliced in.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ravelko::testing {

using Bytes = std::string;

Bytes fixtureBytes(const std::string& name);

// An ID3v2 tag of version 2.major (2, 3 or 4) holding a title and, with
// cover, a picture of about 100 KB; with footer (version 4 only) it ends in
// a footer. The picture holds clip B's frames amid junk, so a reader that
// searched the tag for frames would sound B or give up.
Bytes id3v2Tag(int major, bool cover, bool footer);
// An APEv2 tag, with or without its header, whose one binary item also
// holds clip B's frames.
Bytes apeTag(bool header);
// A 128-byte ID3v1 block.
Bytes id3v1Tag();

// A clip wrapped in tags: front before its bytes, back after them; named for
// the test's output.
struct TaggedCase {
  const char* name;
  Bytes front;
  Bytes back;
};
inline void PrintTo(const TaggedCase& c, std::ostream* out) { *out << c.name; }

// The frames of an MPEG stream that starts at its first byte.
std::vector<Bytes> framesOf(const Bytes& stream);
// stream with the channel-mode field of every other frame set to plain
// stereo, the others left as they are (joint stereo in the fixtures).
Bytes alternatingStereoModes(const Bytes& stream);

// A folder of its own under the temporary folder, removed with everything in
// it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Writes bytes to a file of that name in the folder; returns its path.
  std::string write(const std::string& name, const Bytes& bytes) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ravelko::testing
