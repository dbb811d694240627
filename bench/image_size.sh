#!/usr/bin/env bash
# The fixed part's size and the largest document that fits behind it: the image must end by FFF0h.
# Both figures are checked by building the largest documents and one byte more.
set -euo pipefail
build_dir=${1:?usage: image_size.sh BUILD_DIR}
lectern="$build_dir/lectern"
fixed_part_size=$(stat -c %s "$build_dir/fixed_part.bin")
document_start=$((0x100 + fixed_part_size))
room=$((0xFFF0 - document_start))

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Builds a document of LINES lines of WIDTH characters each; says whether it fit.
fits() {
    local lines=$1 width=$2
    local line
    line=$(head -c "$width" /dev/zero | tr '\0' x)
    yes "$line" | head -n "$lines" >"$scratch/doc.txt" || true
    "$lectern" build "$scratch/doc.txt" -o "$scratch/DOC.EXE" --force 2>/dev/null
}

# One line: its text, CR LF, and two LineTable entries.
one_line=$((room - 6))
fits 1 "$one_line" && ! fits 1 $((one_line + 1)) || { echo "image_size: one-line limit is not $one_line" >&2; exit 1; }
# Lines of 80 characters: 82 bytes of text and one 2-byte entry each, and the end entry.
full_lines=$(((room - 2) / 84))
fits "$full_lines" 80 && ! fits $((full_lines + 1)) 80 || { echo "image_size: 80-column limit is not $full_lines" >&2; exit 1; }

printf 'fixed part:                     %6d bytes (documentStart %04Xh)\n' "$fixed_part_size" "$document_start"
printf 'room for text and LineTable:    %6d bytes\n' "$room"
printf 'largest document, one line:     %6d bytes of text\n' $((one_line + 2))
printf 'largest document, 80 columns:   %6d lines (%d bytes of text)\n' "$full_lines" $((full_lines * 82))
