#!/usr/bin/env bash
# Checks the artwork made by make_artwork.sh: banner size/format and icon
# sizes/colour depths. Exits non-zero on the first problem.
set -euo pipefail
assets=${1:?usage: verify.sh ASSETS_DIR}
fail() { echo "verify: $*" >&2; exit 1; }

# ---- banner: 770x200, baseline (SOF0), 3 components, sRGB, not interlaced ----
b="$assets/banner.jpg"
[ -f "$b" ] || fail "missing $b"
read -r fmt w h il cs <<<"$(identify -format '%m %w %h %[interlace] %[colorspace]\n' "$b")"
[ "$fmt" = JPEG ] || fail "banner format $fmt"
[ "$w" = 770 ] && [ "$h" = 200 ] || fail "banner size ${w}x${h}"
[ "$il" = None ] || fail "banner interlace $il"
[ "$cs" = sRGB ] || fail "banner colorspace $cs"
python3 - "$b" <<'PY' || fail "banner JPEG header"
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:2] == b'\xff\xd8', 'not a JPEG'
i = 2
while i < len(d):
    assert d[i] == 0xFF, 'bad marker'
    m = d[i + 1]
    if m == 0xFF:
        i += 1
        continue
    n = struct.unpack('>H', d[i + 2:i + 4])[0]
    if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC):
        h, w, nf = struct.unpack('>HHB', d[i + 5:i + 10])
        assert m == 0xC0, 'not baseline (SOF%d)' % (m - 0xC0)
        assert (w, h) == (770, 200), 'SOF size %dx%d' % (w, h)
        assert nf == 3, '%d colour components' % nf
        sys.exit(0)
    i += 2 + n
raise SystemExit('no SOF marker')
PY
echo "ok  banner.jpg  ${w}x${h} baseline JPEG, 3 components, $cs"

# ---- icons: PNG IHDR size, bit depth and colour type ----
check_png() { # file size colour-type(3 palette / 6 RGBA)
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
f, n, ct = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = open(f, 'rb').read(33)
assert d[:8] == b'\x89PNG\r\n\x1a\n' and d[12:16] == b'IHDR', 'not a PNG'
w, h, bd, c = struct.unpack('>IIBB', d[16:26])
assert (w, h) == (n, n), '%dx%d' % (w, h)
assert bd == 8, 'bit depth %d' % bd
assert c == ct, 'colour type %d' % c
PY
}
for n in 16 24 32 48; do
  f="$assets/icon/icon-$n-8bit.png"
  check_png "$f" "$n" 3 || fail "$f"
  echo "ok  icon-$n-8bit.png  ${n}x${n} 8-bit palette"
done
for n in 16 24 32 48 128 256; do
  f="$assets/icon/icon-$n-32bit.png"
  check_png "$f" "$n" 6 || fail "$f"
  echo "ok  icon-$n-32bit.png  ${n}x${n} 32-bit RGBA"
done
f="$assets/icon/ravelko.svg"
python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$f" || fail "$f"
echo "ok  ravelko.svg  well-formed"
