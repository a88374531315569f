#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: the programs run, the
# converter matches the build's output byte for byte, the comparison program tells equal frames
# from different ones, the statistics program tells a legal frame from one outside R 103, the
# desktop entry, MIME type, icon and manual pages are in place and valid, and the viewer starts
# from a read-only bin folder.
# Arguments: the build folder and the build's own tintora-convert.
set -euo pipefail
build=$1
build_converter=$2
cmake=${CMAKE:-cmake}

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix=$work/prefix
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
need desktop-file-validate
need xmllint
need groff
need file

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tintora bin/tintora-convert bin/tintora-compare bin/tintora-stats; do
    [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in share/applications/tintora.desktop share/mime/packages/tintora.xml \
            share/icons/hicolor/scalable/apps/tintora.svg \
            share/icons/hicolor/256x256/apps/tintora.png \
            share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128}/apps/tintora.png \
            share/metainfo/io.github.tintora.Tintora.metainfo.xml \
            share/man/man1/tintora.1.gz share/man/man1/tintora-convert.1.gz \
            share/man/man1/tintora-compare.1.gz share/man/man1/tintora-stats.1.gz; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done

# The converter: same version line and the same pictures as the build's own.
version=$("$prefix/bin/tintora-convert" --version) || fail "installed tintora-convert --version failed"
[ "$version" = "$("$build_converter" --version)" ] || fail "installed version line is '$version'"
[[ $version == "tintora-convert "* ]] || fail "version line '$version' does not name the program"

# A 16 x 8 frame whose bytes run through every value from 0 to 255.
frame=$work/frame.yuv
for ((i = 0; i < 256; i++)); do
    printf "\\$(printf %03o $(((i * 37 + 11) % 256)))"
done >"$frame"
[ "$(stat -c %s "$frame")" -eq 256 ] || fail "the generated frame is not 256 bytes"
for format in bmp png; do
    "$prefix/bin/tintora-convert" -q -s 16x8 -f "$format" -o "$work/installed.$format" "$frame" ||
        fail "installed tintora-convert could not convert to $format"
    "$build_converter" -q -s 16x8 -f "$format" -o "$work/built.$format" "$frame" ||
        fail "the build's tintora-convert could not convert to $format"
    cmp -s "$work/installed.$format" "$work/built.$format" ||
        fail "installed and built tintora-convert differ on $format output"
done
# 54 header bytes and 8 rows of 16 x 3 = 48 bytes.
[ "$(stat -c %s "$work/installed.bmp" 2>/dev/null)" = 438 ] || fail "the BMP is not 438 bytes"

# The comparison program: the same version as the converter, and a frame against itself and
# against another.
compare_version=$("$prefix/bin/tintora-compare" --version) || fail "installed tintora-compare --version failed"
[ "$compare_version" = "tintora-compare ${version#tintora-convert }" ] ||
    fail "tintora-compare's version line is '$compare_version'"
printf '\x80\x80\x80\x80' >"$work/grey.yuv"
"$prefix/bin/tintora-compare" -s 2x1 "$work/grey.yuv" "$work/grey.yuv" >"$work/same.txt" ||
    fail "tintora-compare finds a frame unlike itself"
[ "$(tail -n 1 "$work/same.txt")" = "$(printf 'average\tinf\tinf\tinf')" ] ||
    fail "tintora-compare's average line for equal frames is '$(tail -n 1 "$work/same.txt")'"
status=0
"$prefix/bin/tintora-compare" -s 16x8 "$frame" "$work/grey.yuv" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "tintora-compare ends with $status for different files"

# The statistics program: the same version, a legal grey frame within R 103 and the frame of
# every byte value outside it.
stats_version=$("$prefix/bin/tintora-stats" --version) || fail "installed tintora-stats --version failed"
[ "$stats_version" = "tintora-stats ${version#tintora-convert }" ] ||
    fail "tintora-stats's version line is '$stats_version'"
