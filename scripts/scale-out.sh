#!/usr/bin/env bash
# Scale-out measurement: 1, 2 and 4 nightmark-server processes on one PostgreSQL database,
# each pinned to two cores of its own, driven by bench/server_load pinned to other cores.
#   scripts/scale-out.sh [POSTGRESQL_URL]     (default: NIGHTMARK_TEST_PG, else the test cluster)
# Environment: SECONDS_EACH (5), CLIENTS (50), CLIENT_CPUS (8-13), COUNTS ("1 2 4"), DB_CONNECTIONS (16),
# PG_OPTIONS (more server settings for the servers' sessions, e.g. "-csynchronous_commit%3Doff"
# to see what the commit flush costs; never for a real deployment).
set -euo pipefail
cd "$(dirname "$0")/.."
PG=${1:-${NIGHTMARK_TEST_PG:-$(scripts/test-services.sh url)}}
SERVER=${SERVER:-build/nightmark-server}
LOAD=${LOAD:-build/bench/server_load}
SECONDS_EACH=${SECONDS_EACH:-5}
CLIENTS=${CLIENTS:-50}
CLIENT_CPUS=${CLIENT_CPUS:-8-13}
DB_CONNECTIONS=${DB_CONNECTIONS:-16}
COUNTS=${COUNTS:-"1 2 4"}
BASE_PORT=${BASE_PORT:-18400}

work=$(mktemp -d)
schema="nm_scale_$$"
psql -q "$PG" -c "CREATE SCHEMA $schema"
options="-csearch_path%3D$schema${PG_OPTIONS:+%20$PG_OPTIONS}"
case "$PG" in *\?*) url="$PG&options=$options" ;; *) url="$PG?options=$options" ;; esac
"$LOAD" --write-tables "$work/tables"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  psql -q "$PG" -c "DROP SCHEMA $schema CASCADE" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in $COUNTS; do
  pids=()
  ports=()
  for ((i = 0; i < n; i++)); do
    port=$((BASE_PORT + i))
    log="$work/server-$n-$i.log"
    # One after the other: the first start makes the schema and the shared signing secret.
    taskset -c "$((2 * i))-$((2 * i + 1))" "$SERVER" --listen "127.0.0.1:$port" --db "$url" --data-dir "$work/data" \
      --io-threads 2 --threads 64 --db-connections "$DB_CONNECTIONS" --economy-tables "$work/tables" >"$log" 2>&1 &
    pids+=($!)
    ports+=("$port")
    for _ in $(seq 100); do grep -q "^listening on" "$log" && break; sleep 0.1; done
    grep -q "^listening on" "$log" || { echo "server $i did not start:"; cat "$log"; exit 1; }
  done
  echo "== $n process(es), servers on cores 0-$((2 * n - 1)), clients on $CLIENT_CPUS"
  taskset -c "$CLIENT_CPUS" "$LOAD" --target "$(IFS=,; echo "${ports[*]}")" --name "${n}x" --pg "$url" --clients "$CLIENTS" \
    --seconds "$SECONDS_EACH"
  for p in "${pids[@]}"; do kill -TERM "$p"; done
  wait "${pids[@]}" 2>/dev/null || true
  pids=()
done
