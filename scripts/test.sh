#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the core again under ASan and UBSan.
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

# Fuzz the settings file, the whole-number conversion, frame decoding with picture output and the
# converter's command line for a bounded time each, built with clang, on copies of their seed
# corpora. A finding fails the run and leaves its input in build-fuzz/findings.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DTINTORA_WERROR=ON -DTINTORA_FUZZ=ON \
      -DTINTORA_CORE_ONLY=ON -DTINTORA_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fuzz_targets=(ini_fuzz whole_number_fuzz decode_fuzz convert_args_fuzz)
cmake --build "$root/build-fuzz" -j "$jobs" --target "${fuzz_targets[@]}"
findings="$root/build-fuzz/findings"
mkdir -p "$findings"
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
for target in "${fuzz_targets[@]}"; do
    cp -r "$root/fuzz/corpus/$target" "$fuzz_work/$target"
    if ! "$root/build-fuzz/fuzz/$target" -max_total_time=15 -artifact_prefix="$findings/" \
         "$fuzz_work/$target" >"$fuzz_work/$target.log" 2>&1; then
        tail -n 40 "$fuzz_work/$target.log"
        echo "$target found a fault; its input is in $findings" >&2
        exit 1
    fi
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$fuzz_work/$target.log")"
done
