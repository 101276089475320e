#!/bin/bash
# Starts Kestrovane under Wine, as its users run it (Chinese ANSI code page, simulated hardware libraries beside it).
# With DISPLAY set it shows on that display; otherwise on a private Xvfb, saving a PNG of every top-level window.
set -u
. "$(dirname "$0")/tools/env.sh"
kv_setup || { kv_log "set-up failed"; exit 1; }

private=0
trap 'kv_stop_all' EXIT
trap 'exit 130' INT TERM
if [ -z "${DISPLAY:-}" ]; then
    kv_start_xvfb || exit 1
    private=1
fi
export LANG=zh_CN.UTF-8

shots="$KV_BUILD/screenshots"
if [ $private = 1 ]; then
    rm -rf "$shots"; mkdir -p "$shots"
    kv_log "no DISPLAY: running on private display $DISPLAY; screenshots go to $shots"
fi

cd "$KV_BUILD/bin" || exit 1
"$KV_WINE" Kestrovane.exe "$@" &
program=$!

# Saves each visible top-level window once it has been up for a moment (Wine paints after mapping).
declare -A seen
snap_windows() {
    local id name file
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        [ -n "${seen[$id]:-}" ] && continue
        name=$(xdotool getwindowname "$id" 2>/dev/null | tr -c 'A-Za-z0-9\n' '_' | head -c 40)
        [ -z "$name" ] && continue   # Wine's desktop and helper windows have no title
        seen[$id]=1
        file="$shots/$(date +%H%M%S)-${name:-window}-$id.png"
        sleep 0.3
        xwd -id "$id" -silent 2>/dev/null | convert xwd:- "$file" 2>/dev/null && kv_log "screenshot: $file"
    done
}

# The first process may relaunch itself elevated and end at once: wait until no Kestrovane process is left.
while kill -0 "$program" 2>/dev/null || pgrep -f 'Kestrovane\.exe' >/dev/null; do
    [ $private = 1 ] && snap_windows
    sleep 0.2
done
wait "$program" 2>/dev/null
kv_log "Kestrovane ended"
