#!/usr/bin/env bash
# Draws the program's icons with ImageMagick: a rounded violet square with a white "T".
# The results are committed; run this again only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")"
logo() {  # size output
  local s=$1 r=$(( $1 / 5 )) stroke=$(( $1 / 8 ))
  convert -size "${s}x${s}" xc:none -fill '#5b3fd1' \
    -draw "roundrectangle 0,0 $((s-1)),$((s-1)) $r,$r" \
    -fill white -draw "rectangle $((s*22/100)),$((s*24/100)) $((s*78/100)),$((s*24/100+stroke))" \
    -draw "rectangle $((s/2-stroke/2)),$((s*24/100)) $((s/2+stroke/2)),$((s*78/100))" \
    -define png:color-type=6 "$2"
}
logo 32 32x32.png
logo 128 128x128.png
logo 256 128x128@2x.png
convert 32x32.png 128x128.png 128x128@2x.png icon.ico
# The tray image: the same mark, small, as a compact palette PNG with alpha.
convert 32x32.png -strip -colors 16 -define png:color-type=6 tray.png
# The assistant's faces: seven portraits, the first six opaque, the seventh transparent.
colors=('#e07a5f' '#3d405b' '#81b29a' '#f2cc8f' '#6d597a' '#457b9d' '#e63946')
for i in 1 2 3 4 5 6 7; do
  c=${colors[$((i-1))]}
  if [ "$i" -lt 7 ]; then bg="#f4f1ea"; type=2; else bg=none; type=6; fi
  convert -size 256x256 "xc:$bg" -fill "$c" -draw "circle 128,110 128,40" \
    -draw "ellipse 128,256 96,70 180,360" -fill white \
    -draw "circle 104,100 104,92" -draw "circle 152,100 152,92" \
    -depth 8 -define png:color-type=$type "faces/avatar-0$i.png"
done
