#!/usr/bin/env bash
# Fuzzes the settings file, the whole-number conversion, frame decoding with picture output, the
# converter's command line and the YUV4MPEG2 reader (libFuzzer with ASan and UBSan, built with
# clang) for SECONDS each, default 600. Usage: scripts/fuzz.sh [SECONDS] [TARGET...];
# FUZZ_JOBS=N runs N targets at once (default 1). Each target's corpus grows in
# build-fuzz/corpus/TARGET, seeded from fuzz/corpus, which stays as it is. A finding fails the run
# and leaves its input in build-fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))
targets=("$@")
((${#targets[@]})) || targets=(ini_fuzz whole_number_fuzz decode_fuzz convert_args_fuzz yuv4mpeg_fuzz)
parallel=${FUZZ_JOBS:-1}
"$root/scripts/setup.sh"

build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DTINTORA_WERROR=ON -DTINTORA_FUZZ=ON \
      -DTINTORA_CORE_ONLY=ON -DTINTORA_BENCH=OFF -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
findings=$build/findings
logs=$build/logs
mkdir -p "$findings" "$logs"

# One target: new inputs go to its own corpus folder, the seeds are read alongside.
fuzz() {
    local target=$1
    local corpus=$build/corpus/$target
    mkdir -p "$corpus"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$findings/" \
         "$corpus" "$root/fuzz/corpus/$target" >"$logs/$target.log" 2>&1; then
        tail -n 40 "$logs/$target.log"
        echo "$target found a fault; its input is in $findings" >&2
        return 1
    fi
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$logs/$target.log" | tail -n 1)," \
         "corpus $(find "$corpus" -type f | wc -l) inputs"
}

failed=0
running=0
for target in "${targets[@]}"; do
    if ((running >= parallel)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz "$target" &
    running=$((running + 1))
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
