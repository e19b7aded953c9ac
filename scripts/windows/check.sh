#!/usr/bin/env bash
# Runs the Windows program under Wine beside the Linux program, with the same arguments,
# environment and standard input, and compares standard output, standard error and exit
# status of every subcommand:
#   scripts/windows/check.sh <Windows build dir> <Linux build dir>
# The only differences allowed are those of the platform: the program's name with its
# extension in usage lines, model paths joined with a backslash (and quoted with it
# doubled), the exit status of an abort (3 on Windows, SIGABRT on Linux) and the system's
# text for a write to a closed pipe; with models, ONNX Runtime's DXGI line under Wine. The demo's
# measured times and alert id are masked on both sides as tests/app/demo_e2e_test.cpp
# masks them. Prints one line per check and a count; exits 1 if any check fails.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <Windows build dir> <Linux build dir>" >&2
  exit 2
fi
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
win_build="$(cd "$1" && pwd)"
win_exe="$win_build/src/talvorine-terminal.exe"
linux_exe="$(cd "$2" && pwd)/src/talvorine-terminal"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
for f in "$win_exe" "$linux_exe" "$wine"; do
  [ -x "$f" ] || { echo "error: $f not found" >&2; exit 2; }
done

# A Wine prefix of this script's own, made before any run so that Wine's first-run lines
# stay out of what is compared; one wineserver for every run.
export WINEPREFIX="$win_build/check-wineprefix" WINEDEBUG=-all
# Wine hands the program its command line converted through the locale's charset.
export LC_ALL=C.UTF-8
unset TALVORINE_MODEL_ROOT TALVORINE_WORKER_THREADS CLICOLOR_FORCE NO_COLOR CLICOLOR
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" cmd.exe /c exit >/dev/null 2>&1 || true
  "$wineserver" -w
fi
rm -rf "$WINEPREFIX/drive_c/AI_Models"
"$wineserver" -p
work="$(mktemp -d)"
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work" "$WINEPREFIX/drive_c/AI_Models"' EXIT
mkdir -p "$work/cwd"
cwd="$work/cwd"

passed=0
failed=0
# Per check, set before the call and reset by it: standard input, how the Windows output is
# normalised (a list of: usage, paths, dxgi, pipe), masking of the demo, standard output closed,
# and the statuses expected to differ.
reset_options() { input=/dev/null; allow="usage"; mask=""; closed=""; linux_status=""; win_status=""; }
reset_options

# Replaces, after every marker, the text up to the next blank (or line end) by a mask.
mask_demo() {
  sed -E 's/(Triaged in |Generated in )[^ ]*/\1{duration}/g; s/(ALPHA_DIXON_)[^ ]*/\1{ms}/g' "$1" > "$1.tmp"
  mv "$1.tmp" "$1"
}

# Turns the Windows side's allowed differences into the Linux form.
normalise() {
  local file="$1" what
  for what in $allow; do
    case "$what" in
      usage) sed -i 's/^Usage: talvorine-terminal\.exe/Usage: talvorine-terminal/' "$file" ;;
      paths) sed -i '/C:\/AI_Models/{s/\\\\/\//g; s/\\/\//g}' "$file" ;;
      dxgi) sed -i '/^Failed to create DXGI factory\.\r$/d' "$file" ;;
      # A write to a closed pipe fails with ERROR_NO_DATA on Windows, ERROR_PIPE_NOT_CONNECTED under Wine.
      pipe) sed -i -E 's/^(panic: failed printing to stdout: )(The pipe is being closed\. \(os error 232\)|Pipe not connected\. \(os error 233\))$/\1Broken pipe (os error 32)/' "$file" ;;
    esac
  done
}

# run_one <file stem> <program...>: runs in $cwd with $input; records out, err, status.
# The subshell waits for the program itself, so that its report of an abort goes nowhere.
run_one() {
  local stem="$1"; shift
  # Standard output is a pipe whose reading end is already closed.
  [ -n "$closed" ] && set -- /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe(); os.close(r); os.dup2(w, 1); os.close(w)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
  (cd "$cwd"; rc=0; "$@" <"$input" >"$stem.out" 2>"$stem.err" || rc=$?; echo "$rc" > "$stem.status") 2>/dev/null
}

