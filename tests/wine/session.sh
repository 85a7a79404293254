#!/bin/sh
# The Wine session that the tests share, for CTest to start before them and stop after them.
# `start` makes Wine's folder if there is none yet and starts its server and the services that
# every Windows program needs, so that no test waits for them, and no test starts while the
# server is ending after the one before (which fails the start now and then). `stop` ends them;
# without it the server ends a minute after the last program.
# Needs WINE, WINESERVER and WINEPREFIX; Wine's own messages go to $WINEPREFIX.log, and to
# standard error when the start fails.
set -eu
log=$WINEPREFIX.log

# Ends the server of this folder, if one runs, and waits until it has ended.
end_server() {
  "$WINESERVER" -k 2> /dev/null || true  # fails when no server runs
  "$WINESERVER" -w
}

# What Wine said, for a start that failed.
show_log() {
  status=$?
  [ "$status" -eq 0 ] || { echo "the Wine session did not start; $log:" >&2; cat "$log" >&2; }
}

case $1 in
  start)
    trap show_log EXIT
    # A server left by a run that did not end (or started by hand) would keep this one from
    # starting: with persistence set only at the start, the tests would meet it ending.
    end_server > "$log" 2>&1
    # The server and the services outlive this script, so they must not hold CTest's pipes.
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p60 < /dev/null >> "$log" 2>&1
    # The first program of a session has Wine start the services (wineboot --init, which makes
    # the folder first if it is new). Asked for again with --init, wineboot would start a second
    # service manager beside the first; in a new folder the services that it starts then fail
    # one after the other, each after a wait, for nearly a minute, and a service asked for in
    # that time waits behind them. The console host asks for one through the desktop, which it
    # starts at the first key typed at a console and waits up to 10 s for: a test that types
    # would wait that long.
    "$WINE" wineboot < /dev/null >> "$log" 2>&1
    # A program that crashes ends at once with its exception, as on Windows, where the checker's
    # job and error mode keep the crash dialog away: Wine heeds neither and starts its debugger
    # (winedbg, seconds under load), unless no debugger is set.
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /t REG_SZ /d '' /f < /dev/null >> "$log" 2>&1
    ;;
  stop)
    end_server
    ;;
esac
