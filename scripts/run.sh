#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite's main program on its
# embedded demo configuration of simulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages
mv_build build
for program in build/app/tessavo build/server/valdock; do
  if [ -x "$program" ]; then
    exec "$program" "$@"
  fi
done
echo "Nothing to run yet: build/app/tessavo is not built." >&2
exit 1
