#!/bin/sh
# The Wine prefix and the Wine server of the Windows test run, in the prefix
# that WINEPREFIX names:
#   wine_server.sh prefix <wineserver> <wine>   makes the prefix unless it is there
#   wine_server.sh start <wineserver> <wine>    the prefix, then one server with
#                                               Wine's own services, kept up until stop
#   wine_server.sh stop <wineserver>
# Wine's services outlive the command that starts them and keep whatever it
# had open: everything here runs with its output in a log beside the prefix,
# none of it on the caller's pipes (ctest would wait on them until the server
# ends). The log is printed when a step fails.
set -u
action=$1 wineserver=$2 wine=${3:-}
: "${WINEPREFIX:?names the Wine prefix}"
log="$WINEPREFIX.log"

# Wine makes a missing prefix on first use (about 10 s on a quiet machine) and
# keeps its registry in the server until the server ends: the prefix is
# complete once that server is gone.
make_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init || return 1
  "$wineserver" -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot --init left no registry in $WINEPREFIX"; return 1; }
}

# A server left idle by the build's test discovery goes first: a test
# started while an idle server shuts down can fail before it runs. Then one
# server that stays, Wine's services (started by wineboot) and the desktop
# process, before any test. A program's first window (ONNX Runtime makes
# one) otherwise starts the desktop, which gets that program's standard
# error and lives on while the desktop is in use: the test that ran the
# program would wait on that pipe.
start() {
  "$wineserver" -k 2>/dev/null
  make_prefix || return 1
  "$wineserver" -p || return 1
  "$wine" wineboot || return 1
  "$wine" explorer.exe /desktop &
}

case "$action" in
  prefix) step=make_prefix ;;
  start) step=start ;;
  stop) exec "$wineserver" -k ;;
  *) echo "usage: wine_server.sh prefix|start|stop <wineserver> [<wine>]" >&2; exit 2 ;;
esac
mkdir -p "$(dirname "$WINEPREFIX")"
if ! (exec </dev/null >"$log" 2>&1 && "$step"); then
  cat "$log" >&2
  echo "error: wine_server.sh $action failed (the log is $log)" >&2
  exit 1
fi
