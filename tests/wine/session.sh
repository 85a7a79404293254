#!/bin/sh
# The Wine session that the tests share, for CTest to start before them and stop after them.
# `start` makes Wine's folder if there is none yet and starts its server and the services that
# every Windows program needs, so that no test waits for them, and no test starts while the
# server is ending after the one before (which fails the start now and then). `stop` ends them;
# without it the server ends a minute after the last program.
# Needs WINE, WINESERVER and WINEPREFIX; Wine's own messages go to $WINEPREFIX.log.
set -eu
case $1 in
  start)
    # The server and the services outlive this script, so they must not hold CTest's pipes.
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p60 < /dev/null > "$WINEPREFIX.log" 2>&1
    "$WINE" wineboot --init < /dev/null >> "$WINEPREFIX.log" 2>&1
    # A program that crashes ends at once with its exception, as on Windows, where the checker's
    # job and error mode keep the crash dialog away: Wine heeds neither and starts its debugger
    # (winedbg, seconds under load), unless no debugger is set.
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /t REG_SZ /d '' /f < /dev/null >> "$WINEPREFIX.log" 2>&1
    ;;
  stop)
    "$WINESERVER" -k || true  # fails when the server has ended already
    ;;
esac
