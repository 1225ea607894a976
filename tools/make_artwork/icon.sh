#!/usr/bin/env bash
# Draws the program icon: a rounded coral-to-purple button with a white
# speaker and sound waves. Writes PNGs into the given folder:
#   icon-N-32bit.png (RGBA) for N = 16 24 32 48 128 256
#   icon-N-8bit.png  (8-bit palette, binary transparency) for N = 16 24 32 48
# and ravelko.svg (scalable version of the same drawing).
# Called by make_artwork.sh.
set -euo pipefail
dir=${1:?usage: icon.sh OUTDIR}
mkdir -p "$dir"

# Drawing in a 256x256 design grid, scaled to the target size.
# Small sizes (<= 24 px) get a simplified variant: bigger speaker, one thick wave.
mvg() { # size
  local n=$1 s
  s=$(awk -v n="$n" 'BEGIN { printf "%.6f", n / 256 }')
  echo "viewbox 0 0 $n $n"
  echo "scale $s,$s"
  if [ "$n" -le 24 ]; then
    echo "fill '#ffffff' stroke '#ffffff' stroke-width 12 stroke-linejoin round"
    echo "path 'M 36,92 L 86,92 L 142,40 L 142,216 L 86,164 L 36,164 Z'"
    echo "fill none stroke '#ffffff' stroke-width 34 stroke-linecap round"
    echo "path 'M 178,76 A 76,76 0 0,1 178,180'"
  else
    local m=8
    [ "$n" -le 48 ] && m=4
    local e=$((255 - m))
    echo "stroke 'rgba(90,20,80,0.55)' stroke-width 4 fill none roundrectangle $m,$m $e,$e 56,56"
    # glossy highlight on the upper half
    echo "stroke none fill 'rgba(255,255,255,0.22)' path 'M $((m + 6)),110 L $((m + 6)),64 Q $((m + 6)),$((m + 6)) 64,$((m + 6)) L 192,$((m + 6)) Q $((e - 6)),$((m + 6)) $((e - 6)),64 L $((e - 6)),100 Q 128,136 $((m + 6)),110 Z'"
    # soft shadow of the speaker, then the speaker and two waves
    local dx=6 dy=8 pass col
    for pass in shadow main; do
      if [ $pass = shadow ]; then col='rgba(70,10,60,0.30)'; else col='#ffffff'; dx=0; dy=0; fi
      echo "push graphic-context"
      echo "translate $((10 + dx)),$dy"
      echo "fill '$col' stroke '$col' stroke-width 12 stroke-linejoin round"
      echo "path 'M 44,100 L 84,100 L 132,58 L 132,198 L 84,156 L 44,156 Z'"
      echo "fill none stroke '$col' stroke-width 20 stroke-linecap round"
      echo "path 'M 160,96 A 45,45 0 0,1 160,160'"
      echo "path 'M 182,66 A 88,88 0 0,1 182,190'"
      echo "pop graphic-context"
    done
  fi
}

# button shape only (used as the mask for the colour gradient)
shape() { # size
  local n=$1 s m=0 r=60
  s=$(awk -v n="$n" 'BEGIN { printf "%.6f", n / 256 }')
  if [ "$n" -gt 48 ]; then m=8; r=56; elif [ "$n" -gt 24 ]; then m=4; r=56; fi
  echo "viewbox 0 0 $n $n scale $s,$s stroke none fill white"
  echo "roundrectangle $m,$m $((255 - m)),$((255 - m)) $r,$r"
}

for n in 16 24 32 48 128 256; do
  h=$((n / 2))
  convert \( -size ${n}x${h} gradient:'#ff8a5c-#e8407a' \) \
    \( -size ${n}x$((n - h)) gradient:'#e8407a-#8e44ad' \) -append -alpha set \
    \( -size ${n}x${n} xc:none -draw "$(shape "$n")" \) \
    -compose DstIn -composite -compose Over -draw "$(mvg "$n")" \
    -strip -define png:exclude-chunks=date,time \
    -define png:bit-depth=8 -define png:color-type=6 "PNG32:$dir/icon-$n-32bit.png"
done
for n in 16 24 32 48; do
  convert "$dir/icon-$n-32bit.png" -channel A -threshold 50% +channel \
    -strip -define png:exclude-chunks=date,time -define png:bit-depth=8 "PNG8:$dir/icon-$n-8bit.png"
done

# Scalable version: the same large drawing as the 128/256 px PNGs.
cat > "$dir/ravelko.svg" <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Ravelko</title>
  <defs>
    <linearGradient id="bg" x1="0" y1="0" x2="0" y2="256" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#ff8a5c"/>
      <stop offset="0.5" stop-color="#e8407a"/>
      <stop offset="1" stop-color="#8e44ad"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="239" height="239" rx="56" ry="56" fill="url(#bg)"
        stroke="#5a1450" stroke-opacity="0.55" stroke-width="4"/>
  <path d="M 14,110 L 14,64 Q 14,14 64,14 L 192,14 Q 241,14 241,64 L 241,100 Q 128,136 14,110 Z"
        fill="#ffffff" fill-opacity="0.22"/>
  <g transform="translate(16,8)" fill="none" stroke="#460a3c" stroke-opacity="0.30"
     stroke-linejoin="round" stroke-linecap="round">
    <path d="M 44,100 L 84,100 L 132,58 L 132,198 L 84,156 L 44,156 Z"
          fill="#460a3c" fill-opacity="0.30" stroke-width="12"/>
    <path d="M 160,96 A 45,45 0 0,1 160,160" stroke-width="20"/>
    <path d="M 182,66 A 88,88 0 0,1 182,190" stroke-width="20"/>
  </g>
  <g transform="translate(10,0)" fill="none" stroke="#ffffff"
     stroke-linejoin="round" stroke-linecap="round">
    <path d="M 44,100 L 84,100 L 132,58 L 132,198 L 84,156 L 44,156 Z"
          fill="#ffffff" stroke-width="12"/>
    <path d="M 160,96 A 45,45 0 0,1 160,160" stroke-width="20"/>
    <path d="M 182,66 A 88,88 0 0,1 182,190" stroke-width="20"/>
  </g>
</svg>
SVG
