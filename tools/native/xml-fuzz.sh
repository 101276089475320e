#!/bin/bash
# Builds the XML engine's libFuzzer target natively with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs it from the seed corpus in native/corpus/xml for a bounded time: about a minute with the build
# (KV_FUZZ_SECONDS sets the total). Exits non-zero on a crash, a leak or a broken invariant.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-native/fuzz"
total="${KV_FUZZ_SECONDS:-55}"
started=$(date +%s)

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root/native" -B "$build" -G Ninja -DKV_NATIVE_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
        >/dev/null || { echo "xml-fuzz: configure failed" >&2; exit 1; }
fi
cmake --build "$build" --target xml_fuzz -j "${KV_JOBS:-2}" >/dev/null || { echo "xml-fuzz: build failed" >&2; exit 1; }

# What the build left of the time budget, but at least 10 seconds of fuzzing.
seconds=$((total - ($(date +%s) - started)))
[ "$seconds" -lt 10 ] && seconds=10
work="$build/corpus"   # new inputs grow here; the repository's seeds stay as they are
mkdir -p "$work"
log="$build/fuzz.log"
if "$build/xml_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/" -print_final_stats=1 "$work" "$root/native/corpus/xml" >"$log" 2>&1; then
    echo "xml-fuzz: clean after ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)" >&2
    exit 0
fi
echo "xml-fuzz: FAILED; the end of $log:" >&2
tail -40 "$log" >&2
exit 1
