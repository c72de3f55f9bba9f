#!/usr/bin/env bash
# Installs the Debian packages Longshot needs to build, test and run.
# Safe to run any number of times: when everything is present it only checks and exits.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev
  librecast-dev libtinygltf-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl1 libgles2
  fonts-dejavu-core
  help2man file  # the man page written from --help; the package's scan of its libraries
  clang libclang-rt-dev
)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: dpkg-query and apt-get not found; this script supports Debian and its derivatives only" >&2
  exit 1
fi

missing=()
for pkg in "${packages[@]}"; do
  # A package installed for several architectures prints one status per architecture.
  status=$(dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null || true)
  if ! grep -qx 'install ok installed' <<<"$status"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages already installed, nothing to do"
  exit 0
fi

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: not running as root and sudo is not available; run this script as root" >&2
    exit 1
  fi
  # Without a terminal sudo cannot ask for a password: fail at once rather than hang.
  if [[ -t 0 ]]; then
    as_root=(sudo)
  else
    as_root=(sudo -n)
  fi
fi

export DEBIAN_FRONTEND=noninteractive
apt_log=$(mktemp)
trap 'rm -f "$apt_log"' EXIT
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >"$apt_log" 2>&1 ||
   ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
       apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$apt_log" 2>&1; then
  cat "$apt_log" >&2
  echo "setup: failed to install: ${missing[*]}" >&2
  if [[ "${as_root[*]}" == "sudo -n" ]]; then
    echo "setup: sudo may need a password: run this script from a terminal, or as root" >&2
  fi
  exit 1
fi
echo "setup: installed ${#missing[@]} missing package(s): ${missing[*]}"
