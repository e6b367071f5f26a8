#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence identifier at the top of every source file that lacks it:
#   // SPDX-License-Identifier: MIT   first line of C++ sources and headers
#   # SPDX-License-Identifier: MIT    first line of CMake files, shell and Python
#                                     scripts, or the second after a "#!" line
# Running it again changes nothing.
#
# With --check it changes nothing, lists the files without the identifier and
# fails if there are any (the licence-header test runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly licence="SPDX-License-Identifier: MIT"

mode=add
if [ "${1:-}" = "--check" ]; then
    mode=check
elif [ $# -gt 0 ]; then
    echo "usage: $0 [--check]" >&2
    exit 2
fi

# The files of the tree: in a git checkout the tracked ones and the new ones git does
# not ignore, elsewhere everything outside the build folders.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard
    else
        find . -path './build*' -prune -o -path './.git' -prune -o -type f -print |
            sed 's|^\./||'
    fi
}

# The comment that carries the identifier in a file, or nothing for files that
# carry none.
comment_for() {
    case "$1" in
        *.h | *.cpp) echo "//" ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | .ci/run) echo "#" ;;
    esac
}

has_header() {
    local file=$1 line=$2 first second
    first=$(sed -n 1p "$file")
    second=$(sed -n 2p "$file")
    [ "$first" = "$line" ] || { [[ "$first" == "#!"* ]] && [ "$second" = "$line" ]; }
}

add_header() {
    local file=$1 line=$2 temporary
    temporary=$(mktemp)
    if [ "$line" = "# $licence" ] && [[ "$(sed -n 1p "$file")" == "#!"* ]]; then
        { sed -n 1p "$file"; echo "$line"; sed 1d "$file"; } >"$temporary"
    else
        { echo "$line"; cat "$file"; } >"$temporary"
    fi
    # Writing through the old file keeps its permissions (scripts stay executable).
    cat "$temporary" >"$file"
    rm -f "$temporary"
}

# The whole run is one function, read before it starts: the script may rewrite itself.
main() {
    local missing=0 file comment line
    while IFS= read -r file; do
        [ -f "$file" ] || continue
        comment=$(comment_for "$file")
        [ -n "$comment" ] || continue
        line="$comment $licence"
        has_header "$file" "$line" && continue
        if [ "$mode" = check ]; then
            echo "no licence identifier: $file"
            missing=$((missing + 1))
        else
            add_header "$file" "$line"
            echo "added: $file"
        fi
    done < <(list_files)

    if [ "$mode" = check ] && [ "$missing" -gt 0 ]; then
        echo "$missing file(s) lack '$licence'; run scripts/add-spdx-headers.sh" >&2
        exit 1
    fi
}

# One line, so that the shell has read it whole before the file can change.
main; exit $?
