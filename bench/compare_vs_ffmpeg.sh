#!/usr/bin/env bash
# Times tintora-compare against ffmpeg's psnr filter on two 3840x2160 UYVY files of 10 frames
# each, and prints the medians and how many times faster tintora-compare is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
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
cmake --build "$build" --target tintora-compare >/dev/null
compare="$build/compare/tintora-compare"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() {  # median of one command from a hyperfine JSON export, in milliseconds
    python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"] * 1000))' "$1" "$2"
}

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
ours=$(median "$work/compare.json" 0)
theirs=$(median "$work/compare.json" 1)
ratio=$(python3 -c "print('%.1fx' % ($theirs / $ours))")
printf '%-22s %16s %16s %8s\n' input "tintora-compare" ffmpeg ratio
printf '%-22s %13s ms %13s ms %8s\n' "$size, 10 frames" "$ours" "$theirs" "$ratio"
