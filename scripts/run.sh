#!/usr/bin/env bash
# Sets up, builds and starts the viewer, on the given frame file or on the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DTINTORA_BENCH=OFF >/dev/null
cmake --build "$root/build" --target tintora samples
if [ $# -eq 0 ]; then
    set -- "$root/build/samples/colour-bars.yuv"
fi
exec "$root/build/viewer/tintora" "$@"
