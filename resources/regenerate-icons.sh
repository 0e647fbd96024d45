#!/usr/bin/env bash
# Makes every raster icon from org.varnelik.Varnelik.svg, so that nobody
# edits a binary image by hand. Run it after changing the SVG and commit
# what it writes:
#   icons/<N>x<N>/org.varnelik.Varnelik.png  the hicolor theme sizes (Linux)
#   Varnelik.ico                             16, 24, 32, 48 at 32 bpp, 256 as PNG (Windows)
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

source_svg=org.varnelik.Varnelik.svg
theme_sizes=(16 24 32 48 64 128 256)
ico_bitmap_sizes=(16 24 32 48)

for tool in rsvg-convert icotool; do
    command -v "$tool" >/dev/null || {
        echo "regenerate-icons: $tool is missing (apt-get install librsvg2-bin icoutils)" >&2
        exit 1
    }
done

for size in "${theme_sizes[@]}"; do
    mkdir -p "icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "icons/${size}x${size}/org.varnelik.Varnelik.png" "$source_svg"
done

# The small images are stored as 32-bit bitmaps (the RGBA PNGs become BGRA
# with an alpha channel); the 256 image stays PNG, as Windows expects.
ico_inputs=()
for size in "${ico_bitmap_sizes[@]}"; do
    ico_inputs+=("icons/${size}x${size}/org.varnelik.Varnelik.png")
done
icotool --create --output Varnelik.ico "${ico_inputs[@]}" \
    --raw "icons/256x256/org.varnelik.Varnelik.png"

echo "regenerate-icons: wrote ${#theme_sizes[@]} PNG sizes and Varnelik.ico"
