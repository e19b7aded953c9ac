#!/usr/bin/env bash
# completion_test.sh BASH_FILE ZSH_FILE FISH_FILE: for each command line below,
# the shells named in its first column complete exactly the expected words.
# Each shell runs for real and finds its file by its own search: bash through
# bash-completion's loader (XDG_DATA_DIRS), zsh through compinit ($fpath),
# fish through its vendor folders (XDG_DATA_DIRS). The shells run in a folder
# that holds files, so a value that offers file names shows up. A shell that is
# not installed is skipped with a note.
set -u
[ $# -eq 3 ] || { echo "usage: completion_test.sh BASH_FILE ZSH_FILE FISH_FILE" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
share="$tmp/share"
mkdir -p "$share/bash-completion/completions" "$share/zsh/site-functions" "$share/fish/vendor_completions.d" \
  "$tmp/cwd" "$tmp/home"
cp "$1" "$share/bash-completion/completions/talvorine-terminal"
cp "$2" "$share/zsh/site-functions/_talvorine-terminal"
cp "$3" "$share/fish/vendor_completions.d/talvorine-terminal.fish"
touch "$tmp/cwd/DIXON.txt" "$tmp/cwd/analyze-notes" "$tmp/cwd/sme-ipo.pdf"
# fish completes only commands that it finds on PATH: a stand-in.
mkdir -p "$tmp/bin" && printf '#!/bin/sh\n' >"$tmp/bin/talvorine-terminal" && chmod +x "$tmp/bin/talvorine-terminal"

# complete_SHELL < LINES: for each line, the words SHELL offers with the cursor
# at its end, one per line, then a line "@@".
complete_bash() {
  (
    cd "$tmp/cwd" || exit
    # shellcheck disable=SC1091
    source /usr/share/bash-completion/bash_completion
    XDG_DATA_DIRS="$share" __load_completion talvorine-terminal || exit
    fn="$(complete -p talvorine-terminal | sed -E 's/.*-F ([^ ]+).*/\1/')"
    while IFS= read -r line; do
      # The words as bash splits them: at blanks, and "=" as a word of its own.
      read -ra COMP_WORDS <<<"${line//=/ = }"
      [[ "$line" == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="$line" COMP_POINT=${#line}
      COMPREPLY=()
      "$fn" talvorine-terminal "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf '%s\n' "${COMPREPLY[@]}" @@
    done
  )
}
complete_zsh() {
  (cd "$tmp/cwd" && HOME="$tmp/home" timeout 120 zsh -f "$here/zsh_complete.zsh" "$share/zsh/site-functions")
}
complete_fish() {
  # shellcheck disable=SC2016
  (cd "$tmp/cwd" && PATH="$tmp/bin:$PATH" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" XDG_DATA_DIRS="$share" \
    fish -c 'while read -l line; complete -C $line | string replace -r "\t.*" ""; echo @@; end') </dev/stdin
}

shells=()
[ -f /usr/share/bash-completion/bash_completion ] && shells+=(bash) ||
  echo "skip bash: bash-completion is not installed"
for s in zsh fish; do
  if command -v "$s" >/dev/null; then shells+=("$s"); else echo "skip $s: not installed"; fi
done

failures=0
cases=0
all="analyze concall credit demo gst help insider mca mcp mf-overlap scuttlebutt shell sme-ipo technicals"
# shells (b, z, f) | the line up to the cursor | the words offered, sorted
table="$(sed -n '/^CASES$/,$p' "${BASH_SOURCE[0]}" | sed '1d')"
for s in "${shells[@]}"; do
  lines=() wants=()
  while IFS='|' read -r which line want; do
    [[ "$which" == *"${s:0:1}"* ]] || continue
    lines+=("$line") wants+=("${want//@all/$all}")
  done <<<"$table"
  results=() block=()
  while IFS= read -r word; do
    if [[ "$word" == "@@" ]]; then
      results+=("$(printf '%s\n' "${block[@]}" | LC_ALL=C sort -u | paste -sd' ')")
      block=()
    elif [[ -n "$word" ]]; then
      block+=("$word")
    fi
  done < <(printf '%s\n' "${lines[@]}" | "complete_$s")
  for i in "${!lines[@]}"; do
    cases=$((cases + 1))
    if [[ "${results[i]-(no answer)}" != "${wants[i]}" ]]; then
      echo "FAIL $s: '${lines[i]}': got '${results[i]-(no answer)}', want '${wants[i]}'"
      failures=$((failures + 1))
    fi
  done
done
echo "completions: $cases cases over ${shells[*]}, $failures failed"
exit $((failures > 0))
CASES
bzf|talvorine-terminal |@all
bzf|talvorine-terminal a|analyze
bzf|talvorine-terminal s|scuttlebutt shell sme-ipo
bzf|talvorine-terminal m|mca mcp mf-overlap
bzf|talvorine-terminal -|--help --version -V -h
b|talvorine-terminal -h an|analyze
bzf|talvorine-terminal demo -|--help -h
bzf|talvorine-terminal mf-overlap --|--help
bzf|talvorine-terminal analyze -|--help --symbol -h -s
bzf|talvorine-terminal sme-ipo --|--company --help
bzf|talvorine-terminal analyze -s |
bzf|talvorine-terminal analyze --symbol |
bzf|talvorine-terminal analyze --symbol D|
bzf|talvorine-terminal analyze --symbol=|
bzf|talvorine-terminal technicals -s D|
bzf|talvorine-terminal sme-ipo -c |
bzf|talvorine-terminal sme-ipo --company s|
bzf|talvorine-terminal analyze -s DIXON -|--help -h
bzf|talvorine-terminal analyze -sDIXON -|--help -h
bzf|talvorine-terminal analyze --symbol=DIXON -|--help -h
bzf|talvorine-terminal analyze --symbol DIXON --|--help
bzf|talvorine-terminal sme-ipo -c Acme -|--help -h
bzf|talvorine-terminal help |@all
bzf|talvorine-terminal help an|analyze
bzf|talvorine-terminal help h|help
bzf|talvorine-terminal help analyze |
bzf|talvorine-terminal help analyze -|
bzf|talvorine-terminal help -|
bzf|talvorine-terminal help help |
