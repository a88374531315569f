# Set-up shared by the timing scripts in bench/: sourced, not run. Installs the tools a script
# needs, builds its release executable and gives it a scratch folder.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"

# bench_require TOOL...: installs with apt-get those of the tools that are not on the PATH.
bench_require() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        local sudo_cmd=()
        [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
        "${sudo_cmd[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
}

# bench_build TARGET: builds TARGET of the core in release mode in $build.
bench_build() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTORA_CORE_ONLY=ON \
          -DTINTORA_BENCH=OFF >/dev/null
    cmake --build "$build" --target "$1" >/dev/null
}

# bench_workdir TEMPLATE: makes the scratch folder $work from mktemp's TEMPLATE, removed with
# everything in it when the script ends.
bench_workdir() {
    work=$(mktemp -d "$1")
    trap 'rm -rf "$work"' EXIT
}

# bench_median FILE INDEX [DECIMALS]: the median of command INDEX in a hyperfine JSON export, in
# milliseconds with DECIMALS places (1 unless given).
bench_median() {
    python3 -c 'import json,sys; print("%.*f" % (int(sys.argv[3]), json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"] * 1000))' "$1" "$2" "${3:-1}"
}
