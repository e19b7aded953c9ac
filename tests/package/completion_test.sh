#!/usr/bin/env bash
# completion_test.sh FILE: the generated bash completion offers, for each
# command line below, exactly the expected words.
set -u
source "$1" || { echo "FAIL: $1 does not load"; exit 1; }
spec="$(complete -p talvorine-terminal 2>/dev/null)"
[[ "$spec" == *"-F _talvorine_terminal talvorine-terminal"* ]] || { echo "FAIL: complete -p: '$spec'"; exit 1; }
failures=0
# The words typed so far (the last one being completed) | the completions, sorted.
while IFS='|' read -r line want; do
  read -ra COMP_WORDS <<<"$line"
  [[ "$line" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _talvorine_terminal
  got="$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | xargs)"
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: '$line': got '$got', want '$want'"
    failures=$((failures + 1))
  fi
done <<'CASES'
talvorine-terminal a|analyze
talvorine-terminal s|scuttlebutt shell sme-ipo
talvorine-terminal -|--help --version -V -h
talvorine-terminal m|mca mcp mf-overlap
talvorine-terminal |analyze concall credit demo gst help insider mca mcp mf-overlap scuttlebutt shell sme-ipo technicals
talvorine-terminal analyze -|--help --symbol -h -s
talvorine-terminal sme-ipo --|--company --help
talvorine-terminal analyze -s |
talvorine-terminal analyze --symbol D|
talvorine-terminal demo -|--help -h
talvorine-terminal help an|analyze
talvorine-terminal help analyze |
talvorine-terminal -h an|analyze
CASES
[[ $failures -eq 0 ]] && echo "completions: all cases pass"
exit $((failures > 0))
