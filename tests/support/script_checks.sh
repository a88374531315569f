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
