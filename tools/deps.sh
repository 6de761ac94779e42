#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the terminal need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libncurses-dev libgtest-dev libgmock-dev libvterm-dev sqlite3 dbview libdbd-xbase-perl tmux libcups2-dev cups-daemon cups-client)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