"$prefix/bin/tintora-stats" -s 2x1 "$work/grey.yuv" >"$work/stats.txt" ||
    fail "tintora-stats finds a grey frame outside R 103"
[ "$(tail -n 1 "$work/stats.txt")" = "$(printf '%s\t1\t128\t128\t128.00\t128\t128\t128\t128\t0.00\t0.00' "$work/grey.yuv")" ] ||
    fail "tintora-stats's line for a grey frame is '$(tail -n 1 "$work/stats.txt")'"
status=0
"$prefix/bin/tintora-stats" -s 16x8 "$frame" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "tintora-stats ends with $status for a frame outside R 103"

# The desktop entry: valid, opening files of our MIME types with an installed program and icon.
desktop=$prefix/share/applications/tintora.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses tintora.desktop"
grep -qx 'MimeType=video/x-tintora-uyvy;video/x-tintora-yuv4mpeg;' "$desktop" ||
    fail "desktop entry lacks our MimeTypes"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "desktop entry runs '$exec_program', not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon '$icon' is not installed"

# The MIME types: well-formed, declaring *.yuv and *.dt, and *.y4m with the YUV4MPEG2 magic, for
# the types the desktop entry names.
mime=$prefix/share/mime/packages/tintora.xml
xmllint --noout "$mime" || fail "tintora.xml is not well-formed"
types=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$mime" | tr -d ' \n')
[ "$types" = 'type="video/x-tintora-uyvy"type="video/x-tintora-yuv4mpeg"' ] ||
    fail "tintora.xml declares types $types"
globs=$(xmllint --xpath '//*[local-name()="glob"]/@pattern' "$mime" | tr -d ' \n')
[ "$globs" = 'pattern="*.yuv"pattern="*.dt"pattern="*.y4m"' ] || fail "tintora.xml globs are $globs"
if command -v update-mime-database >/dev/null; then
    # The database tool itself takes the file and lists every pattern and the magic.
    update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
        { fail "update-mime-database refuses tintora.xml"; cat "$work/mime.log" >&2; }
    for mapping in 'video/x-tintora-uyvy:*.yuv' 'video/x-tintora-uyvy:*.dt' \
        'video/x-tintora-yuv4mpeg:*.y4m'; do
        grep -qF "$mapping" "$prefix/share/mime/globs2" ||
            fail "the MIME database does not map ${mapping#*:}"
    done
    grep -qaF 'YUV4MPEG2 ' "$prefix/share/mime/magic" ||
        fail "the MIME database does not know the YUV4MPEG2 magic"
fi
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/tintora.svg" || fail "the icon is not well-formed"
# Each raster icon is a PNG picture of the size its folder names.
for icon_file in "$prefix"/share/icons/hicolor/*x*/apps/tintora.png; do
    size=$(basename "$(dirname "$(dirname "$icon_file")")")
    [[ $(file -b "$icon_file") == "PNG image data, ${size/x/ x }, "* ]] ||
        fail "$icon_file is not a $size PNG: $(file -b "$icon_file")"
done

# Manual pages render on a terminal (where Japanese text shows) without a warning.
for page in tintora tintora-convert tintora-compare tintora-stats; do
    warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z -K utf8 2>&1) ||
        fail "$page.1 does not render"
    [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
done

# The viewer starts with no argument and keeps running from a bin folder nobody may write to:
# its settings go to the user's config folder instead, made only when they are first written.
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
chmod 555 "$prefix/bin"
status=0
env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/tintora" >"$work/viewer.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the viewer ended with status $status"
if [ -s "$work/viewer.log" ]; then
    echo "The viewer printed:" >&2
    cat "$work/viewer.log" >&2
fi
[ ! -e "$work/config/tintora" ] || fail "the viewer made its config folder before writing to it"
[ ! -e "$prefix/bin/tintora.ini" ] || fail "the viewer wrote into its read-only bin folder"

if ((failures)); then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "install checks passed"
