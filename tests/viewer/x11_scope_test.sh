#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) with BT.709's 75 % colour bars on show, opens
# the scope with Ctrl+K once for each of its four kinds (chosen in the settings), and reads the
# drawing back from the server: the traces where the bars' values put them and the vectorscope's
# targets around the bars' chroma.
# Arguments: the tintora program.
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/bt709_bars.sh"
need Xvfb
need xdotool
need xwd
need od
need perl

width=512
height=64
start_viewer_test

write_uyvy_bars "$work/bars.yuv" "$height"
start_xvfb "$work" 1600x1024
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/tintora"

# The pixels at the given points of the scope's drawing, "x y R G B" a line, points relative to
# the drawing's top-left corner: the rows of the window with at least 300 black pixels are the
# drawing's, and its left edge the first column black in 100 of them.
drawing_pixels() {
    perl -e '
        my ($dump, @points) = @ARGV;
        open(my $in, "<:raw", $dump) or exit 1;
        local $/;
        my $data = <$in>;
        my @h = unpack("N25", $data);
        my ($header, $w, $ht, $line, $colours) = ($h[0], $h[4], $h[5], $h[12], $h[19]);
        my $base = $header + $colours * 12;
        my $black = sub { substr($data, $base + $_[1] * $line + $_[0] * 4, 3) eq "\0\0\0" };
        my @rows;
        for my $y (0 .. $ht - 1) {
            my $n = 0;
            for my $x (0 .. $w - 1) { $n++ if $black->($x, $y); }
            push @rows, $y if $n >= 300;
        }
        exit 0 unless @rows;
        my $left;
        for my $x (0 .. $w - 1) {
            my $n = grep { $black->($x, $_) } @rows;
            if ($n >= 100) { $left = $x; last; }
        }
        exit 0 unless defined $left;
        while (@points) {
            my ($x, $y) = splice(@points, 0, 2);
            my ($b, $g, $r) = unpack("C3", substr($data, $base + ($rows[0] + $y) * $line + ($left + $x) * 4, 3));
            print "$x $y $r $g $b\n";
        }
    ' "$@"
}

# Dumps the open scope window to $work/scope.xwd; false until it is shown.
dump_scope() {
    local window
    for window in $(xdotool search --onlyvisible --classname '^tintora$' 2>/dev/null); do
        if [ "$(xdotool getwindowname "$window")" = "スコープ" ]; then
            xwd -silent -id "$window" >"$work/scope.xwd" 2>/dev/null && dump_layout_known "$work/scope.xwd"
            return
        fi
    done
    return 1
}

# Shows the bars with the scope of the given settings value and checks its drawing. Arguments:
# the value, a checker reading "x y R G B" lines, then the points "x y ..." to read.
check_scope() {
    local kind=$1 checker=$2 shown= main= i
    shift 2
    printf '[FORM]\nWIDTH=%s\nHEIGHT=%s\n[VIEW]\nORDER=UYVY\nMATRIX=BT709L\nSCOPE=%s\n' \
        "$width" "$height" "$kind" >"$work/tintora.ini"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=xcb "$work/tintora" "$work/bars.yuv" >"$work/viewer.log" 2>&1 &
    viewer=$!
    for ((i = 0; i < 100; i++)); do
        main=$(xdotool search --onlyvisible --name 'bars.yuv' 2>/dev/null | head -n 1 || true)
        [ -n "$main" ] && break
        sleep 0.05
    done
    if [ -z "$main" ]; then
        fail "$kind: the viewer's window did not appear"
        stop_viewer
        return
    fi
    # Ctrl+K toggles the scope: pressed again only when it has not shown for two seconds (a press
    # before the window takes keys is lost), so that a slow opening is never closed again.
    for ((i = 0; i < 100; i++)); do
        if ((i % 20 == 0)); then
            xdotool windowfocus --sync "$main" key ctrl+k 2>/dev/null || true
        fi
        sleep 0.1
        dump_scope && break
    done
    # The drawing is made before the window shows; give the server a moment to paint it.
    for ((i = 0; i < 50; i++)); do
        if dump_scope; then
            shown=$(drawing_pixels "$work/scope.xwd" "$@")
            $checker <<<"$shown" >/dev/null 2>&1 && break
        fi
        sleep 0.1
    done
    if ! $checker <<<"$shown"; then
        fail "the $kind scope of the bars on the X server is not as worked out"
        echo "read:" >&2
        echo "${shown:-(no scope window)}" >&2
        [ -s "$work/viewer.log" ] && { echo "The viewer printed:" >&2; cat "$work/viewer.log" >&2; }
    fi
    stop_viewer
}

