# Sourced by demo.sh and gui.sh: the demo's chart and its two quorvanta-node
# instances on 127.0.0.1 (the local node and a "remote" one), stopped when the
# sourcing script exits. Sets bin, demo, data, chart, local_port, remote_port
# and the cli function. The caller sets `who` (the name its messages carry).

bin=${PARAMORA_BIN:-build/bin}
demo=demo
data=data
mkdir -p "$demo/data/config"

if [ -s "$data/sp500-2000.csv" ]; then
  chart="SPX MA Cross"
else
  echo "$who: the S&P 500 prices are missing; the nodes trade a synthetic symbol instead."
  chart="SYN1 MA Cross"
fi

pids=()
stop_nodes() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_nodes EXIT

# Starts a node on a free port in the background; its log names the port.
start_node() {
  local log=$1
  : >"$log"
  "$bin/quorvanta-node" --port 0 --data "$data" "${@:2}" >/dev/null 2>"$log" &
  pids+=($!)
}

# Prints the port a node's log names, waiting up to 10 s.
port_of() {
  local log=$1 port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "$who: quorvanta-node did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  echo "$port"
}

start_node "$demo/local-node.log"
start_node "$demo/remote-node.log"
local_port=$(port_of "$demo/local-node.log")
remote_port=$(port_of "$demo/remote-node.log")
echo "Nodes: local on 127.0.0.1:$local_port, remote on 127.0.0.1:$remote_port"

cli() { "$bin/paramora-cli" "$@" --data-dir "$demo/data"; }

# The demo project's rules, shared by the demo and the window.
init_demo_project() {
  cli init "$demo/Demo.opj" --force --chart "$chart" --system "[1] MA Cross" \
    --rule 'param:1:0=5..60/5;alias=FastLength' --rule 'param:1:1=50..200/15;alias=SlowLength' "$@"
}
