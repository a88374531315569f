# BT.709's 75 % colour bars for the X server tests, sourced by them: the bars' samples and
# colours, a UYVY frame of them, and reading pixels back from a window dump made by xwd.

# The bars, 64 pixels wide each: name, the 8-bit Y, Cb and Cr of BT.709's 75 % bars, and R G B
# under BT.709 limited range, floor(255 x value + 1/2) clamped (for yellow: y = 152/219,
# u = -84/224, v = 8/224; R = y + 1.5748v gives 191.83, G = y + 0.187324 x 0.375 -
# 0.468124 x 8/224 gives 191.14, B = y - 1.8556 x 0.375 gives 0.045).
bars=(
    "white   180 128 128  191 191 191"
    "yellow  168  44 136  191 191   0"
    "cyan    145 147  44    0 191 190"
    "green   133  63  52    0 191   0"
    "magenta  63 193 204  191   0 192"
    "red      51 109 212  191   0   1"
    "blue     28 212 120    0   0 191"
    "black    16 128 128    0   0   0"
)

# Writes a UYVY frame of the bars, 8 x 64 pixels wide and $2 rows high, to $1.
write_uyvy_bars() {
    local file=$1 rows=$2 row= bar y cb cr group g r
    for bar in "${bars[@]}"; do
        read -r _ y cb cr _ <<<"$bar"
        group=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' "$cb" "$y" "$cr" "$y")
        for ((g = 0; g < 32; g++)); do
            row+=$group
        done
    done
    for ((r = 0; r < rows; r++)); do
        printf '%b' "$row"
    done >"$file"
}

# The 32-bit big-endian field at a byte offset of a file.
field() {
    od -An -tu1 -j "$2" -N 4 "$1" | awk '{print (($1 * 256 + $2) * 256 + $3) * 256 + $4}'
}

# Whether a dump made by xwd is laid out as Xvfb makes it: a 24-bit TrueColor dump, pixels of 32
# bits stored least significant byte first (blue, green, red).
dump_layout_known() {
    [ "$(field "$1" 44)" = 32 ] && [ "$(field "$1" 28)" = 0 ] && [ "$(field "$1" 56)" = 16711680 ]
}

# "R G B" of the pixel at (x, y) of such a dump.
pixel_of() {
    local dump=$1 x=$2 y=$3 header colours line start
    header=$(field "$dump" 0)
    colours=$(field "$dump" 76)
    line=$(field "$dump" 48)
    start=$((header + colours * 12 + y * line + x * 4))
    od -An -tu1 -j "$start" -N 3 "$dump" | awk '{print $3, $2, $1}'
}
