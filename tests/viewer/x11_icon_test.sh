#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) and reads the main window's icons back from the
# server: each size window managers use must have reached it, with something drawn in it.
# Arguments: the tintora program.
set -euo pipefail
program=$1
expected_sizes=(16 24 32 48 64 128)

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
need Xvfb
need xprop
need xwininfo

work=$(mktemp -d)
xvfb=
viewer=
# Ends the viewer and the server (which would otherwise outlive the test) and removes the files.
cleanup() {
    for pid in $viewer $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"

mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb "$program" >"$work/viewer.log" 2>&1 &
viewer=$!

# The icons as the server holds them: "WIDTHxHEIGHT OPAQUE" for each icon of the main window's
# _NET_WM_ICON (width, height, then width x height ARGB pixels, one icon after another), or
# "malformed" when the numbers do not divide into whole icons. Nothing while there is no window.
server_icons() {
    local window
    # The main window carries the title and a window class; its client leader only the title.
    window=$(xwininfo -root -tree | awk '/"Tintora v2\.2": \("/ {print $1; exit}')
    [ -n "$window" ] || return 0
    # The whole property: xprop reads only its first 250000 bytes unless told more.
    xprop -len 16777216 -notype -id "$window" -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON |
        awk -F' = ' 'NF == 2 {
            n = split($2, v, ", ")
            for (i = 1; i + 1 <= n; ) {
                w = v[i]; h = v[i + 1]; i += 2
                if (w < 1 || h < 1 || i + w * h - 1 > n) { print "malformed"; exit }
                opaque = 0
                for (k = 0; k < w * h; k++) if (v[i + k] >= 2 ^ 24) opaque++
                i += w * h
                print w "x" h, opaque
            }
            if (i <= n) print "malformed"
        }'
}

icons=
for ((i = 0; i < 100; i++)); do
    icons=$(server_icons 2>/dev/null || true)
    [ -n "$icons" ] && break
    kill -0 "$viewer" 2>/dev/null || break
    sleep 0.1
done
[ -n "$icons" ] || fail "the main window has no icon on the X server (or no window appeared)"
grep -qx malformed <<<"$icons" && fail "_NET_WM_ICON does not divide into whole icons: $icons"
for size in "${expected_sizes[@]}"; do
    opaque=$(awk -v s="${size}x${size}" '$1 == s {print $2; exit}' <<<"$icons")
    if [ -z "$opaque" ]; then
        fail "no ${size}x${size} icon on the X server; it holds: $(echo $icons)"
    elif [ "$opaque" -eq 0 ]; then
        fail "the ${size}x${size} icon on the X server is blank"
    fi
done

if ((failures)); then
    echo "The viewer printed:" >&2
    cat "$work/viewer.log" >&2
    exit 1
fi
echo "window icon checks passed: $(echo $icons)"
