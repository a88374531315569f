#!/usr/bin/env bash
# Builds tintora_<version>_amd64.deb with CPack and checks it: the control fields and the files
# with dpkg-deb, the whole package with lintian (no errors), the desktop entry and the AppStream
# entry with their validators, then an install and a purge under a scratch dpkg root, and that
# apt can resolve its dependencies on this system.
# Arguments: the source folder, the package build folder, 1 when tintora-compare is built, 1 when
# tintora-stats is built.
set -euo pipefail
source_dir=$1
build=$2
with_compare=$3
with_stats=${4:-0}
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate file xmllint; do
    need "$tool"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package's own build: installed in /usr, with a dynamically linked converter (a static one
# would embed libpng and zlib). Only what the install rules take is built, not the tests.
launcher=()
[ -n "${LAUNCHER:-}" ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$LAUNCHER" -DCMAKE_C_COMPILER_LAUNCHER="$LAUNCHER")
"$cmake" -S "$source_dir" -B "$build" -G "${GENERATOR:-Ninja}" \
    -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    ${CC:+-DCMAKE_C_COMPILER="$CC"} ${CXX:+-DCMAKE_CXX_COMPILER="$CXX"} "${launcher[@]}" \
    -DCMAKE_INSTALL_PREFIX=/usr -DTINTORA_STATIC_CONVERT=OFF -DTINTORA_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
"$cmake" --build "$build" --target tintora_installed >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; exit 1; }
(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$work/out/tintora_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAIL: no $deb; cpack made: $(ls "$work/out")" >&2; exit 1; }

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tintora ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) == *"<"*"@"*">" ]] || fail "Maintainer '$(field Maintainer)' has no address"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16; do
    [[ $depends == *"$library "* ]] || fail "Depends lacks $library (dpkg-shlibdeps): $depends"
done

# The files: programs, manual pages, desktop entry, MIME type, icons, AppStream entry, docs.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
expected=(/usr/bin/tintora /usr/bin/tintora-convert
          /usr/share/man/man1/tintora.1.gz /usr/share/man/man1/tintora-convert.1.gz
          /usr/share/applications/tintora.desktop /usr/share/mime/packages/tintora.xml
          /usr/share/icons/hicolor/scalable/apps/tintora.svg
          /usr/share/icons/hicolor/256x256/apps/tintora.png
          /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128}/apps/tintora.png
          /usr/share/metainfo/io.github.tintora.Tintora.metainfo.xml
          /usr/share/doc/tintora/copyright /usr/share/doc/tintora/changelog.gz)
if [ "$with_compare" = 1 ]; then
    expected+=(/usr/bin/tintora-compare /usr/share/man/man1/tintora-compare.1.gz)
fi
if [ "$with_stats" = 1 ]; then
    expected+=(/usr/bin/tintora-stats /usr/share/man/man1/tintora-stats.1.gz)
fi
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
grep -q '^/usr/local' "$work/contents" && fail "the package puts files under /usr/local"

dpkg-deb --extract "$deb" "$work/extracted"
for program in "$work"/extracted/usr/bin/*; do
    description=$(file -b "$program")
    [[ $description == *"dynamically linked"* ]] || fail "$(basename "$program") is not dynamically linked: $description"
done
desktop-file-validate "$work/extracted/usr/share/applications/tintora.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
# The licence, MIT, as the copyright file and the AppStream entry state it.
copyright=$work/extracted/usr/share/doc/tintora/copyright
grep -qx 'License: MIT' "$copyright" || fail "the copyright file does not give the MIT licence"
cmp -s <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') \
    <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") ||
    fail "the copyright file's licence text differs from LICENSE"
metainfo=$work/extracted/usr/share/metainfo/io.github.tintora.Tintora.metainfo.xml
[ "$(xmllint --xpath 'string(//project_license)' "$metainfo")" = MIT ] ||
    fail "the AppStream entry's project_license is not MIT"
appstreamcli validate --no-net "$work/extracted/usr/share/metainfo/io.github.tintora.Tintora.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { fail "appstreamcli refuses the metainfo"; cat "$work/appstream.log" >&2; }

# Lintian: no errors (warnings and notes are reported, not failed on).
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors"
grep -v 'root privileges' "$work/lintian.log" >&2 || true

# Install and purge under a scratch dpkg root: the files arrive where the contents say, the
# programs run, and the purge leaves nothing behind. (The root has no other packages, so the
# dependencies are checked against this system by apt below.)
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
if dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1; then
    for path in "${expected[@]}"; do
        [ -e "$root$path" ] || fail "after the install, $path is missing"
    done
    [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' tintora)" = "install ok installed" ] ||
        fail "dpkg does not list tintora as installed"
    "$root/usr/bin/tintora-convert" --version | grep -qx "tintora-convert $version" ||
        fail "the installed tintora-convert does not run"
    mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
    status=0
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime" \
        timeout 5 "$root/usr/bin/tintora" >"$work/viewer.log" 2>&1 || status=$?
    [ "$status" -eq 124 ] || { fail "the installed viewer ended with status $status"; cat "$work/viewer.log" >&2; }
    dpkg --root="$root" --force-not-root --purge tintora >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge failed"
    left=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path ./var/lib \
        -not -path './var/lib/dpkg*' -print)
    [ -z "$left" ] || fail "the purge left: $left"
else
    fail "dpkg --root could not install the package"
    cat "$work/dpkg.log" >&2
fi

# apt resolves the dependencies from this Debian system's packages (a simulation changes nothing).
if command -v apt-get >/dev/null; then
    apt-get --simulate install "$deb" >"$work/apt.log" 2>&1 && grep -q '^Inst tintora ' "$work/apt.log" ||
        { fail "apt cannot resolve the package's dependencies"; cat "$work/apt.log" >&2; }
fi

if ((failures)); then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "package checks passed: $(basename "$deb"), Depends: $depends"
