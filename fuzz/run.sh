#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given number of seconds, one after the
# other, starting from the seed corpus of real files in fuzz/corpus. The
# growing corpus is kept in build-fuzz/corpus; anything that crashes lands in
# build-fuzz/findings and ends the run with a failure.
#   bash fuzz/run.sh 300                   # every target, 5 minutes each
#   bash fuzz/run.sh 60 settings           # one target
# Needs: clang, libclang-rt-14-dev (or the version matching clang), cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:?usage: fuzz/run.sh <seconds per target> [target ...]}"
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings preferences occupancy-rows global-ghost-stamp)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMOR_FUZZ=ON \
    -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j2 --target $(printf 'fuzz-%s ' "${targets[@]}")

status=0
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$target"
    findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    log="build-fuzz/fuzz-$target.log"
    echo "== fuzz-$target for $seconds s (log: $log)"
    if ! "build-fuzz/fuzz/fuzz-$target" "$corpus" "fuzz/corpus/$target" \
            -dict=fuzz/json.dict -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
        echo "   FINDING: see $log and $findings"
        status=1
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed 's/^/   /' || true
    echo "   corpus: $(find "$corpus" -type f | wc -l) files"
done
exit $status
