#!/usr/bin/env bash
# The real headless client's cost per frame, as the CPU difference between two runs from the
# same saved state: one that stops at once, one that plays more frames first.
#   bench/client_frames.sh BUILD_DIR SEED_DATA_DIR [--frames N] [--runs R] [--shots DIR]
# SEED_DATA_DIR is a data folder after a first start (tests/app/StartUp.txt, as the client
# smoke test leaves it in BUILD_DIR/client-smoke/data). Each run starts from a fresh copy.
#   reading: the story resumed from the lobby in auto mode, N frames (default 600);
#   idle:    the lobby with nothing moving, 10 x N frames.
# Prints the CPU seconds (user + system, all threads) of each run, the minimum over R runs
# (default 3) and the difference per extra frame; then a second start to the lobby with the
# phases the client logs (--log-timings).
set -euo pipefail

build=$1 seed=$2
shift 2
frames=600 runs=3 shots=""
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    *) echo "client_frames: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$build/nightmark" ] || { echo "client_frames: no $build/nightmark" >&2; exit 2; }
[ -d "$seed" ] || { echo "client_frames: no seed data folder $seed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
idle=$((frames * 10))

# script NAME EXTRA_FRAMES: the lobby (and for reading the story in auto mode), then EXTRA_FRAMES.
script() {
  local name=$1 extra=$2 f="$work/$1-$2.txt"
  {
    echo "until-top UILobby 15"
    echo "frames 30"
    if [ "$name" = reading ]; then
      echo "tap UILobby/Root/BtnPlay"
      echo "until-top UIScriptOption 10"
      echo "tap UIScriptOption/Root/BtnAuto"
      echo "frames 60"
    fi
    [ "$extra" -gt 0 ] && echo "frames $extra"
    [ -n "$shots" ] && echo "screenshot $name-$extra"
    echo "quit"
  } > "$f"
  echo "$f"
}

# cpu SCRIPT: CPU seconds of one client run from a fresh copy of the seed.
cpu() {
  rm -rf "$work/data" && cp -r "$seed" "$work/data"
  local out="$work/time"
  local args=(--headless --data-dir "$work/data" --content-root "$build/content" --input-script "$1")
  [ -n "$shots" ] && mkdir -p "$shots" && args+=(--screenshot-dir "$shots")
  ( TIMEFORMAT='%3U %3S'; time "$build/nightmark" "${args[@]}" >/dev/null 2>"$work/log" ) 2> "$out" ||
    { cat "$work/log" "$out" >&2; echo "client_frames: the client failed on $1" >&2; exit 1; }
  awk 'END { printf "%.3f", $1 + $2 }' "$out"
}

# best SCRIPT: the minimum of R runs.
best() {
  local min="" t
  for _ in $(seq "$runs"); do
    t=$(cpu "$1") || exit 1
    if [ -z "$min" ] || awk -v a="$t" -v b="$min" 'BEGIN { exit !(a < b) }'; then min=$t; fi
  done
  echo "$min"
}

for mode in reading idle; do
  n=$frames
  [ "$mode" = idle ] && n=$idle
  base=$(best "$(script "$mode" 0)") || exit 1
  more=$(best "$(script "$mode" "$n")") || exit 1
  awk -v m="$mode" -v n="$n" -v a="$base" -v b="$more" \
    'BEGIN { printf "%-8s base %.3f s  +%d frames %.3f s  per frame %.3f ms\n", m, a, n, b, (b - a) * 1000 / n }'
done

# Start-up: a second start up to the lobby. Headless frames do not wait for real time, so the
# logo clip's 2.6 s cost only its frames' work.
printf 'until-top UILobby 15\nquit\n' > "$work/start.txt"
best_wall="" best_cpu="" phases=()
# Builds from before the phase log have no --log-timings.
{ "$build/nightmark" --no-such-option 2>&1 || true; } | grep -q -- --log-timings && phases=(--log-timings)
for _ in $(seq "$runs"); do
  rm -rf "$work/data" && cp -r "$seed" "$work/data"
  start=$(date +%s.%N)
  ( TIMEFORMAT='%3U %3S'; time "$build/nightmark" --headless "${phases[@]}" --data-dir "$work/data" --content-root "$build/content" \
      --input-script "$work/start.txt" >/dev/null 2>"$work/log" ) 2> "$work/time" || { cat "$work/log" >&2; exit 1; }
  wall=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
  cpu=$(awk 'END { printf "%.3f", $1 + $2 }' "$work/time")
  if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
    best_cpu=$cpu best_wall=$wall
    grep '^timing:' "$work/log" > "$work/phases" || true
  fi
done
echo "start    second start to the lobby: cpu $best_cpu s, wall $best_wall s"
sed 's/^/         /' "$work/phases"
