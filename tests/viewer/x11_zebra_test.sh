#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) with the zebra on in its settings and a grey
# UYVY frame holding a block of Y 250, out of nominal range, and reads the picture back from the
# server: the block must reach the screen as black and white stripes, four pixels wide along
# x + y, and every pixel around it in its true grey.
# Arguments: the tintora program.
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
need Xvfb
need xdotool
need xwd
need perl

# The frame: Y 128 with Cb = Cr = 128, grey 128 under the fixed coefficients, but for the block
# x 64..191, y 16..47 of Y 250.
width=256
height=64
block="64 191 16 47"

work=$(mktemp -d)
xvfb=
viewer=
cleanup() {
    if [ -n "$viewer" ]; then
        kill "$viewer" 2>/dev/null || true
        wait "$viewer" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

perl -e '
    my ($width, $height, $left, $right, $top, $bottom) = @ARGV;
    binmode STDOUT;
    for my $y (0 .. $height - 1) {
        for my $x (0 .. $width - 1) {
            my $inside = $x >= $left && $x <= $right && $y >= $top && $y <= $bottom;
            # Cb Y0 Cr Y1: the chroma byte before each even pixel, after each odd one.
            print chr(128) if $x % 2 == 0;
            print chr($inside ? 250 : 128);
            print chr(128) if $x % 2 == 0;
        }
    }
' "$width" "$height" $block >"$work/frame.yuv"

start_xvfb "$work"

mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/tintora"
printf '[FORM]\nWIDTH=%s\nHEIGHT=%s\n[VIEW]\nORDER=UYVY\nZEBRA=1\n' "$width" "$height" \
    >"$work/tintora.ini"
env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb "$work/tintora" "$work/frame.yuv" >"$work/viewer.log" 2>&1 &
viewer=$!

# Reads the picture from a window dump made by xwd (a 24-bit TrueColor dump, 32-bit pixels stored
# blue, green, red, as Xvfb makes it), the picture filling the bottom rows from the left edge, and
# prints "ok" when every pixel is as it should be, otherwise the first pixels that are not.
check_dump() {
    perl -e '
        my ($dump, $width, $height, $left, $right, $top, $bottom) = @ARGV;
        open(my $in, "<:raw", $dump) or die;
        local $/;
        my $bytes = <$in>;
        my @field = unpack("N25", $bytes);
        my ($header, $pixelWidth, $pixelHeight, $bits, $line, $colours) =
            @field[0, 4, 5, 11, 12, 19];
        if ($bits != 32) { print "unexpected dump layout\n"; exit; }
        if ($pixelWidth < $width || $pixelHeight < $height) { print "window too small\n"; exit; }
        my $start = $header + $colours * 12 + ($pixelHeight - $height) * $line;
        my ($wrong, $black, $white) = (0, 0, 0);
        for my $y (0 .. $height - 1) {
            for my $x (0 .. $width - 1) {
                my ($b, $g, $r) = unpack("C3", substr($bytes, $start + $y * $line + $x * 4, 3));
                my $inside = $x >= $left && $x <= $right && $y >= $top && $y <= $bottom;
                my $want = !$inside ? 128 : int(($x + $y) / 4) % 2 == 0 ? 0 : 255;
                if ($r != $want || $g != $want || $b != $want) {
                    print "($x, $y) is $r $g $b, not $want\n" if $wrong < 5;
                    ++$wrong;
                }
                ++$black if $inside && $r == 0;
                ++$white if $inside && $r == 255;
            }
        }
        print $wrong == 0 && $black > 0 && $white > 0 ? "ok\n" : "$wrong pixels wrong\n";
    ' "$1" "$width" "$height" $block
}

result="no window"
for ((i = 0; i < 200; i++)); do
    window=$(xdotool search --onlyvisible --classname '^tintora$' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ] && xwd -silent -id "$window" >"$work/window.xwd" 2>/dev/null; then
        result=$(check_dump "$work/window.xwd")
        [ "$result" = ok ] && break
    fi
    kill -0 "$viewer" 2>/dev/null || break
    sleep 0.05
done

if [ "$result" != ok ]; then
    fail "the zebra over the out-of-range block did not reach the X server as stripes"
    echo "$result" >&2
    [ -s "$work/viewer.log" ] && { echo "The viewer printed:" >&2; cat "$work/viewer.log" >&2; }
fi

((failures == 0)) || exit 1
echo "PASS: the out-of-range block reaches the X server as black and white stripes"
