#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang-16, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (in build-fuzz/, apart from the ordinary
# build), then runs each target for SECONDS seconds on its seeds.
#
#   bash scripts/fuzz.sh [TARGET[,TARGET...]|all] [SECONDS]
#
# Environment: FUZZ_JOBS targets run side by side (default 1), FUZZ_DIR the
# build folder (default build-fuzz). Each run keeps its corpus in
# FUZZ_DIR/corpus/TARGET; a failing input goes to FUZZ_DIR/artifacts/TARGET/:
# once mended, keep it under fuzz/regressions/TARGET/ so the ordinary tests
# replay it. The inputs run per target are written to FUZZ_DIR/figures.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGET=${1:-all}
SECONDS_EACH=${2:-60}
JOBS=${FUZZ_JOBS:-1}
BUILD=${FUZZ_DIR:-build-fuzz}

# clang-16 compiles the code base (clang-14 does not), llvm-16 names the
# lines of a report; only this script needs them, so the ordinary set-up
# does not install them.
bash scripts/setup.sh clang-16 libfuzzer-16-dev libclang-rt-16-dev llvm-16

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang-16 CXX=clang++-16 cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZD_FUZZ=ON -DZD_BUILD_TESTS=OFF -DZD_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi

all=()
for f in fuzz/targets/*.cpp; do all+=("$(basename "$f" .cpp)"); done
if [ "$TARGET" = all ]; then
  chosen=("${all[@]}")
else
  IFS=, read -r -a chosen <<<"$TARGET"
  for t in "${chosen[@]}"; do
    [ -f "fuzz/targets/$t.cpp" ] || { echo "cible inconnue : $t (${all[*]})" >&2; exit 2; }
  done
fi

programs=(zd_fuzz_seeds)
for t in "${chosen[@]}"; do programs+=("fuzz_$t"); done
cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-6}" --target "${programs[@]}"

seeds="$BUILD/seeds"
rm -rf "$seeds"
"$BUILD/fuzz/zd_fuzz_seeds" "$seeds"

export QT_QPA_PLATFORM=offscreen
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local corpus="$BUILD/corpus/$t" artifacts="$BUILD/artifacts/$t" log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  local inputs=("$corpus")
  [ -d "$seeds/$t" ] && inputs+=("$seeds/$t")
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  local status=0
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${inputs[@]}" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "$t ${runs:-?} ok"
  else
    echo "$t ${runs:-?} ECHEC (voir $log, $artifacts)"
  fi
  return "$status"
}
export -f run_one
export BUILD SECONDS_EACH seeds

: >"$BUILD/figures.txt"
failed=0
printf '%s\n' "${chosen[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}' \
  | tee -a "$BUILD/figures.txt" || failed=1
sort -o "$BUILD/figures.txt" "$BUILD/figures.txt"
exit "$failed"
