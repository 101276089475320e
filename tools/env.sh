# Shared set-up for run.sh and test.sh: packages, locale, build, Wine prefix, Xvfb and Wine's background processes.
# Sourced, not run. Every step is quick when its work is already done.

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_BUILD="${KV_BUILD_DIR:-$KV_ROOT/build}"
KV_WINE=/usr/lib/wine/wine64
KV_WINESERVER=/usr/lib/wine/wineserver
KV_PACKAGES="g++-mingw-w64-x86-64-posix cmake ninja-build googletest wine wine64 fonts-wine xvfb xdotool x11-apps
 imagemagick fonts-wqy-microhei locales python3 python3-pil libpugixml-dev clang libclang-rt-14-dev"

export WINEPREFIX="$KV_BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

kv_log() { echo "[kestrovane] $*" >&2; }

kv_ensure_packages() {
    local missing=""
    for p in $KV_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        kv_log "missing packages:$missing (run as root, or install them with apt-get)"; return 1
    fi
    kv_log "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# Chinese ANSI code page (936) under Wine needs a generated zh_CN.UTF-8 locale.
kv_ensure_locale() {
    locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' && return 0
    if [ "$(id -u)" != 0 ]; then kv_log "zh_CN.UTF-8 locale missing (needs root)"; return 1; fi
    kv_log "generating zh_CN.UTF-8 locale"
    sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
}

kv_build() {
    if [ ! -f "$KV_BUILD/build.ninja" ]; then
        cmake -S "$KV_ROOT" -B "$KV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_TOOLCHAIN_FILE="$KV_ROOT/cmake/toolchain-mingw64.cmake" >/dev/null || return 1
    fi
    cmake --build "$KV_BUILD" -j "${KV_JOBS:-2}"
}

kv_reg() { "$KV_WINE" reg add "$@" /f >/dev/null 2>&1; }

# A private prefix per build folder, made once: Wine's own fonts, CJK font links, no window manager stalls.
kv_ensure_prefix() {
    [ -f "$WINEPREFIX/.kv-ready" ] && return 0
    kv_log "creating Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    DISPLAY= "$KV_WINE" wineboot -i >/dev/null 2>&1
    "$KV_WINESERVER" -w
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
    kv_reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
    local link='wqy-microhei.ttc,WenQuanYi Micro Hei'
    kv_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma /t REG_MULTI_SZ /d "$link"
    kv_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Tahoma Bold' /t REG_MULTI_SZ /d "$link"
    for f in SimSun '宋体' 'Microsoft YaHei' '微软雅黑' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
        kv_reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$f" /t REG_SZ /d 'WenQuanYi Micro Hei'
    done
    "$KV_WINESERVER" -w
    touch "$WINEPREFIX/.kv-ready"
}

# Starts a private Xvfb on a free display; sets KV_XVFB_PID and DISPLAY.
kv_start_xvfb() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    KV_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
    kv_log "Xvfb did not start"; return 1
}

# wineserver plus a hidden-window program that keeps Wine's desktop up for the whole test run.
kv_start_wine_background() {
    "$KV_WINESERVER" -p
    "$KV_WINE" "$KV_BUILD/bin/kv_keepalive.exe" >/dev/null 2>&1 &
    KV_KEEPALIVE_PID=$!
    "$KV_WINE" cmd /c exit >/dev/null 2>&1
}

kv_stop_all() {
    [ -n "${KV_KEEPALIVE_PID:-}" ] && kill "$KV_KEEPALIVE_PID" 2>/dev/null
    "$KV_WINESERVER" -k 2>/dev/null
    timeout 15 "$KV_WINESERVER" -w 2>/dev/null
    [ -n "${KV_XVFB_PID:-}" ] && kill "$KV_XVFB_PID" 2>/dev/null && wait "$KV_XVFB_PID" 2>/dev/null
    KV_KEEPALIVE_PID= ; KV_XVFB_PID=
}

kv_setup() {
    kv_ensure_packages && kv_ensure_locale && kv_build && kv_ensure_prefix
}
