#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite: the main program on a
# display; without one (or without the main program) a short demonstration of
# the data-sharing server with two clients, followed by the tip viewer when a
# display is there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages
mv_build build
if [ -x build/app/tessavo ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/tessavo "$@"
  fi
  echo "No display: the main program needs one. Showing the data-sharing server instead."
fi
bash scripts/demo.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/tip_viewer/hintdesk ]; then
  # The main program stores its tips file for the viewer before starting it.
  build/tools/mvreg set 'HKCU\Software\VB and VBA Program Settings\Tessavo 7400\Hintreels' \
    Filename sz "$PWD/resources/tips/Tips_ENU.txt"
  exec build/tip_viewer/hintdesk "Tessavo 7400"
fi
