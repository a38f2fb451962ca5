#!/usr/bin/env bash
# The demo: two quorvanta-node instances on 127.0.0.1 (the local node and a
# "remote" one), a project that optimizes the moving-average cross system,
# a distributed run, the ten best cases and each node's share.
set -euo pipefail
cd "$(dirname "$0")/.."

who=demo
. scripts/demo-nodes.sh

init_demo_project
cli analyze "$demo/Demo.opj"
echo
cli run "$demo/Demo.opj" --tcp-port "$local_port" --node "REMOTE=127.0.0.1:$remote_port" --cpu-level 20 --yes

echo
echo "The ten best cases by ClosedNetProfit:"
cli query "$demo/Demo.opj" "Select Top 10 Op_1 As FastLength, Op_2 As SlowLength, ClosedNetProfit, NetProfit, \
TotalTrades, PercentProfitable, ProfitFactor, MaxDrawdown, ID From OpResult Order By ClosedNetProfit DESC"

echo
echo "Cases per node:"
cli show "$demo/Demo.opj" | sed -n 's/^  node /  /p'

echo
echo "The project is $demo/Demo.opj (results in $demo/Demo.adb, data directory $demo/data)."
echo "Explore it with: $bin/paramora-cli query $demo/Demo.opj --data-dir $demo/data \"Select ...\""
