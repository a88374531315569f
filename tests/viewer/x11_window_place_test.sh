#!/usr/bin/env bash
# Runs the viewer on an X server of its own (Xvfb) under a window manager that draws frames
# (openbox), and reads back from the server where its windows are, frames included: the main
# window at start-up within the work area, title bar too, the loupe clear of the main window's
# title, menu bar and strip, and the scope on the other side of the main window from the loupe.
# Arguments: the tintora program.
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
need Xvfb
need openbox
need xprop
need xwininfo
need xdotool

# Start-up: the frame size the settings ask for on a screen of the given size. The window, frame
# included, must lie within the work area; where it fits, its outer size is the settings' width by
# their height plus the strip's 24, frame, title bar and menu bar included.
#   name          screen     WIDTH HEIGHT outer size
startup_rows=(
    "fitting      1024x768   720   486    720x510"
    "screen-sized 1024x768   1024  768    -"
    "full-hd      1920x1080  1920  1080   -"
)
# The loupe: a one-frame file of the given size is on show, the main window's client moved to
# the given place, then Ctrl+L. The loupe's frame must lie within the work area and clear of the
# main window: of all of it where the screen has room beside it, else of its head (its frame's
# top down to the strip's last row).
#   name    screen    WIDTH HEIGHT client at  clear of
loupe_rows=(
    "beside 1024x768  320   64     40,60      window"
    "corner 1024x768  960   64     40,600     head"
)
# The scope: as for the loupe, then Ctrl+L and Ctrl+K. The loupe must be right of the main
# window and the scope left of it, both frames within the work area.
#   name        screen     WIDTH HEIGHT client at
scope_rows=(
    "both-sides 1920x1080  320   64     760,100"
)

work=$(mktemp -d)
xvfb=
wm=
viewer=
# Ends the viewer of a row.
stop_viewer() {
    [ -n "$viewer" ] || return 0
    kill "$viewer" 2>/dev/null || true
    wait "$viewer" 2>/dev/null || true
    viewer=
}
# Ends what runs on the current server, the server last.
stop_server() {
    stop_viewer
    for pid in $wm $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wm='' xvfb=''
}
cleanup() {
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

# Starts an Xvfb of the given size (WIDTHxHEIGHT) with openbox on it, and waits until the
# window manager has taken the screen.
servers=0
start_server() {
    servers=$((servers + 1))
    local dir=$work/server-$servers
    mkdir -p "$dir/config"
    start_xvfb "$dir" "$1"
    # Its own configuration folder, so no user's openbox settings apply.
    env HOME="$dir" XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/wm.log" 2>&1 &
    wm=$!
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = ' && return 0
        sleep 0.1
    done
    echo "FAIL: openbox did not take the screen:" >&2
    cat "$dir/wm.log" >&2
    exit 1
}

# The work area: "LEFT TOP WIDTH HEIGHT" of the current desktop.
work_area() {
    xprop -root _NET_WORKAREA | awk -F' = ' '{split($2, v, ", "); print v[1], v[2], v[3], v[4]}'
}

# Runs a copy of the viewer with its own settings file beside it (WIDTH and HEIGHT) and the
# given arguments.
start_viewer() {
    local dir=$1 width=$2 height=$3
    shift 3
    mkdir -p "$dir/home" "$dir/config" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$program" "$dir/tintora"
    printf '[FORM]\nWIDTH=%s\nHEIGHT=%s\n' "$width" "$height" >"$dir/tintora.ini"
    env HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
        QT_QPA_PLATFORM=xcb "$dir/tintora" "$@" >"$dir/viewer.log" 2>&1 &
    viewer=$!
}

# A window's place as the server holds it: "FRAME_LEFT FRAME_TOP FRAME_WIDTH FRAME_HEIGHT
# CLIENT_LEFT CLIENT_TOP CLIENT_WIDTH CLIENT_HEIGHT"; nothing until the window manager has
# framed it.
place_of() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' 'NF == 2 {print $2}')
    [ -n "$extents" ] || return 0
    xwininfo -id "$1" 2>/dev/null | awk -v extents="$extents" '
        /Map State:/ { viewable = $3 == "IsViewable" }
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /^  Width:/ { w = $2 }
        /^  Height:/ { h = $2 }
        END {
            # Left, right, top, bottom.
            split(extents, e, ", ")
            if (viewable)
                print x - e[1], y - e[3], w + e[1] + e[2], h + e[3] + e[4], x, y, w, h
        }'
}

