# Shared by run.sh and test.sh: install what is missing, configure and build.
# Source it from the repository root.

MV_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev
             libbenchmark-dev qt6-base-dev qt6-translations-l10n libmuparser-dev ccache locales)

mv_install_packages() {
  local missing=()
  for p in "${MV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing packages and not root; install them with apt-get: ${missing[*]}" >&2
      return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Compiler results are cached across build folders and clones of the repository.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# mv_forget_foreign_build <build-dir>
# A build folder configured for another path (this checkout was moved or
# copied) is refused by CMake. Its cache is dropped so that it is configured
# afresh for this checkout; what was compiled is rebuilt as needed.
mv_forget_foreign_build() {
  local dir=$1 source
  [ -f "$dir/CMakeCache.txt" ] || return 0
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")
  local binary
  binary=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$dir/CMakeCache.txt")
  if [ -n "$source" ] && [ "$source" -ef . ] && [ -n "$binary" ] && [ "$binary" -ef "$dir" ]; then
    return 0
  fi
  echo "$dir/ was configured for ${source:-another checkout}; configuring it again for $PWD"
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
}

# mv_build <build-dir> [cmake options...] [--target <targets>...]
# Configures and builds <build-dir>: every target, or only those named after
# --target. Configure output is kept to notices, warnings and errors ("Qt 6 Widgets not
# found", a missing package), then the build.
mv_build() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != --target ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; targets=(--target "$@"); }
  mv_forget_foreign_build "$dir"
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "Configuring $dir/"
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "${options[@]}" --log-level=NOTICE
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

# mv_place_demo_window <mvreg>
# Lets the main program open the demo as the README's picture shows it: the
# demo's views are stored tiled in a main window of 1280 x 800 pixels, so
# that size (19200 x 12000 twips, at 500, 500) is stored as the window's
# place, unless a place of the user's own is stored already. Without a
# stored place the program opens at its default 613 x 433 pixels.
mv_place_demo_window() {
  local mvreg=$1 key='HKCU\Software\VB and VBA Program Settings\Tessavo 7400\Settings'
  "$mvreg" get "$key" MainWindowState >/dev/null 2>&1 && return 0
  local name value
  for name in MainLeft=500 MainTop=500 MainWidth=19200 MainHeight=12000 MainWindowState=0; do
    value=${name#*=}
    "$mvreg" set "$key" "${name%%=*}" sz "$value" || return 1
  done
}
