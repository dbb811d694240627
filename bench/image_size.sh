#!/usr/bin/env bash
# The fixed parts' sizes and the largest documents: the largest of the standard layout, whose image
# must end by FFF0h, and the largest of all, in the extended layout, whose program must fit in the
# conventional memory it may take. Each figure is checked by building the largest document and one
# with a line more.
set -euo pipefail
build_dir=${1:?usage: image_size.sh BUILD_DIR}
lectern="$build_dir/lectern"
fixed_part_size=$(stat -c %s "$build_dir/fixed_part.bin")
extended_fixed_part_size=$(stat -c %s "$build_dir/extended_fixed_part.bin")
document_start=$((0x100 + fixed_part_size))
room=$((0xFFF0 - document_start))

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Builds a document of LINES lines of WIDTH characters each; says whether it fit, and in which
# layout (the word lectern info gives) in $layout.
layout=""
fits() {
    local lines=$1 width=$2
    local line
    line=$(head -c "$width" /dev/zero | tr '\0' x)
    yes "$line" | head -n "$lines" >"$scratch/doc.txt" || true
    rm -f "$scratch/DOC.EXE"
    "$lectern" build "$scratch/doc.txt" -o "$scratch/DOC.EXE" --force 2>/dev/null || return 1
    layout=$("$lectern" info "$scratch/DOC.EXE" | sed -n 's/^  layout *\([a-z]*\):.*/\1/p')
}

standard_fits() { fits "$@" && [ "$layout" = standard ]; }

# One line: its text, CR LF, and two LineTable entries.
one_line=$((room - 6))
standard_fits 1 "$one_line" && ! standard_fits 1 $((one_line + 1)) ||
    { echo "image_size: one-line limit of the standard layout is not $one_line" >&2; exit 1; }
# Lines of 80 characters: 82 bytes of text and one 2-byte entry each, and the end entry.
full_lines=$(((room - 2) / 84))
standard_fits "$full_lines" 80 && ! standard_fits $((full_lines + 1)) 80 ||
    { echo "image_size: 80-column limit of the standard layout is not $full_lines" >&2; exit 1; }

# The largest document of 80-column lines in all: found by halving between one that fits and one that
# does not.
low=$full_lines
high=$((589824 / 84 + 1))
fits "$high" 80 && { echo "image_size: $high lines of 80 columns should not fit" >&2; exit 1; }
while ((high - low > 1)); do
    middle=$(((low + high) / 2))
    if fits "$middle" 80; then low=$middle; else high=$middle; fi
done
fits "$low" 80 && [ "$layout" = extended ] || { echo "image_size: the largest document is not extended" >&2; exit 1; }
largest_file=$(stat -c %s "$scratch/DOC.EXE")

printf 'fixed part, standard layout:    %6d bytes (documentStart %04Xh)\n' "$fixed_part_size" "$document_start"
printf 'fixed part, extended layout:    %6d bytes\n' "$extended_fixed_part_size"
printf 'standard layout, room for text and LineTable: %6d bytes\n' "$room"
printf '  largest document, one line:   %6d bytes of text\n' $((one_line + 2))
printf '  largest document, 80 columns: %6d lines (%d bytes of text)\n' "$full_lines" $((full_lines * 82))
printf 'extended layout, largest document of 80 columns: %d lines (%d bytes of text, a %d-byte program)\n' \
    "$low" $((low * 82)) "$largest_file"
