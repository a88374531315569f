#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) with BT.709 limited range chosen in its settings
# and 75 % colour bars on show, and reads the picture back from the server: each bar must reach
# the screen in the colour worked out by hand for it. The bars are shown three times: as a UYVY
# frame, as a v210 frame of 10-bit samples four times as large (limited range at 10 bits is
# (Y - 64)/876 = (Y/4 - 16)/219, so the colours are the same), and as an I420 YUV4MPEG2 file,
# whose header sets the size and format whatever the settings say.
# Arguments: the tintora program.
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/bt709_bars.sh"
need Xvfb
need xdotool
need xwininfo
need xwd
need od
need perl

width=512
height=64

work=$(mktemp -d)
xvfb=
viewer=
stop_viewer() {
    if [ -n "$viewer" ]; then
        kill "$viewer" 2>/dev/null || true
        wait "$viewer" 2>/dev/null || true
        viewer=
    fi
}
cleanup() {
    stop_viewer
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

write_uyvy_bars "$work/bars.yuv" "$height"

# The same bars as "Y Cb Cr" lines, one for each bar, for the writers below.
samples=$(for bar in "${bars[@]}"; do
    read -r _ y cb cr _ <<<"$bar"
    echo "$y $cb $cr"
done)

# v210: each row ceil(512/48) x 128 = 1408 bytes, its pairs' fields Cb Y0 Cr Y1 (four times the
# 8-bit samples) three to a little-endian 32-bit word, the rest of the row zero.
perl -e '
    my ($width, $height, $lines) = @ARGV;
    my @bars = map { [split / /] } split /\n/, $lines;
    my @fields;
    for my $pair (0 .. $width / 2 - 1) {
        my ($y, $cb, $cr) = @{$bars[int(2 * $pair / 64)]};
        push @fields, 4 * $cb, 4 * $y, 4 * $cr, 4 * $y;
    }
    push @fields, 0 while @fields % 3;
    my $row = "";
    for (my $i = 0; $i < @fields; $i += 3) {
        $row .= pack("V", $fields[$i] | $fields[$i + 1] << 10 | $fields[$i + 2] << 20);
    }
    $row .= "\0" x (int(($width + 47) / 48) * 128 - length $row);
    binmode STDOUT;
    print $row x $height;
' "$width" "$height" "$samples" >"$work/bars_v210.yuv"

# I420 in a YUV4MPEG2 file: the Y plane, then the Cb and Cr planes of 256 x 32 samples.
perl -e '
    my ($width, $height, $lines) = @ARGV;
    my @bars = map { [split / /] } split /\n/, $lines;
    my ($y, $cb, $cr) = ("", "", "");
    for my $x (0 .. $width - 1) { $y .= chr($bars[int($x / 64)][0]); }
    for my $x (0 .. $width / 2 - 1) {
        $cb .= chr($bars[int(2 * $x / 64)][1]);
        $cr .= chr($bars[int(2 * $x / 64)][2]);
    }
    binmode STDOUT;
    print "YUV4MPEG2 W$width H$height F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    print $y x $height, $cb x ($height / 2), $cr x ($height / 2);
' "$width" "$height" "$samples" >"$work/bars.y4m"

start_xvfb "$work"

# A copy of the viewer with its own settings file beside it.
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/tintora"

# Runs the viewer on a file with the given pixel format in its settings.
start_viewer() {
    printf '[FORM]\nWIDTH=%s\nHEIGHT=%s\n[VIEW]\nORDER=%s\nMATRIX=BT709L\n' "$width" "$height" \
        "$2" >"$work/tintora.ini"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=xcb "$work/tintora" "$1" >"$work/viewer.log" 2>&1 &
    viewer=$!
}

# The bars as they reach the screen, read from the bottom rows of the window, which the picture
# fills: "name R G B" for each, once the picture is drawn.
shown_bars() {
    local window dump=$work/window.xwd height_px
    window=$(xdotool search --onlyvisible --classname '^tintora$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || return 0
    xwd -silent -id "$window" >"$dump" 2>/dev/null || return 0
    if ! dump_layout_known "$dump"; then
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

# Shows a file and checks its bars. Arguments: what it is, the file, the settings' format.
check_file() {
    local shown=
    start_viewer "$2" "$3"
    for ((i = 0; i < 200; i++)); do
        shown=$(shown_bars)
        [ "$shown" = "$expected" ] && break
        kill -0 "$viewer" 2>/dev/null || break
        sleep 0.05
    done
    if [ "$shown" != "$expected" ]; then
        fail "the bars of the $1 on the X server are not BT.709 limited range's colours"
        echo "expected:" >&2
        echo "$expected" >&2
        echo "shown:" >&2
        echo "${shown:-(no window)}" >&2
        [ -s "$work/viewer.log" ] && { echo "The viewer printed:" >&2; cat "$work/viewer.log" >&2; }
    fi
    stop_viewer
}

check_file "UYVY frame" "$work/bars.yuv" UYVY
check_file "v210 frame" "$work/bars_v210.yuv" v210
check_file "I420 YUV4MPEG2 file" "$work/bars.y4m" UYVY

((failures == 0)) || exit 1
echo "PASS: the BT.709 bars reach the X server in their colours, from UYVY, v210 and YUV4MPEG2"
