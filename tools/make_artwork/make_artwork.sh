#!/usr/bin/env bash
# Makes Ravelko's artwork and checks it:
#   assets/banner.jpg  - 770x200 baseline JPEG (3-component sRGB) header picture:
#                        coloured pencils, a staff of music notes, the site
#                        name "Ravelko 音效坊" and the address www.example.com
#   assets/icon/       - speaker-button program icon: icon-N-8bit.png (palette)
#                        and icon-N-32bit.png (RGBA) for N = 16 24 32 48,
#                        icon-128-32bit.png, icon-256-32bit.png, ravelko.svg
# Usage: tools/make_artwork/make_artwork.sh   (from anywhere; output is the
# same on every run). Needs ImageMagick 6 (convert/identify), python3,
# fonts-wqy-microhei and fonts-dejavu-core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export MAGICK_THREAD_LIMIT=${MAGICK_THREAD_LIMIT:-1}

"$here/banner.sh" "$root/assets/banner.jpg"
"$here/icon.sh" "$root/assets/icon"
"$here/verify.sh" "$root/assets"
