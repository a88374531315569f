#!/usr/bin/env bash
# Times tintora-convert against ffmpeg turning one raw UYVY frame into a BMP file, at 720x486 and
# 3840x2160, and prints the medians and how many times faster tintora-convert is.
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
cmake --build "$build" --target tintora-convert >/dev/null
convert="$build/convert/tintora-convert"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() {  # median of one command from a hyperfine JSON export, in milliseconds
    python3 -c 'import json,sys; print("%.3f" % (json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"] * 1000))' "$1" "$2"
}

printf '%-10s %16s %16s %8s\n' size "tintora-convert" ffmpeg ratio
for size in 720x486 3840x2160; do
    in="$work/$size.yuv"
    # A deterministic, detailed picture as the input frame.
    ffmpeg -loglevel error -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 \
           -pix_fmt uyvy422 -f rawvideo -y "$in"
    hyperfine -N --warmup 3 --min-runs 20 --style none --export-json "$work/$size.json" \
        "$convert -s $size -o $work/tintora.bmp $in" \
        "ffmpeg -loglevel error -f rawvideo -pix_fmt uyvy422 -s $size -i $in -y $work/ffmpeg.bmp" \
        >/dev/null
    ours=$(median "$work/$size.json" 0)
    theirs=$(median "$work/$size.json" 1)
    ratio=$(python3 -c "print('%.1fx' % ($theirs / $ours))")
    printf '%-10s %13s ms %13s ms %8s\n' "$size" "$ours" "$theirs" "$ratio"
done
