#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one from its committed seeds
# for a bounded time, two at a time; any crash, leak, sanitizer report, failed check or input
# slower than 10 s fails the run. The crashing input is kept in build-fuzz/artifacts/TARGET/.
#   scripts/fuzz.sh [--seconds N] [TARGET...]   N seconds per target (default 20)
#   scripts/fuzz.sh --long N [TARGET...]        the same, named for a long run by hand
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds|--long) seconds="${2:?$1 takes a number of seconds}"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets <"$dir/fuzz_targets.txt"; fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# New inputs go to build-fuzz/corpus/TARGET; the committed seeds in fuzz/corpus/TARGET stay as made.
run_target() {
  local t=$1
  mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
  "$dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$t/" "$dir/corpus/$t" "fuzz/corpus/$t" >"$dir/$t.log" 2>&1
}

echo "== fuzzing ${#targets[@]} targets, $seconds s each =="
declare -A pids
jobs_max=$(nproc)
failed=()
finish() {  # waits for one target and reports it
  local t=$1
  if wait "${pids[$t]}"; then
    echo "fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$t.log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "fuzz $t: FAILED, see $dir/$t.log:"
    grep -E 'ERROR|SUMMARY|check failed|Test unit written' "$dir/$t.log" | head -20 || tail -20 "$dir/$t.log"
    failed+=("$t")
  fi
}
running=()
for t in "${targets[@]}"; do
  if [ ! -x "$dir/$t" ]; then echo "fuzz: no target $t" >&2; exit 2; fi
  run_target "$t" &
  pids[$t]=$!
  running+=("$t")
  if [ ${#running[@]} -ge "$jobs_max" ]; then
    finish "${running[0]}"
    running=("${running[@]:1}")
  fi
done
for t in "${running[@]}"; do finish "$t"; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
