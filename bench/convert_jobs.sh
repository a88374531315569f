#!/usr/bin/env bash
# Times tintora-convert on 200 files of 720x486 with -j 1 and with -j 2, and prints the medians
# and how many times faster -j 2 is (the aim on two cores: at least 1.6x).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v python3 >/dev/null || missing+=(python3)
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTORA_CORE_ONLY=ON \
      -DTINTORA_BENCH=OFF >/dev/null
cmake --build "$build" --target tintora-convert >/dev/null
convert="$build/convert/tintora-convert"

# The files and outputs sit in memory where it can, so that the disk does not set the pace.
base=/tmp
[ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/tintora-jobs-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out"
# 200 different frames of random bytes.
python3 - "$work/in" <<'PY'
import os, random, sys
random.seed(200)
for i in range(200):
    with open(os.path.join(sys.argv[1], "frame%03d_720x486.yuv" % i), "wb") as f:
        f.write(random.randbytes(720 * 486 * 2))
PY

hyperfine -N --warmup 2 --min-runs 10 --style none --export-json "$work/jobs.json" \
    "$convert -j 1 -o $work/out $(echo "$work"/in/*.yuv)" \
    "$convert -j 2 -o $work/out $(echo "$work"/in/*.yuv)" >/dev/null
median() {  # median of one command from the hyperfine JSON export, in milliseconds
    python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"] * 1000))' "$1" "$2"
}
one=$(median "$work/jobs.json" 0)
two=$(median "$work/jobs.json" 1)
printf '%-8s %12s\n' jobs median
printf '%-8s %9s ms\n' "-j 1" "$one" "-j 2" "$two"
python3 -c "print('-j 2 is %.2fx as fast as -j 1' % ($one / $two))"
