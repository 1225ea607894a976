// The ".SHE" reader on arbitrary bytes, and everything that takes a skin the
// reader accepted: the style sheet builder (pure text, no display) and the
// writer, whose output must read back as the same skin.
//
// Each input is read twice: as it is, and with its header's body size,
// record count and CRC-32 made to fit the bytes after it. Random bytes almost
// never carry a right checksum, so without the second read the fuzzer would
// stop at the checksum and never reach the records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "skin/library/she_format.h"
#include "skin/library/she_reader.h"
#include "skin/library/she_skin.h"
#include "skin/library/she_writer.h"
#include "skin/library/skin_look.h"
#include "skin/library/skin_library_abi.h"

namespace {

using namespace ravelko::she;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "skin fuzzer: %s\n", what);
  std::abort();
}

void putU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void readAndUse(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy: ASan then reports any read past the end, which the
  // reader promises never to do.
  std::vector<std::uint8_t> exact(data, data + size);
  Skin skin;
  const int status = readSkin(exact.data(), exact.size(), skin);
  if (status != SKINH_OK) return;

  // Accepted means within the format's limits, which is all the builder and
  // the writer require.
  const std::string sheet = styleSheetFor(skin);
  if (sheet.empty()) fail("an accepted skin gave an empty style sheet");
  const std::vector<std::uint8_t> written = writeSkin(skin);
  Skin again;
  if (readSkin(written.data(), written.size(), again) != SKINH_OK) {
    fail("the writer's bytes for an accepted skin are refused");
  }
  if (again.values != skin.values) fail("an accepted skin does not survive writing and reading");
  if (written.size() != size) fail("an accepted skin's canonical form differs in size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readAndUse(data, size);
  if (size >= kHeaderSize && size <= kMaxSkinSize) {
    std::vector<std::uint8_t> fitted(data, data + size);
    const std::size_t bodySize = size - kHeaderSize;
    putU32(fitted.data() + kBodySizeOffset, static_cast<std::uint32_t>(bodySize));
    putU32(fitted.data() + kChecksumOffset, crc32(fitted.data() + kHeaderSize, bodySize));
    readAndUse(fitted.data(), fitted.size());
  }
  return 0;
}
