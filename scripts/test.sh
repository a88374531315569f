#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the core again under ASan and UBSan,
# and playback's threads under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

# Window tests run without a display.
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build" -G Ninja -DTINTORA_WERROR=ON
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DTINTORA_WERROR=ON -DTINTORA_SANITIZE=ON \
      -DTINTORA_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build-asan" -j "$jobs"
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L core

# Playback's reading ahead once more under ThreadSanitizer: its worker threads, the bounded queue
# and stopping while they read.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DTINTORA_WERROR=ON -DTINTORA_TSAN=ON \
      -DTINTORA_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build-tsan" -j "$jobs" --target playback_tests
ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L tsan

# Fuzz the settings file, the whole-number conversion, frame decoding with picture output, the
# converter's command line and the YUV4MPEG2 reader for 15 seconds each; scripts/fuzz.sh runs them
# longer.
"$root/scripts/fuzz.sh" 15
