#!/usr/bin/env bash
# Draws the 770x200 window banner (assets/banner.jpg): a bright header with a
# fan of coloured pencils, a wavy music staff with notes, the site name
# "Ravelko 音效坊" and the address www.example.com. Called by make_artwork.sh.
set -euo pipefail
out=${1:?usage: banner.sh OUT.jpg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

CJK=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
SANSB=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
W=770 H=200

# ---------- background: soft sky-to-cream gradient with light bokeh ----------
convert -size ${W}x${H} gradient:'#cfeeff-#fff8ec' "$work/bg.png"

mvg="$work/scene.mvg"
# hexa '#rrggbb' 0.5 -> 'rgba(r,g,b,0.5)' (MVG drawing without opacity state)
hexa() { printf 'rgba(%d,%d,%d,%s)' 0x${1:1:2} 0x${1:3:2} 0x${1:5:2} "$2"; }
{
  echo "viewbox 0 0 $W $H"
  echo "stroke none"
  # bokeh circles (kept away from the lower right corner)
  while read -r x y r c o; do
    echo "fill '$(hexa "$c" "$o")' circle $x,$y $((x + r)),$y"
  done <<'B'
245 30 26 #ffffff 0.55
330 150 18 #ffe27a 0.35
610 24 30 #ffffff 0.5
700 70 20 #ffd1e8 0.45
745 20 12 #b9e6ff 0.6
410 12 10 #ffffff 0.7
540 120 14 #c9f2c9 0.35
B
  # little sparkles around the title
  while read -r x y r c; do
    q=$((r / 4))
    echo "fill '$c' path 'M $x,$((y - r)) L $((x + q)),$((y - q)) L $((x + r)),$y L $((x + q)),$((y + q)) L $x,$((y + r)) L $((x - q)),$((y + q)) L $((x - r)),$y L $((x - q)),$((y - q)) Z'"
  done <<'S'
292 26 10 #ffc83d
664 30 12 #ffc83d
712 96 7 #ff8fb8
262 82 7 #7cc8ff
356 70 6 #b49cff
S
  # soft hills at the bottom left, fading before the label area
  echo "fill 'rgba(191,233,176,0.55)' path 'M 0,170 C 80,150 160,158 250,172 C 330,184 420,176 500,186 L 520,200 L 0,200 Z'"
  echo "fill 'rgba(159,220,143,0.45)' path 'M 0,186 C 90,170 200,176 300,188 C 360,194 420,192 470,200 L 0,200 Z'"

  # ---------- wavy five-line staff from behind the pencils to the right ----------
  for i in 0 1 2 3 4; do
    d=$((i * 7))
    echo "stroke 'rgba(138,123,209,0.55)' stroke-width 1.4 fill none"
    echo "path 'M 150,$((128 + d)) C 260,$((98 + d)) 330,$((168 + d)) 450,$((136 + d)) S 640,$((92 + d)) 780,$((108 + d))'"
  done
  echo "stroke none"
} > "$mvg"

# ---------- coloured pencils: a fan rising from the lower left ----------
pencil() { # x y angle body-colour light-colour dark-colour length
  local x=$1 y=$2 a=$3 c=$4 l=$5 d=$6 len=$7
  cat <<P
push graphic-context
translate $x,$y
rotate $a
stroke none
fill 'rgba(0,0,0,0.13)' path 'M -9,4 L 13,4 L 13,$len L -9,$len Z'
fill '$l' path 'M -11,0 L -4,0 L -4,$len L -11,$len Z'
fill '$c' path 'M -4,0 L 4,0 L 4,$len L -4,$len Z'
fill '$d' path 'M 4,0 L 11,0 L 11,$len L 4,$len Z'
fill '#f6d7a7' path 'M -11,0 L 11,0 L 0,-30 Z'
fill '#e2b57a' path 'M 4,0 L 11,0 L 0,-30 Z'
fill '$c' path 'M -3.9,-19.4 L 3.9,-19.4 L 0,-30 Z'
fill 'rgba(255,255,255,0.35)' path 'M -9,6 L -7,6 L -7,$((len - 4)) L -9,$((len - 4)) Z'
fill 'rgba(58,58,90,0.25)' path 'M -11,$((len - 10)) L 11,$((len - 10)) L 11,$((len - 6)) L -11,$((len - 6)) Z'
fill none stroke 'rgba(59,42,31,0.45)' stroke-width 0.9
path 'M -11,$len L -11,0 L 0,-30 L 11,0 L 11,$len'
pop graphic-context
P
}
{
  # x y angle colour light dark length
  pencil  28 104 -24 '#e53935' '#ff7a6e' '#b0221f' 130
  pencil  54  92 -12 '#fb8c00' '#ffb74d' '#c46300' 140
  pencil  82  84   0 '#fdd835' '#fff176' '#c9a800' 150
  pencil 110  86  12 '#43a047' '#7bd17f' '#2b7a30' 140
  pencil 136  96  24 '#1e88e5' '#6ab7ff' '#105fae' 130
  pencil 160 110  36 '#8e24aa' '#c266d6' '#5f1675' 120
} >> "$mvg"

convert "$work/bg.png" -draw "$(cat "$mvg")" "$work/base.png"

# ---------- music notes along the staff ----------
notes="$work/notes.png"
convert -size ${W}x${H} xc:none -font "$SANS" \
  -fill '#ff5c8a' -pointsize 50 -annotate +226+140 '♪' \
  -fill '#ffa726' -pointsize 54 -annotate +292+160 '♫' \
  -fill '#26a69a' -pointsize 46 -annotate +372+170 '♩' \
  -fill '#7e57c2' -pointsize 54 -annotate +446+158 '♬' \
  -fill '#29b6f6' -pointsize 50 -annotate +528+136 '♪' \
  -fill '#ec407a' -pointsize 54 -annotate +594+128 '♫' \
  -fill '#66bb6a' -pointsize 46 -annotate +672+126 '♩' \
  -fill '#ffb300' -pointsize 50 -annotate +722+130 '♪' \
  "$notes"
convert "$notes" -background '#00000055' -shadow 60x1+1+2 \
  "$notes" -background none -layers merge +repage "$work/notes2.png"

# ---------- site name and address ----------
title='Ravelko 音效坊'
url='www.example.com'
convert -size ${W}x${H} xc:none -gravity north -font "$CJK" -pointsize 50 \
  -stroke '#ffffff' -strokewidth 10 -fill '#ffffff' -annotate +90+14 "$title" \
  -stroke '#e8407a' -strokewidth 1.6 -fill '#e8407a' -annotate +90+14 "$title" \
  "$work/title.png"
convert "$work/title.png" \( +clone -background '#5b3fa066' -shadow 70x3+2+3 \) \
  +swap -background none -layers merge +repage "$work/title2.png"

# address on a rounded pill
convert -size ${W}x${H} xc:none \
  -fill '#ffffffd0' -stroke '#8a7bd1' -strokewidth 1.5 \
  -draw "roundrectangle 373,80 577,108 14,14" \
  -stroke none -fill '#4a3b8f' -font "$SANSB" -pointsize 17 \
  -gravity north -annotate +90+83 "$url" "$work/url.png"

convert "$work/base.png" -gravity northwest \
  "$work/notes2.png" -composite \
  "$work/title2.png" -composite \
  "$work/url.png" -composite \
  -crop ${W}x${H}+0+0 +repage -alpha off -colorspace sRGB -type TrueColor \
  -strip -interlace None -sampling-factor 4:2:0 -quality 92 "JPEG:$out"
