#!/usr/bin/env bash
# Renders icons/icon.svg into the five icon files the configuration names:
#   32x32.png, 128x128.png, 128x128@2x.png (256 px), icon.icns, icon.ico
#
#   tools/make_icons.sh [OUT_DIR]      (default: the repository's icons/)
#
# The outputs are committed and the build uses them as they are; run this
# after changing the drawing. It needs Debian's imagemagick with its SVG coder
# (libmagickcore-6.q16-6-extra) and icnsutils. Another `convert` may come first
# on PATH, so ImageMagick is called by its full path.
#
# A re-run writes the same bytes: the PNGs carry no ancillary chunks (no
# time, no gamma, no text), and neither the .ico packer nor png2icns adds any.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source_svg="$repo/icons/icon.svg"
out="${1:-$repo/icons}"
convert=/usr/bin/convert

if [[ ! -x "$convert" ]] || ! "$convert" -list format 2>/dev/null | grep -qE '^ +SVG '; then
  echo "make_icons: needs $convert with SVG support (apt-get install imagemagick libmagickcore-6.q16-6-extra)" >&2
  exit 1
fi
if ! command -v png2icns >/dev/null; then
  echo "make_icons: needs png2icns (apt-get install icnsutils)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The drawing is 256 px wide at the renderer's 96 dpi, so this density
# renders it at $1 px square straight from the vectors, without resampling.
render() {
  local side="$1"
  local density
  density="$(awk -v s="$side" 'BEGIN { printf "%.4f", 96 * s / 256 }')"
  MAGICK_THREAD_LIMIT=1 "$convert" -background none -density "$density" "$source_svg" \
    -strip -define png:exclude-chunk=all "PNG32:$work/$side.png"
}
for side in 16 24 32 48 64 128 256 512; do
  render "$side"
done

cp "$work/32.png" "$out/32x32.png"
cp "$work/128.png" "$out/128x128.png"
cp "$work/256.png" "$out/128x128@2x.png"
png2icns "$out/icon.icns" "$work"/{16,32,48,128,256,512}.png >/dev/null
python3 "$repo/tools/pack_ico.py" --out "$out/icon.ico" "$work"/{16,24,32,48,64,256}.png
