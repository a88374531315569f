#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) with BT.709 limited range chosen in its settings
# and 75 % colour bars on show, and reads the picture back from the server: each bar must reach
# the screen in the colour worked out by hand for it.
# Arguments: the tintora program.
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
need Xvfb
need xdotool
need xwininfo
need xwd
need od

# The bars, 64 pixels wide each: name, the 8-bit Y, Cb and Cr of BT.709's 75 % bars, and R G B
# under BT.709 limited range, floor(255 x value + 1/2) clamped (for yellow: y = 152/219,
# u = -84/224, v = 8/224; R = y + 1.5748v gives 191.83, G = y + 0.187324 x 0.375 -
# 0.468124 x 8/224 gives 191.14, B = y - 1.8556 x 0.375 gives 0.045).
bars=(
    "white   180 128 128  191 191 191"
    "yellow  168  44 136  191 191   0"
    "cyan    145 147  44    0 191 190"
    "green   133  63  52    0 191   0"
    "magenta  63 193 204  191   0 192"
    "red      51 109 212  191   0   1"
    "blue     28 212 120    0   0 191"
    "black    16 128 128    0   0   0"
)
width=512
height=64

work=$(mktemp -d)
xvfb=
viewer=
cleanup() {
    for pid in $viewer $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# One UYVY row of the bars, then the frame of $height such rows.
row=
for bar in "${bars[@]}"; do
    read -r _ y cb cr _ <<<"$bar"
    group=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' "$cb" "$y" "$cr" "$y")
    for ((g = 0; g < width / 8 / 2; g++)); do
        row+=$group
    done
done
for ((r = 0; r < height; r++)); do
    printf '%b' "$row"
done >"$work/bars.yuv"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 100; i++)); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=$(head -n 1 "$work/display")
[ -n "$display" ] || { echo "FAIL: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display

# A copy of the viewer with its own settings file beside it.
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/tintora"
printf '[FORM]\nWIDTH=%s\nHEIGHT=%s\n[VIEW]\nORDER=UYVY\nMATRIX=BT709L\n' "$width" "$height" \
    >"$work/tintora.ini"
env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb "$work/tintora" "$work/bars.yuv" >"$work/viewer.log" 2>&1 &
viewer=$!

# The 32-bit big-endian field at a byte offset of a file.
field() {
    od -An -tu1 -j "$2" -N 4 "$1" | awk '{print (($1 * 256 + $2) * 256 + $3) * 256 + $4}'
}

# "R G B" of the pixel at (x, y) of a window dump made by xwd: a 24-bit TrueColor dump, pixels of
# 32 bits stored least significant byte first (blue, green, red), as Xvfb makes it.
pixel_of() {
    local dump=$1 x=$2 y=$3 header colours line start
    header=$(field "$dump" 0)
    colours=$(field "$dump" 76)
    line=$(field "$dump" 48)
    start=$((header + colours * 12 + y * line + x * 4))
    od -An -tu1 -j "$start" -N 3 "$dump" | awk '{print $3, $2, $1}'
}

# The bars as they reach the screen, read from the bottom rows of the window, which the picture
# fills: "name R G B" for each, once the picture is drawn.
shown_bars() {
    local window dump=$work/window.xwd height_px
    window=$(xdotool search --onlyvisible --classname '^tintora$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || return 0
    xwd -silent -id "$window" >"$dump" 2>/dev/null || return 0
    if [ "$(field "$dump" 44)" != 32 ] || [ "$(field "$dump" 28)" != 0 ] ||
        [ "$(field "$dump" 56)" != 16711680 ]; then
        echo "unexpected dump layout"
        return 0
    fi
    height_px=$(field "$dump" 20)
    local k=0
    for bar in "${bars[@]}"; do
        read -r name _ <<<"$bar"
        echo "$name $(pixel_of "$dump" $((k * 64 + 32)) $((height_px - 8)))"
        k=$((k + 1))
    done
}

expected=$(for bar in "${bars[@]}"; do
    read -r name _ _ _ r g b <<<"$bar"
    echo "$name $r $g $b"
done)
shown=
for ((i = 0; i < 200; i++)); do
    shown=$(shown_bars)
    [ "$shown" = "$expected" ] && break
    kill -0 "$viewer" 2>/dev/null || break
    sleep 0.05
done
if [ "$shown" != "$expected" ]; then
    fail "the bars on the X server are not BT.709 limited range's colours"
    echo "expected:" >&2
    echo "$expected" >&2
    echo "shown:" >&2
    echo "${shown:-(no window)}" >&2
    [ -s "$work/viewer.log" ] && { echo "The viewer printed:" >&2; cat "$work/viewer.log" >&2; }
fi

((failures == 0)) || exit 1
echo "PASS: the BT.709 bars reach the X server in their colours"
