#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite: the main program on a
# display; without one (or without the main program) a short demonstration of
# the data-sharing server with two clients, followed by the tip viewer when a
# display is there. The programs stay in build/ for use by hand (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages
mv_build build
# Clients start the server through its registration; register this build's
# server (again, after a move or a rebuild elsewhere) before anything uses it.
build/server/valdock -RegServer
if [ -x build/app/tessavo ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/tessavo "$@"
  fi
  echo "No display: the main program needs one. Showing the data-sharing server instead."
fi
bash scripts/demo.sh
echo
echo "The programs are in build/ (each answers --help):"
echo "  build/server/valdock                         the data-sharing server"
echo "  build/tools/valdock_client/valdock-client    a JSON client of the server"
echo "  build/tools/mvreg                            the registry editor"
if [ -x build/app/tessavo ]; then
  echo "  build/app/tessavo                            the main program (needs a display)"
fi
if [ ! -x build/tip_viewer/hintdesk ]; then
  echo "The tip viewer was not built: it needs Qt 6 Widgets (see the configure output above)."
  exit 0
fi
echo "  build/tip_viewer/hintdesk                    the tip viewer"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the tip viewer is skipped."
  echo "Run scripts/run.sh in a desktop session to see it."
else
  # The main program stores its tips file for the viewer before starting it.
  build/tools/mvreg set 'HKCU\Software\VB and VBA Program Settings\Tessavo 7400\Hintreels' \
    Filename sz "$PWD/resources/tips/Tips_ENU.txt"
  exec build/tip_viewer/hintdesk "Tessavo 7400"
fi
