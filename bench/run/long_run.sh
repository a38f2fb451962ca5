#!/usr/bin/env bash
# A long run: does the optimizer's cost per case stay flat as the results
# table grows? NODES quorvanta-node instances on 127.0.0.1 without delay
# compute FAST x SLOW cases of the moving-average cross system on the
# synthetic series SYN1 (every case has statistics of its own), CPU level 20.
# While paramora-cli runs, each of its progress lines (one a second) is
# paired with its CPU time (/proc/PID/stat) and the bytes it has written to
# the disk (write_bytes of /proc/PID/io); reported:
#   first 1000 / last 1000   the optimizer's CPU per case over the first and
#                            the last 1,000 cases (interpolated between
#                            progress lines), and their ratio
#   whole run                CPU per case and cases per second over the run
#   written                  bytes written per case over the run (rusage
#                            block output of the whole process, which counts
#                            as write_bytes does, closing included), and the
#                            size of the results file
#
# usage: [NODES=4] [FAST=100] [SLOW=210] [RUNS=1] bench/run/long_run.sh [BIN_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/bin}
nodes=${NODES:-4}
fast=${FAST:-100}
slow=${SLOW:-210}
runs=${RUNS:-1}
tick=$(getconf CLK_TCK)
work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/paramora-long-run.XXXXXX")
. bench/run/nodes.sh

cases=$((fast * slow))
printf '%-4s %7s %14s %14s %7s %12s %9s %14s %10s\n' "run" "cases" "first 1000 ms" "last 1000 ms" "ratio" \
  "whole ms" "cases/s" "written/case" "file MB"
for r in $(seq 1 "$runs"); do
  dir="$work/run-$r"
  mkdir -p "$dir" "$work/empty"
  logs=() ports=()
  for i in $(seq 1 "$nodes"); do
    "$bin/quorvanta-node" --port 0 --data "$work/empty" --case-delay-ms 0 >/dev/null 2>"$dir/node$i.log" &
    pids+=($!)
    logs+=("$dir/node$i.log")
  done
  for log in "${logs[@]}"; do ports+=("$(port_of "$log")"); done
  "$bin/paramora-cli" init "$dir/P.opj" --data-dir "$dir/data" --chart "SYN1 MA Cross" --system "[1] MA Cross" \
    --rule "param:1:0=1..$fast" --rule "param:1:1=101..$((100 + slow))" >/dev/null
  extra=()
  for i in $(seq 2 "$nodes"); do extra+=(--node "N$i=127.0.0.1:${ports[$((i - 1))]}"); done
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S %O' -o "$dir/time" "$bin/paramora-cli" run "$dir/P.opj" --data-dir "$dir/data" \
    --tcp-port "${ports[0]}" --cpu-level 20 --progress-every 1 --yes "${extra[@]}" >"$dir/out" 2>&1 &
  timepid=$!
  # The optimizer itself is the child of time.
  cli=""
  for _ in $(seq 1 100); do
    cli=$(pgrep -P "$timepid" -x paramora-cli || true)
    [ -n "$cli" ] && break
    sleep 0.02
  done
  seen=0
  : >"$dir/samples"
  while kill -0 "$timepid" 2>/dev/null; do
    lines=$(grep -c '^Progress  ' "$dir/out" || true)
    if [ "$lines" -gt "$seen" ] && [ -n "$cli" ]; then
      seen=$lines
      done_cases=$(grep '^Progress  ' "$dir/out" | tail -n 1 | awk '{ print $2 }')
      stat=$(sed 's/^.*) //' "/proc/$cli/stat" 2>/dev/null | awk '{ print $12 + $13 }') || stat=""
      written=$(awk '/^write_bytes:/ { print $2 }' "/proc/$cli/io" 2>/dev/null) || written=""
      [ -n "$stat" ] && [ -n "$written" ] && echo "$done_cases $stat $written" >>"$dir/samples"
    fi
    sleep 0.05
  done
  wait "$timepid" || true
  end=$(date +%s.%N)
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  if ! grep -q 'Optimization completed.' "$dir/out" || ! grep -q '^Lost cases: 0$' "$dir/out"; then
    echo "the long run did not complete, or lost cases:" >&2
    tail -n 20 "$dir/out" >&2
    exit 1
  fi
  file_mb=$(du -k "$dir/P.adb" | awk '{ printf "%.1f", $1 / 1024 }')
  # CPU (clock ticks) at a case count, interpolated between samples.
  awk -v total="$cases" -v hz="$tick" -v wall="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
    -v times="$(cat "$dir/time")" -v run="$r" -v mb="$file_mb" '
    { n[NR] = $1; c[NR] = $2; count = NR }
    function cpu_at(x,   i) {
      for (i = 2; i <= count; i++)
        if (n[i] >= x) {
          if (n[i] == n[i - 1]) return c[i];
          return c[i - 1] + (c[i] - c[i - 1]) * (x - n[i - 1]) / (n[i] - n[i - 1]);
        }
      return c[count];
    }
    END {
      split(times, t, " ");
      first0 = n[1]; last = n[count];
      a = (cpu_at(first0 + 1000) - cpu_at(first0)) / hz / 1000 * 1000;
      b = (cpu_at(last) - cpu_at(last - 1000)) / hz / 1000 * 1000;
      whole = (t[1] + t[2]) / total * 1000;
      printf "%-4d %7d %14.3f %14.3f %6.2fx %12.3f %9.1f %11.1f KB %10s\n", run, total, a, b, b / a, whole,
        total / wall, t[3] * 512 / total / 1024, mb
    }' "$dir/samples"
done
