#!/usr/bin/env bash
# Installs the daily S&P 500 prices (2000-01-03 to 2020-04-17) that
# quorvanta-node trades: usage: scripts/fetch-data.sh DIR
# The file comes from the npm package vega-datasets, pinned at 2.11.0, which
# npm installs into DIR/.vega-datasets; data/sp500-2000.csv is copied to
# DIR/sp500-2000.csv. Quiet and quick when the file is already there.
set -euo pipefail

readonly PACKAGE="vega-datasets@2.11.0"
readonly FILE="sp500-2000.csv"

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir=$1

if [ -s "$dir/$FILE" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "fetch-data: npm not found; install it (Debian: apt-get install npm) to fetch $PACKAGE" >&2
  exit 1
fi

mkdir -p "$dir"
pkgdir="$dir/.vega-datasets"
mkdir -p "$pkgdir"
log="$pkgdir/npm-install.log"
if ! npm install --prefix "$pkgdir" --no-save --no-audit --no-fund --ignore-scripts --no-package-lock \
     --loglevel=error --fetch-retries=1 --fetch-timeout=60000 "$PACKAGE" >"$log" 2>&1; then
  reason=$(grep -m1 -E 'npm (error|ERR!) (code|[A-Za-z]*Error)' "$log" || true)
  echo "fetch-data: npm could not install $PACKAGE (is the npm registry reachable?) ${reason:+[$reason] }see $log" >&2
  exit 1
fi

source="$pkgdir/node_modules/vega-datasets/data/$FILE"
if [ ! -s "$source" ] || ! head -n 1 "$source" | grep -q '^date,open,high,low,close'; then
  echo "fetch-data: $PACKAGE did not bring data/$FILE as expected" >&2
  exit 1
fi
cp "$source" "$dir/$FILE.tmp"
mv "$dir/$FILE.tmp" "$dir/$FILE"
echo "fetch-data: $dir/$FILE ($(wc -l < "$dir/$FILE") lines)"
