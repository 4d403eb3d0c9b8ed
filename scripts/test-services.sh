#!/usr/bin/env bash
# Starts or stops the services the tests use (a local PostgreSQL cluster). Tests that need one
# read NIGHTMARK_TEST_PG; without it they are skipped with a message.
set -uo pipefail
cmd="${1:-start}"
command -v pg_lsclusters >/dev/null 2>&1 || exit 0
cluster=$(pg_lsclusters -h 2>/dev/null | awk 'NR==1{print $1" "$2}')
[ -n "$cluster" ] || exit 0
case "$cmd" in
  start)
    pg_ctlcluster $cluster start >/dev/null 2>&1 || true
    su postgres -c "psql -qtAc \"SELECT 1 FROM pg_roles WHERE rolname='nightmark'\"" 2>/dev/null | grep -q 1 || \
      su postgres -c "psql -qc \"CREATE ROLE nightmark LOGIN PASSWORD 'nightmark'\"" >/dev/null 2>&1
    su postgres -c "psql -qtAc \"SELECT 1 FROM pg_database WHERE datname='nightmark_test'\"" 2>/dev/null | grep -q 1 || \
      su postgres -c "createdb -O nightmark nightmark_test" >/dev/null 2>&1
    ;;
  stop) ;;
esac
exit 0
