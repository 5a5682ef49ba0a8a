#!/usr/bin/env bash
# Points a linked program's load-configuration directory (data directory 10)
# at its _load_config_used object, with the size the object's own first field
# (Size) gives, and computes the image's checksum again. Newer GNU linkers do
# this themselves; binutils 2.40, Debian 12's mingw-w64 linker, leaves the
# entry empty. The object's address comes from the linker's map, as the
# release program is linked without symbols.
#
#   cmake/fill-load-config.sh <program.exe> <its linker map>
set -euo pipefail
if (($# != 2)); then
    echo "usage: $0 <program.exe> <linker map>" >&2
    exit 2
fi
program="$1"
map="$2"

Fail() {
    echo "fill-load-config: $program: $*" >&2
    exit 1
}
# ReadU <offset> <bytes>: the little-endian unsigned number there.
ReadU() {
    od -An -v -tu"$2" -j"$1" -N"$2" "$program" | tr -d ' '
}
# WriteU32 <offset> <value>
WriteU32() {
    local value=$2
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8 & 255)) \
        $((value >> 16 & 255)) $((value >> 24 & 255)))" |
        dd of="$program" bs=1 seek="$1" conv=notrunc status=none
}

header=$(ReadU 60 4)
[[ "$(ReadU "$header" 4)" == $((0x00004550)) ]] || Fail "no PE image"
sections=$(ReadU $((header + 6)) 2)
optional=$((header + 24))
optional_size=$(ReadU $((header + 20)) 2)
case "$(ReadU "$optional" 2)" in
    $((0x10b)))
        base=$(ReadU $((optional + 28)) 4)
        directories=$((optional + 96))
        ;;
    $((0x20b)))
        base=$(ReadU $((optional + 24)) 8)
        directories=$((optional + 112))
        ;;
    *) Fail "neither PE32 nor PE32+" ;;
esac

# "                0x0000000140004520                _load_config_used"
address=$(awk '$1 ~ /^0x/ && ($2 == "_load_config_used" || $2 == "__load_config_used") {
    print $1; exit }' "$map")
[[ -n "$address" ]] || Fail "no _load_config_used in $map"
rva=$((address - base))

offset=""
for ((i = 0; i < sections; i++)); do
    entry=$((optional + optional_size + 40 * i))
    start=$(ReadU $((entry + 12)) 4)
    raw_size=$(ReadU $((entry + 16)) 4)
    if ((rva >= start && rva < start + raw_size)); then
        offset=$(($(ReadU $((entry + 20)) 4) + rva - start))
    fi
done
[[ -n "$offset" ]] || Fail "_load_config_used lies in no section's file data"
size=$(ReadU "$offset" 4)
((size >= 8)) || Fail "_load_config_used says its size is $size"

WriteU32 $((directories + 8 * 10)) "$rva"
WriteU32 $((directories + 8 * 10 + 4)) "$size"

# The checksum, where the linker wrote one: the file's 16-bit words added with
# their carries folded back in, the checksum field itself as 0, then the
# file's length.
checksum=$((optional + 64))
if (($(ReadU "$checksum" 4) != 0)); then
    WriteU32 "$checksum" 0
    sum=$(od -An -v -tu2 -w2 "$program" |
        awk '{ s += $1; s = s % 65536 + int(s / 65536) } END { print s }')
    WriteU32 "$checksum" $((sum + $(stat -c %s "$program")))
fi
