#!/usr/bin/env bash
# The desktop program on the demo: two quorvanta-node instances on 127.0.0.1
# (the local node and a "remote" one), the demo project opened in the window
# with the remote node chosen for the run. Closing the window stops the nodes.
set -euo pipefail
cd "$(dirname "$0")/.."

who=gui
. scripts/demo-nodes.sh

# The demo project, unless one is there already (then it opens as it was).
if [ ! -f "$demo/Demo.opj" ]; then
  init_demo_project >/dev/null
fi

# The window finds the local node through NETWORK.INI, the remote one on its
# command line.
printf 'TCP_PORT=%s\n' "$local_port" >"$demo/data/config/NETWORK.INI"
echo "Opening $demo/Demo.opj; press Start. Closing the window stops the nodes."
"$bin/paramora" "$demo/Demo.opj" --data-dir "$demo/data" --node "REMOTE=127.0.0.1:$remote_port"
