#!/usr/bin/env bash
# Builds the system and starts the main menu in the working directory run/ (or $VELM_WORKDIR),
# set up from data/: shipped files are copied in, a file the user already has is never replaced.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target velm_system
work=${VELM_WORKDIR:-$top/run}
mkdir -p "$work"
shopt -s nullglob
for f in build/data/*.DDF build/data/*.DNX build/data/*.Frm build/data/*.SCR build/data/*.DOC; do
  [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
if [ ! -x build/bin/VELMMENU ]; then
  echo "The main menu VELMMENU is not built yet." >&2
  exit 1
fi
cd "$work"
exec "$top/build/bin/VELMMENU" "$@"
