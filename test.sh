#!/bin/bash
# Runs every test: sets up what is missing (packages, locale, build, Wine prefix), then the whole suite.
# Exits non-zero on any failure.
set -u
. "$(dirname "$0")/tools/env.sh"
kv_setup || { kv_log "set-up failed"; exit 1; }

trap 'kv_stop_all' EXIT
trap 'exit 130' INT TERM
kv_start_xvfb || exit 1
export LANG=zh_CN.UTF-8   # the program's users run it with the Chinese ANSI code page (936)
kv_start_wine_background

rc=0
ctest --test-dir "$KV_BUILD" --output-on-failure -j "${KV_JOBS:-2}" --timeout 180 || rc=1

# Checks that run natively on Linux (fuzzing of the XML engine), when present.
for check in "$KV_ROOT"/tools/native/*.sh; do
    [ -x "$check" ] || continue
    kv_log "running $(basename "$check")"
    "$check" || rc=1
done
[ $rc = 0 ] && kv_log "all tests passed" || kv_log "FAILED"
exit $rc
