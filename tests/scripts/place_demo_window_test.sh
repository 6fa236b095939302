#!/usr/bin/env bash
# scripts/run.sh stores the demo's window place (mv_place_demo_window of
# scripts/lib.sh) only when the user has none: first 1280 x 800 pixels in
# twips, then whatever the user stored stays.
# Usage: place_demo_window_test.sh <source dir> <mvreg>
set -euo pipefail
source_dir=$1 mvreg=$2
MARVELT_HOME=$(mktemp -d)
export MARVELT_HOME
trap 'rm -rf "$MARVELT_HOME"' EXIT
cd "$source_dir"
source scripts/lib.sh
key='HKCU\Software\VB and VBA Program Settings\Tessavo 7400\Settings'
failed=0
expect() {  # <name> <value>
  local got
  got=$("$mvreg" get "$key" "$1" 2>/dev/null || echo "(none)")
  [ "$got" = "$2" ] || { echo "FAIL: $1 is '$got', expected '$2'" >&2; failed=1; }
}

mv_place_demo_window "$mvreg"
expect MainWindowState 0
expect MainLeft 500
expect MainTop 500
expect MainWidth 19200
expect MainHeight 12000

# The user's own place (the program stores all five when it closes).
"$mvreg" set "$key" MainWidth sz 7000
"$mvreg" set "$key" MainWindowState sz 2
mv_place_demo_window "$mvreg"
expect MainWidth 7000
expect MainWindowState 2
exit "$failed"
