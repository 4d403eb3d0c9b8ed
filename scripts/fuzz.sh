#!/usr/bin/env bash
# Builds and runs the libFuzzer targets (clang with its libFuzzer runtime needed).
#   scripts/fuzz.sh smoke [SECONDS]      each target for SECONDS (20), all at once; CI runs this
#   scripts/fuzz.sh run SECONDS [TARGET]  the long run: each (or one) target for SECONDS
# The build is in build-fuzz/; found inputs collect in build-fuzz/corpus/<target>/ and a
# crashing input is written to build-fuzz/findings/ (replay: build-fuzz/fuzz/<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-smoke}"
seconds="${2:-20}"
only="${3:-}"
build=build-fuzz
jobs="${NM_FUZZ_BUILD_JOBS:-3}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNM_FUZZ=ON >/dev/null
cmake --build "$build" --target nm_fuzz -j"$jobs"
rm -rf "$build/seeds"
python3 scripts/fuzz_seeds.py "$build/seeds"
mkdir -p "$build/findings"

case "$mode" in
  smoke) ;;
  run) [ -n "${2:-}" ] || { echo "usage: scripts/fuzz.sh run SECONDS [TARGET]" >&2; exit 2; } ;;
  *) echo "usage: scripts/fuzz.sh smoke [SECONDS] | run SECONDS [TARGET]" >&2; exit 2 ;;
esac

export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The device-file and story-table targets write a file per input: on tmpfs when there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR="${TMPDIR:-/dev/shm}"; fi

pids=()
names=()
for exe in "$build"/fuzz/fuzz_*; do
  name="$(basename "$exe")"
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  mkdir -p "$build/corpus/$name" "$build/seeds/$name"
  # -rss_limit_mb and -timeout turn a runaway allocation or a hang into a finding.
  "$exe" "$build/corpus/$name" "$build/seeds/$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" >"$build/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/${names[$i]}.log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: ${names[$i]}: ${runs:-?} runs, no finding"
  else
    echo "fuzz: ${names[$i]}: FINDING (see $build/${names[$i]}.log and $build/findings/)" >&2
    tail -n 40 "$build/${names[$i]}.log" >&2
    failed=1
  fi
done
exit $failed
