#!/usr/bin/env bash
# Speed of a distributed run over 1, 4, 16 and 64 nodes on 127.0.0.1, each
# node standing in for a heavy chart with --case-delay-ms 200, then over 1, 4
# and 16 nodes without delay; CPU level 20, every node given PER_NODE cases.
# Figures cover the whole run, the preparation of the nodes included:
#   speed-up   cases per second over that of one node with the same delay
#   opt ms     the optimizer's own CPU (user + sys of paramora-cli) per case
#   nodes CPU  the node processes' CPU during the run, as a share of all the
#              machine's cores over the run's wall time (near 100%: the nodes,
#              not the optimizer, set the pace)
# Then what one read-back of a case's values costs (bench_readback, beside
# BIN_DIR): the wait it adds and the optimizer's CPU. A case reads its values
# back twice, right before and right after its statistics.
# Last, unless LONG=0, a long run of 21,000 cases over LONG_NODES nodes
# without delay (bench/run/long_run.sh): the optimizer's CPU per case over
# the first and the last 1,000 cases, and the bytes it writes per case.
#
# usage: [PER_NODE=50] [SIZES_200="1 4 16 64"] [SIZES_0="1 4 16"] [LONG=1] [LONG_NODES=16]
#        bench/run/run_speed.sh [BIN_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
per_node=${PER_NODE:-50}
sizes_200=${SIZES_200:-1 4 16 64}
sizes_0=${SIZES_0:-1 4 16}
cores=$(nproc)
tick=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/paramora-run-speed.XXXXXX)
. bench/run/nodes.sh

# CPU seconds (user + sys) the given processes have used so far.
cpu_of() {
  local total=0 pid fields
  for pid in "$@"; do
    # Fields after the command name, which may hold blanks: utime and stime
    # are the 12th and 13th of them.
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + $(awk '{ print $12 + $13 }' <<<"$fields")))
  done
  awk -v t="$total" -v hz="$tick" 'BEGIN { printf "%.3f", t / hz }'
}

# run NODES DELAY: sets cases, wall (s), opt and nodecpu (CPU s of the
# optimizer and of all nodes during the run).
run() {
  local nodes=$1 delay=$2 dir="$work/run-$1-$2"
  mkdir -p "$dir" "$work/empty"
  local logs=() ports=()
  for i in $(seq 1 "$nodes"); do
    "$bin/quorvanta-node" --port 0 --data "$work/empty" --case-delay-ms "$delay" >/dev/null 2>"$dir/node$i.log" &
    pids+=($!)
    logs+=("$dir/node$i.log")
  done
  for log in "${logs[@]}"; do ports+=("$(port_of "$log")"); done
  # Every value within what the chart's system takes (a refused value would
  # lose its case): fast lengths 1..PER_NODE, one slow length per node.
  cases=$((nodes * per_node))
  "$bin/paramora-cli" init "$dir/P.opj" --data-dir "$dir/data" --chart "SYN1 MA Cross" --system "[1] MA Cross" \
    --rule "param:1:0=1..$per_node" --rule "param:1:1=101..$((100 + nodes))" >/dev/null
  local extra=()
  for i in $(seq 2 "$nodes"); do extra+=(--node "N$i=127.0.0.1:${ports[$((i - 1))]}"); done
  local nodes_before start end nodes_after
  nodes_before=$(cpu_of "${pids[@]}")
  start=$(date +%s.%N)
  if ! /usr/bin/time -f '%U %S' -o "$dir/cpu" "$bin/paramora-cli" run "$dir/P.opj" --data-dir "$dir/data" \
    --tcp-port "${ports[0]}" --cpu-level 20 --yes "${extra[@]}" >"$dir/out" 2>&1 ||
    ! grep -q 'Optimization completed.' "$dir/out" || ! grep -q '^Lost cases: 0$' "$dir/out"; then
    echo "the run over $nodes nodes did not complete, or lost cases:" >&2
    tail -n 20 "$dir/out" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  nodes_after=$(cpu_of "${pids[@]}")
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  opt=$(awk '{ printf "%.3f", $1 + $2 }' "$dir/cpu")
  nodecpu=$(awk -v b="$nodes_before" -v a="$nodes_after" 'BEGIN { printf "%.3f", a - b }')
}

printf '%-7s %6s %6s %8s %8s %9s %8s %10s\n' "nodes" "delay" "cases" "wall s" "cases/s" "speed-up" "opt ms" "nodes CPU"
for delay in 200 0; do
  sizes=$sizes_200
  [ "$delay" = 0 ] && sizes=$sizes_0
  one=""
  for n in $sizes; do
    run "$n" "$delay"
    rate=$(awk -v c="$cases" -v w="$wall" 'BEGIN { printf "%.2f", c / w }')
    [ -z "$one" ] && [ "$n" = 1 ] && one=$rate
    awk -v n="$n" -v d="$delay" -v c="$cases" -v w="$wall" -v r="$rate" -v one="$one" -v o="$opt" \
      -v nc="$nodecpu" -v cores="$cores" 'BEGIN {
        printf "%-7d %4d ms %6d %8.2f %8.2f %8s %8.3f %9.0f%%\n", n, d, c, w, r,
          (one > 0 ? sprintf("%.2fx", r / one) : "-"), o / c * 1000, nc / (w * cores) * 100 }'
  done
done

if [ -x "$bin/bench_readback" ]; then
  echo
  echo "one read-back of a case's values, two per case (Time: wait added; CPU: the optimizer's own):"
  "$bin/bench_readback" 2>/dev/null | grep -E '^(Benchmark|BM_)'
fi

if [ "${LONG:-1}" != 0 ]; then
  echo
  echo "long run, ${LONG_NODES:-16} nodes without delay:"
  NODES=${LONG_NODES:-16} bench/run/long_run.sh "$bin"
fi
