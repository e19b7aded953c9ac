#!/usr/bin/env bash
# run_path_test.sh FOLDER...: every program and shared library under the folders
# either has no run path (RPATH or RUNPATH) or only entries that start at its
# own folder ($ORIGIN). An empty entry means the working folder, a relative one
# a folder under it, and an absolute one a folder of the machine that built it:
# the loader would take a library planted there before the system's.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: run_path_test.sh FOLDER..." >&2; exit 2; }
# Programs and shared libraries are executable or named *.so*; readelf passes
# over the files among them that are not ELF. One readelf for all: given more
# than one file (/dev/null makes sure), it heads each with "File: <path>".
mapfile -d '' files < <(find "$@" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
[ ${#files[@]} -gt 0 ] || { echo "no programs or libraries under $*"; exit 1; }
echo "${#files[@]} programs, libraries and scripts"
{ readelf -d "${files[@]}" /dev/null 2>/dev/null || true; } | awk '
  /^File: / { file = substr($0, 7) }
  /\((RPATH|RUNPATH)\)/ {
    paths = $0; sub(/^[^[]*\[/, "", paths); sub(/\][ \t]*$/, "", paths)
    # Every entry, the empty ones included (a leading, trailing or doubled colon).
    n = split(paths, entry, ":")
    for (i = 1; i <= n; i++) {
      if (entry[i] !~ /^(\$ORIGIN|\$\{ORIGIN\})(\/|$)/) {
        printf "%s: run path [%s] has the entry \x27%s\x27\n", file, paths, entry[i]; bad++
      }
    }
  }
  END { printf "%d run path entries that do not start at their own folder\n", bad + 0; exit (bad > 0) }'
