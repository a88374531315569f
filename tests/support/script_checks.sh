# The checks the shell tests share, sourced by them: counting failed checks and requiring a tool.
failures=0
# Records a failed check and goes on, so that one run reports every failure.
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Stops at once when a tool the checks run is missing.
need() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
}
# Starts an X server of its own (Xvfb) with a screen of the given size (default 1280x1024) on a
# free display, whose number it writes to descriptor 3 once it accepts clients; sets xvfb to its
# process and exports DISPLAY. Arguments: a folder for its files, the screen size.
start_xvfb() {
    local dir=$1 size=${2:-1280x1024} i display
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    for ((i = 0; i < 100; i++)); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    display=$(head -n 1 "$dir/display")
    [ -n "$display" ] || { echo "FAIL: Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$display
}
# For a test that runs the viewer on an X server of its own: makes the work folder `work`, and
# on exit ends the viewer (`viewer`, a process id) and the server and removes the folder.
start_viewer_test() {
    work=$(mktemp -d)
    xvfb=
    viewer=
    trap end_viewer_test EXIT
}
# Ends the viewer the test started, if it runs.
stop_viewer() {
    if [ -n "$viewer" ]; then
        kill "$viewer" 2>/dev/null || true
        wait "$viewer" 2>/dev/null || true
        viewer=
    fi
}
end_viewer_test() {
    stop_viewer
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
