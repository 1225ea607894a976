/*
 * Maps a skin number to the bytes linked into the program, and hands out the skinning library's
 * file image the same way. The data lives in extern arrays and sizes defined elsewhere by the
 * build. skinCatalogue keeps them in a function-local table, indexed from kFirstSkin. Neither
 * function copies or owns anything: each span points into static storage that lasts the whole run,
 * so a caller that needs its own buffer, such as SkinInstaller, copies the bytes.
 */
#include "skin/skin_catalogue.h"

#include <cstddef>

// Written by the build from assets/skins and the built library (ravelko_embed).
extern const unsigned char ravelkoSkin01[];
extern const std::size_t ravelkoSkin01Size;
extern const unsigned char ravelkoSkin02[];
extern const std::size_t ravelkoSkin02Size;
extern const unsigned char ravelkoSkin03[];
extern const std::size_t ravelkoSkin03Size;
extern const unsigned char ravelkoSkin04[];
extern const std::size_t ravelkoSkin04Size;
extern const unsigned char ravelkoSkin05[];
extern const std::size_t ravelkoSkin05Size;
extern const unsigned char ravelkoSkin06[];
extern const std::size_t ravelkoSkin06Size;
extern const unsigned char ravelkoSkin07[];
extern const std::size_t ravelkoSkin07Size;
extern const unsigned char ravelkoSkin08[];
extern const std::size_t ravelkoSkin08Size;
extern const unsigned char ravelkoSkin09[];
extern const std::size_t ravelkoSkin09Size;
extern const unsigned char ravelkoSkin10[];
extern const std::size_t ravelkoSkin10Size;
extern const unsigned char ravelkoSkin11[];
extern const std::size_t ravelkoSkin11Size;
extern const unsigned char ravelkoSkin12[];
extern const std::size_t ravelkoSkin12Size;
extern const unsigned char ravelkoSkin13[];
extern const std::size_t ravelkoSkin13Size;
extern const unsigned char ravelkoSkin14[];
extern const std::size_t ravelkoSkin14Size;
extern const unsigned char ravelkoSkin15[];
extern const std::size_t ravelkoSkin15Size;
extern const unsigned char ravelkoSkin16[];
extern const std::size_t ravelkoSkin16Size;
extern const unsigned char ravelkoSkin17[];
extern const std::size_t ravelkoSkin17Size;
extern const unsigned char ravelkoSkin18[];
extern const std::size_t ravelkoSkin18Size;
extern const unsigned char ravelkoSkin19[];
extern const std::size_t ravelkoSkin19Size;
extern const unsigned char ravelkoSkin20[];
extern const std::size_t ravelkoSkin20Size;
extern const unsigned char ravelkoSkin21[];
extern const std::size_t ravelkoSkin21Size;
extern const unsigned char ravelkoSkin22[];
extern const std::size_t ravelkoSkin22Size;
extern const unsigned char ravelkoSkin23[];
extern const std::size_t ravelkoSkin23Size;
extern const unsigned char ravelkoSkin24[];
extern const std::size_t ravelkoSkin24Size;
extern const unsigned char ravelkoSkin25[];
extern const std::size_t ravelkoSkin25Size;
extern const unsigned char ravelkoSkin26[];
extern const std::size_t ravelkoSkin26Size;
extern const unsigned char ravelkoSkin27[];
extern const std::size_t ravelkoSkin27Size;
extern const unsigned char ravelkoSkin28[];
extern const std::size_t ravelkoSkin28Size;
extern const unsigned char ravelkoSkin29[];
extern const std::size_t ravelkoSkin29Size;
extern const unsigned char ravelkoSkin30[];
extern const std::size_t ravelkoSkin30Size;
extern const unsigned char ravelkoSkin31[];
extern const std::size_t ravelkoSkin31Size;
extern const unsigned char ravelkoSkin32[];
extern const std::size_t ravelkoSkin32Size;
extern const unsigned char ravelkoSkin33[];
extern const std::size_t ravelkoSkin33Size;
// The library image is kept out of the numbered table: no skin number reaches it, only
// skinLibraryImage does.
extern const unsigned char ravelkoSkinLibraryImage[];
extern const std::size_t ravelkoSkinLibraryImageSize;

namespace ravelko {

// The table holds 33 entries, one per number from kFirstSkin to kLastSkin. A new skin needs a new
// extern pair, an entry in the table in order, and a larger kLastSkin.
std::span<const std::uint8_t> skinCatalogue(int number) {
  struct Entry {
    const unsigned char* bytes;
    // The size is held by reference to the extern constant, whose value is defined in another
    // translation unit and so is not known here at compile time.
    const std::size_t& size;
  };
  // As a function-local static, the table is built once, on the first call, and C++ makes that
  // initialisation safe when two threads make the first call at once.
  static const Entry kSkins[] = {
      {ravelkoSkin01, ravelkoSkin01Size}, {ravelkoSkin02, ravelkoSkin02Size},
      {ravelkoSkin03, ravelkoSkin03Size}, {ravelkoSkin04, ravelkoSkin04Size},
      {ravelkoSkin05, ravelkoSkin05Size}, {ravelkoSkin06, ravelkoSkin06Size},
      {ravelkoSkin07, ravelkoSkin07Size}, {ravelkoSkin08, ravelkoSkin08Size},
      {ravelkoSkin09, ravelkoSkin09Size}, {ravelkoSkin10, ravelkoSkin10Size},
      {ravelkoSkin11, ravelkoSkin11Size}, {ravelkoSkin12, ravelkoSkin12Size},
      {ravelkoSkin13, ravelkoSkin13Size}, {ravelkoSkin14, ravelkoSkin14Size},
      {ravelkoSkin15, ravelkoSkin15Size}, {ravelkoSkin16, ravelkoSkin16Size},
      {ravelkoSkin17, ravelkoSkin17Size}, {ravelkoSkin18, ravelkoSkin18Size},
      {ravelkoSkin19, ravelkoSkin19Size}, {ravelkoSkin20, ravelkoSkin20Size},
      {ravelkoSkin21, ravelkoSkin21Size}, {ravelkoSkin22, ravelkoSkin22Size},
      {ravelkoSkin23, ravelkoSkin23Size}, {ravelkoSkin24, ravelkoSkin24Size},
      {ravelkoSkin25, ravelkoSkin25Size}, {ravelkoSkin26, ravelkoSkin26Size},
      {ravelkoSkin27, ravelkoSkin27Size}, {ravelkoSkin28, ravelkoSkin28Size},
      {ravelkoSkin29, ravelkoSkin29Size}, {ravelkoSkin30, ravelkoSkin30Size},
      {ravelkoSkin31, ravelkoSkin31Size}, {ravelkoSkin32, ravelkoSkin32Size},
      {ravelkoSkin33, ravelkoSkin33Size},
  };
  // Out of range gives an empty span (null data, size 0). For example, 0, -1 and 34 all land here,
  // and installAndApply then passes null and 0 to the library.
  if (number < kFirstSkin || number > kLastSkin) return {};
  // Numbers start at kFirstSkin, indexes at 0: skin 1 reads kSkins[0], and skin 33 reads
  // kSkins[32], the last entry.
  const Entry& entry = kSkins[number - kFirstSkin];
  return {entry.bytes, entry.size};
}

// The whole library file as one span; deployLibrary writes it out unchanged when no entry of the
// library's name exists.
std::span<const std::uint8_t> skinLibraryImage() {
  return {ravelkoSkinLibraryImage, ravelkoSkinLibraryImageSize};
}

}  // namespace ravelko
