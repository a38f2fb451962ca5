#!/usr/bin/env bash
# Cases per minute of a distributed run with 1, 2 and 4 nodes on 127.0.0.1,
# each node standing in for a heavy chart with --case-delay-ms 200, at CPU
# level 20; then one node without delay. Prints the speed-up over one node
# (over the whole run and in the steady state after every node has started)
# and the optimizer's own CPU time per case.
#
# usage: [PER_NODE=150] bench/run/run_speed.sh [BIN_DIR]   (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
work=$(mktemp -d /tmp/paramora-run-speed.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_node() {
  local log=$1
  shift
  "$bin/quorvanta-node" --port 0 --data "$work/empty" "$@" >/dev/null 2>"$log" &
  pids+=($!)
}

port_of() {
  local port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" | head -n 1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  echo "node did not start" >&2
  return 1
}

# run NODES DELAY CASES_PER_NODE -> prints "cases wall_s steady_cpm cpu_s"
run() {
  local nodes=$1 delay=$2 per=$3 dir="$work/run-$1-$2"
  mkdir -p "$dir" "$work/empty"
  local first=() ports=()
  for i in $(seq 1 "$nodes"); do
    start_node "$dir/node$i.log" --case-delay-ms "$delay"
    first+=("$dir/node$i.log")
  done
  for log in "${first[@]}"; do ports+=("$(port_of "$log")"); done
  local cases=$((nodes * per))
  "$bin/paramora-cli" init "$dir/P.opj" --data-dir "$dir/data" --chart "SYN1 MA Cross" --system "[1] MA Cross" \
    --rule "param:1:0=1..$cases" --rule 'param:1:1=50' >/dev/null
  local extra=()
  for i in $(seq 2 "$nodes"); do extra+=(--node "N$i=127.0.0.1:${ports[$((i - 1))]}"); done
  local start end
  start=$(date +%s.%N)
  TIMEFORMAT='%U %S'
  { time "$bin/paramora-cli" run "$dir/P.opj" --data-dir "$dir/data" --tcp-port "${ports[0]}" --cpu-level 20 --yes \
      --progress-every 1 "${extra[@]}" | while IFS= read -r line; do
        case $line in
          Progress*) printf '%s %s\n' "$(date +%s.%N)" "$(sed -n 's/^Progress  \([0-9]*\) .*/\1/p' <<<"$line")" ;;
        esac
      done >"$dir/progress"; } 2>"$dir/cpu"
  end=$(date +%s.%N)
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  # Steady state: from the first progress line with every node past its
  # preparation (3 cases each) to the last one.
  awk -v n="$nodes" -v cases="$cases" -v start="$start" -v end="$end" -v cpufile="$dir/cpu" '
    { t[NR] = $1; c[NR] = $2 }
    END {
      s = 0
      for (i = 1; i <= NR; i++) if (c[i] >= 3 * n) { s = i; break }
      steady = (s > 0 && NR > s && t[NR] > t[s]) ? (c[NR] - c[s]) / (t[NR] - t[s]) * 60 : 0
      getline cpu < cpufile; split(cpu, u, " ")
      printf "%d %.2f %.1f %.3f\n", cases, end - start, steady, u[1] + u[2]
    }' "$dir/progress"
}

printf '%-28s %7s %8s %9s %12s %16s\n' "run" "cases" "wall s" "cpm" "steady cpm" "optimizer ms/case"
declare -A cpm steady
for n in 1 2 4; do
  read -r cases wall st cpu < <(run "$n" 200 "${PER_NODE:-150}")
  cpm[$n]=$(awk -v c="$cases" -v w="$wall" 'BEGIN { printf "%.1f", c / w * 60 }')
  steady[$n]=$st
  printf '%-28s %7d %8.2f %9.1f %12.1f %16.3f\n' "$n node(s), 200 ms per case" "$cases" "$wall" "${cpm[$n]}" "$st" \
    "$(awk -v c="$cpu" -v n="$cases" 'BEGIN { print c / n * 1000 }')"
done
read -r cases wall st cpu < <(run 1 0 300)
printf '%-28s %7d %8.2f %9.1f %12.1f %16.3f\n' "1 node, no delay" "$cases" "$wall" \
  "$(awk -v c="$cases" -v w="$wall" 'BEGIN { printf "%.1f", c / w * 60 }')" "$st" \
  "$(awk -v c="$cpu" -v n="$cases" 'BEGIN { print c / n * 1000 }')"
echo
for n in 2 4; do
  awk -v n="$n" -v a="${cpm[$n]}" -v b="${cpm[1]}" -v sa="${steady[$n]}" -v sb="${steady[1]}" \
    'BEGIN { printf "speed-up with %d nodes: %.2fx over the whole run, %.2fx in the steady state\n", n, a / b, (sb > 0 ? sa / sb : 0) }'
done
