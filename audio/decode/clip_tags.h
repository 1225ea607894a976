// Where a clip's audio lies between the tags that players and taggers put
// around it: ID3v2 in front, APEv2 and ID3v1 behind.
#pragma once

#include <cstdint>

#include "audio/decode/clip_source.h"

namespace ravelko {

struct AudioSpan {
  std::uint64_t begin = 0;  // first byte after the leading tags
  std::uint64_t end = 0;    // one past the last byte before the trailing tags
};

// Leading ID3v2 tags of versions 2.2, 2.3 and 2.4 (one after another, as
// some taggers leave them) are skipped by the synchsafe size in their
// headers, plus 10 bytes for a version 2.4 footer. Behind, an ID3v1 block
// ("TAG", the last 128 bytes) and an APEv2 tag (footer "APETAGEX", with or
// without its header, also one in front of an ID3v1 block) are cut off. Only
// the head and the tail are read. begin > end when the tags claim more bytes
// than the clip has.
AudioSpan audioSpanOf(ClipSource& clip);

// The offset of the first byte after the leading ID3v2 tags, skipped as
// audioSpanOf skips them; reads only their headers.
std::uint64_t afterLeadingTags(ClipSource& clip);

}  // namespace ravelko