# check <name> [VAR=value ...] -- <arguments...>
check() {
  local name="$1" env=() dir problems=()
  shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  dir="$work/checks/$name"
  mkdir -p "$dir"
  run_one "$dir/linux" env "${env[@]}" "$linux_exe" "$@"
  run_one "$dir/windows" env "${env[@]}" "$wine" "$win_exe" "$@"
  local side
  for side in linux windows; do
    [ -n "$mask" ] && mask_demo "$dir/$side.out"
  done
  cp "$dir/windows.out" "$dir/windows.raw.out"
  normalise "$dir/windows.out"
  normalise "$dir/windows.err"
  cmp -s "$dir/linux.out" "$dir/windows.out" || problems+=("stdout differs")
  cmp -s "$dir/linux.err" "$dir/windows.err" || problems+=("stderr differs")
  local ls ws
  ls="$(cat "$dir/linux.status")" ws="$(cat "$dir/windows.status")"
  if [ -n "$linux_status" ]; then
    [ "$ls" = "$linux_status" ] && [ "$ws" = "$win_status" ] ||
      problems+=("status $ls on Linux, $ws on Windows; expected $linux_status and $win_status")
  elif [ "$ls" != "$ws" ]; then
    problems+=("status $ls on Linux, $ws on Windows")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok      $name (status $ls)"
  else
    failed=$((failed + 1))
    local IFS=,
    echo "FAILED  $name: ${problems[*]}"
    for side in out err; do
      cmp -s "$dir/linux.$side" "$dir/windows.$side" ||
        diff -u --label "linux std$side" --label "windows std$side" "$dir/linux.$side" "$dir/windows.$side" |
        head -n 12 | sed 's/^/        /' || true
    done
  fi
  reset_options
}

# The 20 seeded symbols.
for symbol in $(grep -o '^  {"[A-Z]*",' "$repo_root/src/engine/analysis/seed_data.cpp" | tr -dc 'A-Z\n'); do
  check "analyze -s $symbol" -- analyze -s "$symbol"
done
check "analyze -s dixon" -- analyze -s dixon

for command in concall shell mca gst credit insider scuttlebutt; do
  check "$command -s DIXON" -- "$command" -s DIXON
done
check "sme-ipo -c" -- sme-ipo -c "Shady Agro Foods SME Ltd"
check "sme-ipo -c (Devanagari)" -- sme-ipo -c "आरव एग्रो"
check "mf-overlap" -- mf-overlap
check "technicals -s DIXON" -- technicals -s DIXON
check "technicals --symbol=₹-" -- technicals --symbol=₹-

for args in "--help" "-h" "help" "help analyze" "analyze --help" "sme-ipo -h" "mf-overlap --help" "-V" "--version"; do
  # shellcheck disable=SC2086 # the words are the arguments
  check "$args" -- $args
done

check "usage: analyze (missing --symbol)" -- analyze
check "usage: analyze --symbol (missing value)" -- analyze --symbol
check "usage: analyze DIXON" -- analyze DIXON
check "usage: analyze -s A -s B" -- analyze -s A -s B
check "usage: analyze -V" -- analyze -V
check "usage: analyze --company X" -- analyze --company X
check "usage: sme-ipo --symbol X" -- sme-ipo --symbol X
check "usage: unknown subcommand" -- frobnicate
check "usage: help frobnicate" -- help frobnicate
check "usage: --symbol X" -- --symbol X
check "usage: technicals extra" -- technicals -s A extra
linux_status=134 win_status=3; check "abort: TALVORINE_WORKER_THREADS=0" TALVORINE_WORKER_THREADS=0 -- --version

mask=1; check "demo" -- demo
mask=1; check "no subcommand (demo)" --

for session in session skipped_lines invalid_utf8 empty_input; do
  input="$repo_root/tests/golden/mcp/$session.in"; check "mcp $session" -- mcp
done
sed 's/$/\r/' "$repo_root/tests/golden/mcp/session.in" > "$work/session-crlf.in"
input="$work/session-crlf.in"; check "mcp session (CRLF)" -- mcp

check "colour: unset" -- analyze -s DIXON
check "colour: CLICOLOR_FORCE=1" CLICOLOR_FORCE=1 -- analyze -s DIXON
check "colour: NO_COLOR=1" NO_COLOR=1 -- analyze -s DIXON
check "colour: CLICOLOR=0" CLICOLOR=0 -- analyze -s DIXON
check "colour: CLICOLOR_FORCE=1 technicals" CLICOLOR_FORCE=1 -- technicals -s DIXON

for args in "analyze -s DIXON" "--help"; do
  closed=1 linux_status=134 win_status=3 allow="usage pipe"
  # shellcheck disable=SC2086 # the words are the arguments
  check "closed stdout: $args" -- $args
done

# The reranker fixture as the model root: C:\AI_Models in the Wine prefix, and a folder
# named "C:/AI_Models" in the Linux program's working directory.
/usr/bin/python3 "$repo_root/tools/make_model_fixtures.py" "$work/fixtures" >/dev/null
for models in "$WINEPREFIX/drive_c/AI_Models" "$cwd/C:/AI_Models"; do
  mkdir -p "$models/bge_reranker"
  cp "$work/fixtures/reranker/model.onnx" "$work/fixtures/reranker/tokenizer.json" "$models/bge_reranker/"
done
allow="usage paths dxgi"; check "models: analyze -s DIXON" -- analyze -s DIXON
want='Successfully attached Local BGE Reranker: "C:/AI_Models\\bge_reranker\\model.onnx"'
if grep -qxF "$want" "$work/checks/models: analyze -s DIXON/windows.raw.out"; then
  passed=$((passed + 1)); echo "ok      models: the success line quotes $want"
else
  failed=$((failed + 1)); echo "FAILED  models: no line $want"
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
