#include "assets/carried_assets.h"

#include <QPixmap>

#define RAVELKO_EMBEDDED(symbol)              \
  extern const unsigned char symbol[];        \
  extern const std::size_t symbol##Size;

RAVELKO_EMBEDDED(kBannerJpeg)
RAVELKO_EMBEDDED(kIcon16x8)
RAVELKO_EMBEDDED(kIcon16x32)
RAVELKO_EMBEDDED(kIcon24x8)
RAVELKO_EMBEDDED(kIcon24x32)
RAVELKO_EMBEDDED(kIcon32x8)
RAVELKO_EMBEDDED(kIcon32x32)
RAVELKO_EMBEDDED(kIcon48x8)
RAVELKO_EMBEDDED(kIcon48x32)

namespace ravelko {

std::span<const unsigned char> bannerJpeg() { return {kBannerJpeg, kBannerJpegSize}; }

QIcon programIcon() {
  // The 32-bit images go in last, so they win over the 8-bit ones of the
  // same size wherever the display can show them.
  const std::span<const unsigned char> images[] = {
      {kIcon16x8, kIcon16x8Size},   {kIcon24x8, kIcon24x8Size},   {kIcon32x8, kIcon32x8Size},
      {kIcon48x8, kIcon48x8Size},   {kIcon16x32, kIcon16x32Size}, {kIcon24x32, kIcon24x32Size},
      {kIcon32x32, kIcon32x32Size}, {kIcon48x32, kIcon48x32Size}};
  QIcon icon;
  for (auto image : images) {
    QPixmap pixmap;
    if (pixmap.loadFromData(image.data(), static_cast<uint>(image.size()), "PNG")) {
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

}  // namespace ravelko