# Waits until the window's place has held still for a few readings, and prints it.
settled_place_of() {
    local last='' same=0 place
    for ((i = 0; i < 200; i++)); do
        place=$(place_of "$1")
        if [ -n "$place" ] && [ "$place" = "$last" ]; then
            same=$((same + 1))
            ((same < 2)) || { echo "$place"; return 0; }
        else
            same=0
        fi
        last=$place
        sleep 0.05
    done
    return 1
}

# The viewer's visible windows: the main window first, then any it owns (the loupe).
viewer_windows() {
    local window owned=()
    for window in $(xdotool search --onlyvisible --classname '^tintora$' 2>/dev/null); do
        if xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; then
            owned+=("$window")
        else
            echo "$window"
        fi
    done
    ((${#owned[@]} == 0)) || printf '%s\n' "${owned[@]}"
}

# Waits for the viewer to show the given number of windows and prints their ids.
wait_for_windows() {
    local windows
    for ((i = 0; i < 200; i++)); do
        windows=$(viewer_windows)
        [ "$(wc -w <<<"$windows")" -ge "$1" ] && { echo "$windows"; return 0; }
        kill -0 "$viewer" 2>/dev/null || break
        sleep 0.05
    done
    return 1
}

# Whether the frame "LEFT TOP WIDTH HEIGHT" lies within the area "LEFT TOP WIDTH HEIGHT".
inside() {
    local -a f a
    read -ra f <<<"$1"
    read -ra a <<<"$2"
    ((f[0] >= a[0] && f[1] >= a[1] && f[0] + f[2] <= a[0] + a[2] && f[1] + f[3] <= a[1] + a[3]))
}

# Whether two rectangles "LEFT TOP WIDTH HEIGHT" share a pixel.
overlap() {
    local -a p q
    read -ra p <<<"$1"
    read -ra q <<<"$2"
    ((p[0] < q[0] + q[2] && q[0] < p[0] + p[2] && p[1] < q[1] + q[3] && q[1] < p[1] + p[3]))
}

# Says what the viewer printed for a failed row.
show_log() {
    [ -s "$1/viewer.log" ] && { echo "The viewer printed:" >&2; cat "$1/viewer.log" >&2; }
    return 0
}

server=
use_server() {
    [ "$server" = "$1" ] && return 0
    stop_server
    start_server "$1"
    server=$1
}

# Shows a one-frame UYVY file of WIDTH x HEIGHT in a viewer run in the folder, asks the window
# manager to put the main window's client at "X,Y", and sets `main` to the main window's id;
# false when no framed main window appears. Not in a subshell: it starts `viewer`. Arguments: the
# folder, WIDTH, HEIGHT, "X,Y".
show_frame_at() {
    local dir=$1 width=$2 height=$3 at=$4
    mkdir -p "$dir"
    # Two bytes a pixel.
    head -c $((width * height * 2)) /dev/zero >"$dir/frame.yuv"
    start_viewer "$dir" "$width" "$height" "$dir/frame.yuv"
    main=$(wait_for_windows 1) && settled_place_of "$main" >/dev/null || return 1
    timeout 5 xdotool windowmove --sync "$main" "${at%,*}" "${at#*,}" >/dev/null 2>&1 || true
}

# The loupe's rows first: they share the start-up rows' first screen size.
for row in "${loupe_rows[@]}"; do
    read -r name screen width height at clear <<<"$row"
    use_server "$screen"
    dir=$work/loupe-$name
    if ! show_frame_at "$dir" "$width" "$height" "$at"; then
        fail "$name: no framed main window appeared"
        show_log "$dir"
    else
        place=$(settled_place_of "$main") || place=
        read -r fx fy fw fh cx cy cw ch <<<"$place"
        if [ "$cx,$cy" != "$at" ]; then
            fail "$name: the window manager put the main window's client at ($cx, $cy), not ($at)"
        else
            timeout 5 xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
            xdotool key --clearmodifiers ctrl+l
            if ! windows=$(wait_for_windows 2) ||
                ! loupe_place=$(settled_place_of "$(sed -n 2p <<<"$windows")"); then
                fail "$name: no framed loupe window appeared after Ctrl+L"
                show_log "$dir"
            else
                read -r lx ly lw lh _ <<<"$loupe_place"
                area=$(work_area)
                # Below the client's top are the menu bar, then the strip, then the frame: the
                # client's height less the frame's is the head's below the title bar.
                covered="$fx $fy $fw $fh" what="main window"
                [ "$clear" = window ] ||
                    covered="$fx $fy $fw $((cy + ch - height - fy))" what="main window's head"
                inside "$lx $ly $lw $lh" "$area" ||
                    fail "$name: the loupe's frame ${lw}x${lh} at ($lx, $ly) is not within the work area ($area)"
                overlap "$lx $ly $lw $lh" "$covered" &&
                    fail "$name: the loupe's frame ${lw}x${lh} at ($lx, $ly) covers the $what" \
                        "(left, top, width, height: $covered)"
                echo "$name: loupe frame ${lw}x${lh} at ($lx, $ly), clear of the $what" \
                    "($covered)"
            fi
        fi
    fi
    stop_viewer
done

# The viewer's window with the given title; nothing until it shows.
window_named() {
    local window
    for window in $(viewer_windows); do
        [ "$(xdotool getwindowname "$window")" = "$1" ] && { echo "$window"; return 0; }
    done
    return 0
}

for row in "${scope_rows[@]}"; do
    read -r name screen width height at <<<"$row"
    use_server "$screen"
    dir=$work/scope-$name
    if ! show_frame_at "$dir" "$width" "$height" "$at"; then
        fail "$name: no framed main window appeared"
        show_log "$dir"
        stop_viewer
        continue
    fi
    read -r fx fy fw fh _ <<<"$(settled_place_of "$main")"
    timeout 5 xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers ctrl+l
    wait_for_windows 2 >/dev/null || true
    timeout 5 xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers ctrl+k
    wait_for_windows 3 >/dev/null || true
    loupe=$(window_named "ルーペ")
    scope=$(window_named "スコープ")
    if [ -z "$loupe" ] || [ -z "$scope" ] || ! loupe_place=$(settled_place_of "$loupe") ||
        ! scope_place=$(settled_place_of "$scope"); then
        fail "$name: no framed loupe and scope appeared after Ctrl+L and Ctrl+K"
        show_log "$dir"
    else
        read -r lx ly lw lh _ <<<"$loupe_place"
        read -r sx sy sw sh _ <<<"$scope_place"
        area=$(work_area)
        inside "$sx $sy $sw $sh" "$area" ||
            fail "$name: the scope's frame ${sw}x${sh} at ($sx, $sy) is not within the work area ($area)"
        ((lx >= fx + fw)) ||
            fail "$name: the loupe's frame at ($lx, $ly) is not right of the main window's ($fx, $fy, ${fw}x${fh})"
        ((sx + sw <= fx)) ||
            fail "$name: the scope's frame ${sw}x${sh} at ($sx, $sy) is not left of the main window's ($fx, $fy)"
        echo "$name: loupe frame ${lw}x${lh} at ($lx, $ly), scope frame ${sw}x${sh} at ($sx, $sy)," \
            "main window ${fw}x${fh} at ($fx, $fy)"
    fi
    stop_viewer
done

for row in "${startup_rows[@]}"; do
    read -r name screen width height outer <<<"$row"
    use_server "$screen"
    dir=$work/startup-$name
    start_viewer "$dir" "$width" "$height"
    if ! main=$(wait_for_windows 1) || ! place=$(settled_place_of "$main"); then
        fail "$name: no framed main window appeared"
        show_log "$dir"
    else
        read -r fx fy fw fh cx cy cw ch <<<"$place"
        area=$(work_area)
        inside "$fx $fy $fw $fh" "$area" ||
            fail "$name: the window's frame ${fw}x${fh} at ($fx, $fy) is not within the work area ($area)"
        [ "$outer" = - ] || [ "${fw}x${fh}" = "$outer" ] ||
            fail "$name: the window's outer size is ${fw}x${fh}, not $outer"
        echo "$name: frame ${fw}x${fh} at ($fx, $fy), client ${cw}x${ch} at ($cx, $cy)"
    fi
    stop_viewer
done

((failures == 0)) || exit 1
echo "window place checks passed"
