#!/usr/bin/env bash
# Times tintora-compare against ffmpeg's psnr filter on two 3840x2160 UYVY files of 10 frames
# each, and prints the medians and how many times faster tintora-compare is.
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/../bench_common.sh"

bench_require hyperfine ffmpeg python3
bench_build tintora-compare
compare="$build/compare/tintora-compare"
bench_workdir "${TMPDIR:-/tmp}/tintora-bench-XXXXXX"

size=3840x2160
a="$work/a.yuv"
b="$work/b.yuv"
# A detailed moving picture, and the same with noise added, so that every plane differs.
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v 10 \
       -pix_fmt uyvy422 -f rawvideo -y "$a"
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v 10 \
       -vf "noise=alls=12:allf=t" -pix_fmt uyvy422 -f rawvideo -y "$b"

# tintora-compare ends with status 1 for files that differ, hence -i.
hyperfine -N -i --warmup 2 --min-runs 10 --style none --export-json "$work/compare.json" \
    "$compare -s $size $a $b" \
    "ffmpeg -f rawvideo -pix_fmt uyvy422 -s $size -i $a -f rawvideo -pix_fmt uyvy422 -s $size -i $b -lavfi psnr -f null -" \
    >/dev/null
ours=$(bench_median "$work/compare.json" 0)
theirs=$(bench_median "$work/compare.json" 1)
ratio=$(python3 -c "print('%.1fx' % ($theirs / $ours))")
printf '%-22s %16s %16s %8s\n' input "tintora-compare" ffmpeg ratio
printf '%-22s %13s ms %13s ms %8s\n' "$size, 10 frames" "$ours" "$theirs" "$ratio"
