#!/bin/sh
# Removes what make install puts under PREFIX, below DESTDIR when that is set: the files are those
# that the same installation puts into a scratch directory, so the list is the install rules' own.
# The directories that removing them empties go too below DESTDIR, a packager's staging tree; on the
# system itself only lectern's own (share/doc/lectern) goes, as others may be shared.
#   tools/uninstall.sh BUILD_DIR PREFIX [DESTDIR]
set -eu
build_dir=$1
prefix=$2
destination=${3:-}

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
DESTDIR="$staging" cmake --install "$build_dir" --prefix "$prefix" >/dev/null

# Deepest first, so that a directory comes after what it held.
(cd "$staging" && find . -mindepth 1 | sort -r) | while IFS= read -r entry; do
    entry=${entry#./}
    target="$destination/$entry"
    if [ -d "$staging/$entry" ]; then
        case "$entry" in
            */lectern) rmdir "$target" 2>/dev/null || true ;;
            *) if [ -n "$destination" ]; then rmdir "$target" 2>/dev/null || true; fi ;;
        esac
    elif [ -e "$target" ] || [ -L "$target" ]; then
        rm -f "$target"
        echo "-- Removed: $target"
    fi
done
