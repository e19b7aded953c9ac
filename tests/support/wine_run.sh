#!/usr/bin/env bash
# Runs a Windows test program under Wine; ctest's emulator for the test
# programs of the Windows build (test discovery included):
#   wine_run.sh <wine> <program> [arguments...]
# with WINEPREFIX (and WINEDEBUG) in the environment. Standard input,
# arguments and exit status are the program's; its standard output and
# standard error stream through as they come, each on its own.
#
# Now and then, on a busy machine, Wine ends a program before any of it ran:
# the process that lost its connection to the Wine server ends at once,
# silently, with status 0, and other refusals end it with a failure and at
# most Wine's own lines on standard error (seen: status 1 after
# "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user
# data: c0000018", the fixed address of that page taken in the new process;
# Debian's Wine has no preloader to hold it free). A test program always prints
# something of its own, so a run that printed nothing else is such a
# refusal, whatever its status: it is tried again, a few times, each time
# said on standard error with Wine's word on it. Any other run, failed or
# not, is the program's own and its status passes through as it is.
set -u
if [ $# -lt 2 ]; then
  echo "usage: wine_run.sh <wine> <program> [arguments...]" >&2
  exit 2
fi
wine=$1
shift
starts=4

# Wine's own lines: its debug channels ("0024:err:module:..."), the loader's
# and the server's messages.
wine_line='^([0-9a-f]{4}:)?(err|fixme|warn|trace):|^wine( client error)?:|^(preloader|wineserver):'

record="$(mktemp -d "${TMPDIR:-/tmp}/wine_run.XXXXXX")" || exit 1
trap 'rm -rf "$record"' EXIT

# One start: the program's output goes on to ours and into $record as well.
run() {
  rm -f "$record/status"
  { { "$wine" "$@" 2>&1 1>&3 3>&-; echo $? > "$record/status"; } 2>/dev/null |
      tee "$record/err" >&2 3>&-; } 3>&1 | tee "$record/out"
  status=$(cat "$record/status" 2>/dev/null) || status=1
}

# Whether the run printed anything besides Wine's lines.
printed_own() {
  [ -s "$record/out" ] || grep -qvE "$wine_line" "$record/err"
}

# "status N", naming the signal where N may be one's.
describe() {
  if [ "$status" -gt 128 ] && [ "$status" -le 192 ]; then
    echo "status $status (signal $(kill -l "$((status - 128))") if one ended it)"
  else
    echo "status $status"
  fi
}

# What Wine said, on one line.
wine_said() {
  if [ -s "$record/err" ]; then
    echo "Wine said: $(sed -e 's/\r$//' "$record/err" | paste -sd '|' | sed -e 's/|/ | /g')"
  else
    echo "Wine said nothing"
  fi
}

for ((start = 1; ; start++)); do
  run "$@"
  printed_own && exit "$status"
  if [ "$start" -eq "$starts" ]; then
    echo "error: $1 printed nothing in $starts starts under Wine; the last ended with $(describe); $(wine_said)" >&2
    # A program that never ran has not passed.
    [ "$status" -eq 0 ] && exit 1
    exit "$status"
  fi
  echo "note: $1 printed nothing and ended with $(describe); $(wine_said); start $((start + 1)) of $starts next" >&2
  sleep "0.$((start * 3))"
done
