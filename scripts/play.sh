#!/usr/bin/env bash
# Builds Lattix AI and starts the game; its arguments go to the game (scripts/play.sh --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Everything the configuration looks for, the icons' rsvg-convert and gzip included.
"$top/scripts/install-packages.sh" cmake ninja-build g++ qt6-base-dev librsvg2-bin gzip
cmake -S "$top" -B "$top/build/play" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLATTIX_WITH_BENCH=OFF -DLATTIX_WITH_TESTS=OFF >/dev/null
cmake --build "$top/build/play" --target lattix
exec "$top/build/play/app/lattix" "$@"
