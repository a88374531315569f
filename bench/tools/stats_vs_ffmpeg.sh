#!/usr/bin/env bash
# Times tintora-stats against ffmpeg's signalstats filter on a 3840x2160 UYVY file of 10 frames,
# and prints the medians and how many times faster tintora-stats is.
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/../bench_common.sh"

bench_require hyperfine ffmpeg python3
bench_build tintora-stats
stats="$build/stats/tintora-stats"
bench_workdir "${TMPDIR:-/tmp}/tintora-bench-XXXXXX"

size=3840x2160
clip="$work/clip.yuv"
# A detailed moving picture with colours out of gamut and levels out of range.
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v 10 \
       -pix_fmt uyvy422 -f rawvideo -y "$clip"

# tintora-stats ends with status 1 when a frame is outside R 103, hence -i.
hyperfine -N -i --warmup 2 --min-runs 10 --style none --export-json "$work/stats.json" \
    "$stats -s $size $clip" \
    "ffmpeg -f rawvideo -pix_fmt uyvy422 -s $size -i $clip -vf signalstats -f null -" \
    >/dev/null
ours=$(bench_median "$work/stats.json" 0)
theirs=$(bench_median "$work/stats.json" 1)
ratio=$(python3 -c "print('%.1fx' % ($theirs / $ours))")
printf '%-22s %16s %16s %8s\n' input "tintora-stats" ffmpeg ratio
printf '%-22s %13s ms %13s ms %8s\n' "$size, 10 frames" "$ours" "$theirs" "$ratio"