# Points and checks for each kind, from the bars' values.
hist_points=() wave_points=() parade_points=() vector_points=()
parade_expected=()
for bar in "${bars[@]}"; do
    read -r _ y cb cr r g b <<<"$bar"
    # Histogram: each bar's Y is 4096 pixels, a quarter of the tallest bin (R 0 and G 0, 16384),
    # so Y's curve peaks at height 255 x 4096 / 16384 = 63, at x = Y x 511 / 255 rounded.
    hist_points+=($(((y * 511 * 2 + 255) / 510)) 192)
    k=$((${#wave_points[@]} / 2))
    # Waveform: a column a frame column, Y on row 255 - Y.
    wave_points+=($((k * 64 + 32)) $((255 - y)))
    # Parade: 170 columns a channel, a pixel apart; the bar's middle column falls in group
    # (64k + 32) x 170 / 512.
    c=0
    for value in "$r" "$g" "$b"; do
        parade_points+=($((c * 171 + (k * 64 + 32) * 170 / 512)) $((255 - value)))
        parade_expected+=("$c")
        c=$((c + 1))
    done
    # Vectorscope: Cb across from 128, Cr up, the bars' chroma traced.
    vector_points+=($((128 + cb)) $((255 - cr)))
done
# The limit line at 16 runs dashed from x = 0; the 75 % targets of yellow and red (Cb 44, Cr 136
# and Cb 109, Cr 212) are boxes of 5 pixels in the bars' colours, their right sides 2 right.
wave_points+=(0 239)
vector_points+=($((128 + 44 + 2)) $((255 - 136)) $((128 + 109 + 2)) $((255 - 212)))

check_hist() {
    local lines
    lines=$(cat)
    [ "$(grep -c ' 255 255 255$' <<<"$lines")" = 8 ]
}
check_wave() {
    local lines
    lines=$(cat)
    [ "$(head -n 8 <<<"$lines" | grep -c ' 255 255 255$')" = 8 ] &&
        [ "$(tail -n 1 <<<"$lines" | cut -d' ' -f3-)" = "208 160 0" ]
}
check_parade() {
    local n=0 x y rgb channel
    while read -r x y rgb; do
        [ -n "$x" ] || return 1
        read -r -a rgb <<<"$rgb"
        channel=${parade_expected[$n]}
        # Bright in its own channel, the others no more than its dimmed colour gives.
        ((rgb[channel] >= 150)) || return 1
        for c in 0 1 2; do
            ((c == channel || rgb[c] <= 100)) || return 1
        done
        n=$((n + 1))
    done
    ((n == 24))
}
check_vector() {
    local lines
    lines=$(cat)
    [ "$(head -n 8 <<<"$lines" | awk '$3 >= 150 && $4 >= 150 && $5 >= 150' | wc -l)" = 8 ] &&
        [ "$(sed -n 9p <<<"$lines" | cut -d' ' -f3-)" = "255 255 0" ] &&
        [ "$(sed -n 10p <<<"$lines" | cut -d' ' -f3-)" = "255 0 0" ]
}

check_scope HIST check_hist "${hist_points[@]}"
check_scope WAVE check_wave "${wave_points[@]}"
check_scope PARADE check_parade "${parade_points[@]}"
check_scope VECTOR check_vector "${vector_points[@]}"

((failures == 0)) || exit 1
echo "PASS: each scope of the BT.709 bars reaches the X server as worked out"
