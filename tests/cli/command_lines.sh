#!/bin/sh
# Every program's command line keeps one convention: --help and --version print to stdout and
# exit 0, a bad command line says why on stderr and exits 2, a failed job exits 1.
#   command_lines.sh VERSION SCRATCH NAME=PATH...
# A row is: the exit code, what stdout must hold ("-": anything), the program, its arguments.
set -u
version="$1" scratch="$2"
shift 2
for pair in "$@"; do eval "bin_$(echo "${pair%%=*}" | tr -c 'a-zA-Z0-9\n' _)=\"\${pair#*=}\""; done
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
failures=0
while read -r code want name args; do
  case "$code" in '' | '#'*) continue ;; esac
  var="bin_$(echo "$name" | tr -c 'a-zA-Z0-9\n' _)"
  eval "bin=\${$var:-}"
  [ -n "$bin" ] || continue  # a program this build does not make
  want=$(echo "$want" | sed "s/@VERSION@/$version/")
  # shellcheck disable=SC2086
  "$bin" $args >out 2>err </dev/null
  rc=$?
  problem=""
  [ "$rc" -eq "$code" ] || problem="exit $rc, not $code"
  [ "$want" = "-" ] || grep -q -- "$want" out || problem="$problem; stdout lacks '$want'"
  [ "$code" -ne 2 ] || [ -s err ] || problem="$problem; nothing said on stderr"
  if [ -n "$problem" ]; then
    echo "FAIL: $name $args: $problem"
    sed 's/^/  stdout: /' out | head -5
    sed 's/^/  stderr: /' err | head -5
    failures=$((failures + 1))
  fi
done <<'TABLE'
# The convention, for every program.
0 Usage: nightmark --help
0 @VERSION@ nightmark --version
2 - nightmark --no-such-option
2 - nightmark --frames many
2 - nightmark --dt 0
0 Usage: nightmark-server --help
0 @VERSION@ nightmark-server --version
2 - nightmark-server --no-such-option
2 - nightmark-server --listen 8080
2 - nightmark-server --store-key-file no-such-key-file
0 show-server nightmark-server admin help
2 - nightmark-server admin
2 - nightmark-server admin --no-such-option 1 show-server
0 Usage: nightmark-pack --help
0 @VERSION@ nightmark-pack --version
2 - nightmark-pack --no-such-option
2 - nightmark-pack
2 - nightmark-pack no-such-command
0 Usage: nightmark-pack check --help
2 - nightmark-pack check
2 - nightmark-pack build only-one-tree --version 1
2 - nightmark-pack build src out --version zero
2 - nightmark-pack graph src -o
1 - nightmark-pack check no-such-tree
1 - nightmark-pack compile no-such-tree out
0 Usage: artgen --help
0 @VERSION@ artgen --version
2 - artgen --no-such-option
2 - artgen
2 - artgen content only-a-list
1 - artgen content no-such-list out
0 Usage: server_load --help
0 @VERSION@ server_load --version
2 - server_load --no-such-option
0 Usage: content_download --help
0 @VERSION@ content_download --version
2 - content_download --no-such-option
0 Usage: frame_compare --help
0 @VERSION@ frame_compare --version
2 - frame_compare --no-such-option
2 - frame_compare only-before
0 benchmark_filter story_bench --help
0 @VERSION@ story_bench --version
2 - story_bench --no-such-option
0 benchmark_filter nightmark_frame_bench --help
0 @VERSION@ nightmark_frame_bench --version
2 - nightmark_frame_bench --no-such-option
TABLE
# --help is no folder to write into.
[ ! -e ./--help ] || { echo "FAIL: artgen --help wrote a folder"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "every command line follows the convention"
exit "$failures"
