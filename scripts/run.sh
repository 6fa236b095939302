#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite on the demonstration
# configuration (resources/demo/demo.tvs, copied to build/demo/ so that its
# archive folder is made there): the main program on a display; without one
# the same configuration headless, with valdock-client showing the values of
# every simulated family arriving. Without the main program (no Qt 6 Widgets)
# a short demonstration of the data-sharing server with two clients. The
# programs stay in build/ for use by hand (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages
# Only the programs (see `programs` in CMakeLists.txt); scripts/test.sh builds
# the tests and benchmarks.
mv_build build --target programs
# Clients start the server through its registration; register this build's
# server (again, after a move or a rebuild elsewhere) before anything uses it.
build/server/valdock -RegServer
if [ -x build/app/tessavo ]; then
  mkdir -p build/demo
  # A copy the user may change and save; a newer shipped demo replaces it.
  cp -u resources/demo/demo.tvs build/demo/demo.tvs
  demo=false
  if [ $# -eq 0 ]; then set -- "$PWD/build/demo/demo.tvs"; demo=true; fi
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # The demo's views fill a window of the README picture's size.
    if $demo; then mv_place_demo_window build/tools/mvreg || true; fi
    exec build/app/tessavo "$@"
  fi
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running $1 headless,"
  echo "tessavo -Embedding on the offscreen platform, watched by valdock-client."
  bash scripts/demo_headless.sh "$1" 5
else
  bash scripts/demo.sh
fi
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
