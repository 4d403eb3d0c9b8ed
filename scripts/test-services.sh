#!/usr/bin/env bash
# Starts or stops the services the tests use (a local PostgreSQL cluster with role and database
# "nightmark"/"nightmark_test"). "url" prints the address the PostgreSQL suites read from
# NIGHTMARK_TEST_PG. "start" fails when the database cannot be reached afterwards.
set -uo pipefail
cmd="${1:-start}"
URL="postgresql://nightmark:nightmark@127.0.0.1:5432/nightmark_test"
case "$cmd" in
  url) echo "$URL"; exit 0 ;;
  stop) exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop|url" >&2; exit 2 ;;
esac
command -v pg_lsclusters >/dev/null 2>&1 || { echo "test-services: PostgreSQL is not installed" >&2; exit 1; }
cluster=$(pg_lsclusters -h 2>/dev/null | awk 'NR==1{print $1" "$2}')
[ -n "$cluster" ] || { echo "test-services: no PostgreSQL cluster" >&2; exit 1; }
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then su postgres -c "$1"; else sudo -n -u postgres sh -c "$1"; fi
}
if [ "$(id -u)" -eq 0 ]; then
  pg_ctlcluster $cluster start >/dev/null 2>&1 || true
else
  sudo -n pg_ctlcluster $cluster start >/dev/null 2>&1 || true
fi
for _ in $(seq 1 30); do
  as_postgres "psql -qtAc 'SELECT 1'" >/dev/null 2>&1 && break
  sleep 0.5
done
as_postgres "psql -qtAc \"SELECT 1 FROM pg_roles WHERE rolname='nightmark'\"" 2>/dev/null | grep -q 1 || \
  as_postgres "psql -qc \"CREATE ROLE nightmark LOGIN PASSWORD 'nightmark'\"" >/dev/null 2>&1
as_postgres "psql -qtAc \"SELECT 1 FROM pg_database WHERE datname='nightmark_test'\"" 2>/dev/null | grep -q 1 || \
  as_postgres "createdb -O nightmark nightmark_test" >/dev/null 2>&1
if ! PGCONNECT_TIMEOUT=5 psql "$URL" -qtAc 'SELECT 1' >/dev/null 2>&1; then
  echo "test-services: cannot reach $URL" >&2
  exit 1
fi
exit 0
