#!/usr/bin/env bash
# tests/support/wine_run.sh, which runs the Windows test programs under Wine:
#   wine_run_test.sh [<wine>]
# First with a stand-in for Wine that plays each way a run can end; then,
# given Wine (and WINEPREFIX), with Wine itself on a program that is not
# there and on one that fails after printing.
set -u
runner="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/wine_run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# The stand-in: its first argument names how each start ends, one word per
# start (the last one repeats); every start is counted in $work/starts.
cat > "$work/wine" <<'STUB'
#!/usr/bin/env bash
starts="$(dirname "$0")/starts"
echo x >> "$starts"
IFS=, read -ra plan <<< "$1"
shift
n=$(wc -l < "$starts")
step=${plan[n - 1]:-${plan[${#plan[@]} - 1]}}
case "$step" in
  silent) exit 1 ;;
  silent0) exit 0 ;;
  winelines) echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
             echo '0024:err:module:import_dll Library kernel32.dll not found' >&2; exit 1 ;;
  signal) kill -SEGV $$ ;;
  run) printf '[%s]' "$@"; echo; cat; echo to-stderr >&2; exit 0 ;;
  fail) echo partial; exit 3 ;;
  own-stderr) echo 'terminate called without an active exception' >&2; exit 2 ;;
esac
STUB
chmod +x "$work/wine"

# check <name> <status> <stdout> <starts> <stderr pattern...>: the last run's
# status, its standard output, the number of starts (- for any), and lines of its
# standard error matching each pattern (ERE) in order, with nothing else.
check() {
  local name=$1 want_status=$2 want_out=$3 want_starts=$4
  shift 4
  local got_starts problems=()
  got_starts=$(wc -l < "$work/starts" 2>/dev/null)
  [ "$status" = "$want_status" ] || problems+=("status $status, not $want_status")
  [ "$(cat "$work/out")" = "$want_out" ] || problems+=("standard output: $(cat "$work/out")")
  [ "$want_starts" = - ] || [ "$got_starts" = "$want_starts" ] || problems+=("$got_starts starts, not $want_starts")
  local i=0 line
  while IFS= read -r line; do
    if [ $i -ge $# ]; then problems+=("more on standard error: $line"); break; fi
    i=$((i + 1))
    [[ $line =~ ${!i} ]] || problems+=("standard error line $i: $line")
  done < "$work/err"
  [ $i -ge $# ] || problems+=("standard error has $i lines, not $#")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name"
    printf '  %s\n' "${problems[@]}"
    sed 's/^/  stderr: /' "$work/err"
    failed=1
  fi
}

# stub <plan> [arguments...]: the runner on the stand-in, input "input".
stub() {
  rm -f "$work/starts"
  echo input | bash "$runner" "$work/wine" "$@" > "$work/out" 2> "$work/err"
  status=$?
}

wine_said='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018 | 0024:err:module:import_dll Library kernel32\.dll not found'
stub winelines,run 'two words' ''
check "a start ended with Wine's lines alone is tried again, and said with them" 0 \
  $'[two words][]\ninput' 2 \
  "^err:virtual:virtual_alloc_first_teb" "^0024:err:module:import_dll" \
  "^note: winelines,run printed nothing and ended with status 1; Wine said: $wine_said; start 2 of 4 next\$" \
  "^to-stderr\$"

stub silent0
check "one that printed nothing is tried again whatever its status, and fails in the end" 1 "" 4 \
  "^note: silent0 printed nothing and ended with status 0; Wine said nothing; start 2 of 4 next\$" \
  "^note: .*start 3 of 4 next\$" "^note: .*start 4 of 4 next\$" \
  "^error: silent0 printed nothing in 4 starts under Wine; the last ended with status 0; Wine said nothing\$"

stub signal,silent,run
check "a signal is named; the status of a later start counts" 0 $'[]\ninput' 3 \
  "^note: signal,silent,run printed nothing and ended with status 139 \(signal SEGV if one ended it\); Wine said nothing; start 2 of 4 next\$" \
  "^note: .* status 1; Wine said nothing; start 3 of 4 next\$" "^to-stderr\$"

stub fail
check "a program that failed after printing is not tried again" 3 partial 1

stub own-stderr
check "nor one that printed on standard error alone" 2 "" 1 "^terminate called without an active exception\$"

if [ $# -ge 1 ]; then
  wine=$1
  : "${WINEPREFIX:?names the Wine prefix}"
  bash "$runner" "$wine" "$work/absent.exe" > "$work/out" 2> "$work/err" < /dev/null
  status=$?
  failed_to_open="^wine: failed to open \"$work/absent\.exe\""
  check "Wine on a program that is not there: tried 4 times" 53 "" - \
    "$failed_to_open" "^note: .* status 53; Wine said: wine: failed to open .*; start 2 of 4 next\$" \
    "$failed_to_open" "^note: .*start 3 of 4 next\$" \
    "$failed_to_open" "^note: .*start 4 of 4 next\$" \
    "$failed_to_open" "^error: .*absent\.exe printed nothing in 4 starts under Wine; the last ended with status 53; Wine said: wine: failed to open "
  bash "$runner" "$wine" cmd.exe /c 'echo printed&exit /b 3' > "$work/out" 2> "$work/err" < /dev/null
  status=$?
  check "Wine on a program that fails after printing: its status, once" 3 $'printed\r' -
fi
exit $failed
