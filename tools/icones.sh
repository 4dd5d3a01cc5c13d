#!/usr/bin/env bash
# Renders the program's icon (data/icones/br.com.quelmar.qlm.svg) into the PNG sizes that are
# committed beside it; run after changing the drawing. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../data/icones"
for lado in 16 32 48 256; do
    rsvg-convert -w "$lado" -h "$lado" br.com.quelmar.qlm.svg -o "qlm-$lado.png"
done
