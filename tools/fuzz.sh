#!/usr/bin/env bash
# Builds the libFuzzer targets (ASan + UBSan, clang) in build-fuzz/ and runs
# one target or all of them, one at a time, each for SECONDS.
#   tools/fuzz.sh [all|TARGET] [SECONDS]     (default: all 60)
# Targets: track, obj_parse, obj_upload, jpeg_decode, jpeg_texture, ext,
# editor. The readers of OBJ and JPEG files are fuzzed twice: alone, without
# GL (obj_parse, jpeg_decode: thousands of inputs a second), and with the
# GL upload after them (obj_upload, jpeg_texture: slower).
# Seeds are made fresh into build-fuzz/seeds/; what a run learns stays in
# build-fuzz/corpus/, crashing inputs in build-fuzz/artifacts/, logs in
# build-fuzz/logs/. Exit status 1 when a target found something.
# FUZZ_SEED fixes libFuzzer's random seed (./test.sh uses 1); default: random.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
seconds="${2:-60}"
# The targets in the order they run, each with its largest input (-max_len).
all_targets=()
declare -A maxlen=()
for t in track=4096 obj_parse=8192 obj_upload=8192 jpeg_decode=65536 jpeg_texture=65536 ext=4096 editor=4096; do
  all_targets+=("${t%=*}")
  maxlen[${t%=*}]=${t#*=}
done
usage="usage: tools/fuzz.sh [all|$(IFS='|'; echo "${all_targets[*]}")] [SECONDS]"
targets=()
for t in "${all_targets[@]}"; do
  if [ "$which" = all ] || [ "$which" = "$t" ]; then
    targets+=("$t")
  fi
done
[ ${#targets[@]} -gt 0 ] || { echo "$usage" >&2; exit 2; }

# clang and its libFuzzer runtime, only for fuzzing (not needed by ./test.sh).
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing clang and libclang-rt-14-dev"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
# The fuzz build configures the same tree as the demo's, with its libraries.
tools/install-deps.sh run

B=build-fuzz
if [ ! -f $B/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B $B -DCMAKE_BUILD_TYPE=Release -DQUENZAL_FUZZ=ON >/dev/null
else
  cmake $B >/dev/null   # a target added since the last run
fi
cmake --build $B -j2 --target fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}") >$B/build.log 2>&1 || {
  tail -n 40 $B/build.log; exit 1; }
rm -rf $B/seeds
$B/tests/fuzz/fuzz_seeds . $B/seeds

unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${targets[@]}"; do
  mkdir -p $B/corpus/$t $B/artifacts/$t $B/logs
  echo "== fuzz_$t for ${seconds}s"
  # The hard limit covers start-up and the final merge of a long run.
  if ! timeout --kill-after=10 $((seconds + 120)) $B/tests/fuzz/fuzz_$t \
      -max_total_time="$seconds" -max_len="${maxlen[$t]}" -timeout=10 -rss_limit_mb=2048 \
      -seed="${FUZZ_SEED:-0}" -print_final_stats=1 -close_fd_mask=2 -artifact_prefix=$B/artifacts/$t/ \
      $B/corpus/$t $B/seeds/$t >$B/logs/$t.log 2>&1; then
    status=1
    echo "fuzz_$t FOUND SOMETHING (log: $B/logs/$t.log, inputs: $B/artifacts/$t/)"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' $B/logs/$t.log || true
  grep -E 'ERROR|INVARIANT|SUMMARY' $B/logs/$t.log | head -n 5 || true
done
exit $status
