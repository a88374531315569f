#!/usr/bin/env bash
# Times tintora-convert on 200 files of 720x486 with -j 1 and with -j 2, and prints the medians
# and how many times faster -j 2 is (the aim on two cores: at least 1.6x).
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/../bench_common.sh"

bench_require hyperfine python3
bench_build tintora-convert
convert="$build/convert/tintora-convert"

# The files and outputs sit in memory where it can, so that the disk does not set the pace.
base=/tmp
[ -w /dev/shm ] && base=/dev/shm
bench_workdir "$base/tintora-jobs-XXXXXX"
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
one=$(bench_median "$work/jobs.json" 0)
two=$(bench_median "$work/jobs.json" 1)
printf '%-8s %12s\n' jobs median
printf '%-8s %9s ms\n' "-j 1" "$one" "-j 2" "$two"
python3 -c "print('-j 2 is %.2fx as fast as -j 1' % ($one / $two))"
