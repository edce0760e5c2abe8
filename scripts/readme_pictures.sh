#!/usr/bin/env bash
# Remakes the README's pictures, one frame of each scene of the default run
# from the capture tool, scaled up twice with nearest filtering:
# docs/images/plasma.png (frame 500), pictures.png (1450), fire.png (2400).
# Usage: scripts/readme_pictures.sh [BIN_DIR] (default build/release/bin;
# needs ImageMagick's convert: scripts/setup.sh --test installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/release/bin}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd assets && "$bin/vgademo-capture" --png "$tmp" --frames 500:2400 --every 950 > /dev/null)
mkdir -p docs/images
for pair in 000500:plasma 001450:pictures 002400:fire; do
  convert "$tmp/frame-${pair%%:*}.png" -filter point -resize 200% -strip "PNG8:docs/images/${pair#*:}.png"
done
ls -l docs/images/plasma.png docs/images/pictures.png docs/images/fire.png
