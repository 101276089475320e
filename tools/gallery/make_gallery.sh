#!/bin/bash
# Builds the control gallery and runs it under Wine on a private display; the PNG sheets land in build/bin/gallery.
set -u
. "$(dirname "$0")/../env.sh"
kv_setup || { kv_log "set-up failed"; exit 1; }
cmake --build "$KV_BUILD" --target kv_gallery -j "${KV_JOBS:-2}" || exit 1
trap 'kv_stop_all' EXIT
kv_start_xvfb || exit 1
kv_start_wine_background
cd "$KV_BUILD/bin" && timeout 120 "$KV_WINE" kv_gallery.exe
