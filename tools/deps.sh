#!/usr/bin/env bash
# The Debian 12 packages Holdrun needs, and the one place that installs them.
# tools/play and tools/test source this file and call holdrun_ensure_packages;
# running it directly (`tools/deps.sh`) does the same install step alone.
#
# As root the missing packages are installed with apt-get; anyone else gets the
# single apt-get line to run and a non-zero exit, since we never call sudo on
# someone's behalf. When everything is present nothing touches apt at all, so a
# warm machine starts building at once.
#
# HOLDRUN_EXTRA_PACKAGES (space separated) adds packages for one command, e.g.
#   HOLDRUN_EXTRA_PACKAGES="gdb" tools/test

HOLDRUN_PACKAGES=(
  # toolchain: g++ 12 for the main builds, clang 14 + libc++ for the web-subset build
  build-essential cmake ninja-build pkg-config
  clang-14 libc++-14-dev libc++abi-14-dev
  # clang's libFuzzer and sanitizer runtimes, for the fuzz targets (tools/fuzz)
  libclang-rt-14-dev
  # libraries the engine links or includes
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libglm-dev nlohmann-json3-dev libsqlite3-dev libbullet-dev
  libfmt-dev libcli11-dev libstb-dev
  # the developer menu's immediate-mode UI
  libimgui-dev
  # tests and benchmarks; googletest is the source the libc++ build compiles
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the window test: a virtual X display, and a real mouse press into the game's window
  xvfb xdotool
  # the sqlite3 shell reads stores in tests and by hand
  sqlite3
  # fonts the game's texts render with (Latin and CJK) and the icon face of its buttons and badges
  fonts-dejavu-core fonts-noto-cjk fonts-material-design-icons-iconfont
  # the bold rounded display face of titles and numbers
  fonts-comfortaa
  # the checks before the builds: tools/format and tools/spellcheck
  clang-format-14 codespell
)

# Prints, one a line, each named package that dpkg does not report installed.
holdrun_missing_packages() {
  local installed p
  # dpkg-query fails when any name is unknown to it; the ones it knows are
  # still listed, which is all we need.
  installed=$({ dpkg-query -W -f='${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true; } |
    awk '$1 == "installed" { print $2 }')
  for p in "$@"; do
    grep -qxF -- "$p" <<<"$installed" || printf '%s\n' "$p"
  done
}

# Installs whatever is missing from HOLDRUN_PACKAGES, HOLDRUN_EXTRA_PACKAGES and
# the arguments. Returns 0 when all are present afterwards.
holdrun_ensure_packages() {
  local -a wanted missing
  local list
  # shellcheck disable=SC2206  # word splitting of the extra list is intended
  wanted=("${HOLDRUN_PACKAGES[@]}" ${HOLDRUN_EXTRA_PACKAGES:-} "$@")
  if ! command -v dpkg-query >/dev/null; then
    echo "holdrun: no dpkg-query here; install by hand: ${wanted[*]}" >&2
    return 1
  fi
  list=$(holdrun_missing_packages "${wanted[@]}") || return 1
  [ -n "$list" ] || return 0
  mapfile -t missing <<<"$list"
  if [ "$(id -u)" -ne 0 ]; then
    echo "holdrun: missing Debian packages; run this, then try again:" >&2
    echo "sudo apt-get install -y --no-install-recommends ${missing[*]}"
    return 1
  fi
  echo "== installing ${missing[*]}"
  apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    return 1
  list=$(holdrun_missing_packages "${missing[@]}") || return 1
  if [ -n "$list" ]; then
    echo "holdrun: still missing after apt-get: ${list//$'\n'/ }" >&2
    return 1
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  holdrun_ensure_packages "$@"
fi
