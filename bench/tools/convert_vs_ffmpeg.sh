#!/usr/bin/env bash
# Times tintora-convert against ffmpeg turning one raw UYVY frame into a BMP file, at 720x486 and
# 3840x2160, and one I420 frame at 3840x2160, and prints the medians and how many times faster
# tintora-convert is.
set -euo pipefail
# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/../bench_common.sh"

bench_require hyperfine ffmpeg python3
bench_build tintora-convert
convert="$build/convert/tintora-convert"
bench_workdir "${TMPDIR:-/tmp}/tintora-bench-XXXXXX"

printf '%-15s %16s %16s %8s\n' frame "tintora-convert" ffmpeg ratio
for run in "720x486 uyvy422 uyvy" "3840x2160 uyvy422 uyvy" "3840x2160 yuv420p i420"; do
    read -r size ffmpeg_format our_format <<<"$run"
    in="$work/$size-$our_format.yuv"
    # A deterministic, detailed picture as the input frame.
    ffmpeg -loglevel error -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 \
           -pix_fmt "$ffmpeg_format" -f rawvideo -y "$in"
    hyperfine -N --warmup 3 --min-runs 20 --style none --export-json "$work/run.json" \
        "$convert -s $size -p $our_format -o $work/tintora.bmp $in" \
        "ffmpeg -loglevel error -f rawvideo -pix_fmt $ffmpeg_format -s $size -i $in -y $work/ffmpeg.bmp" \
        >/dev/null
    ours=$(bench_median "$work/run.json" 0 3)
    theirs=$(bench_median "$work/run.json" 1 3)
    ratio=$(python3 -c "print('%.1fx' % ($theirs / $ours))")
    printf '%-15s %13s ms %13s ms %8s\n' "$size $our_format" "$ours" "$theirs" "$ratio"
done
