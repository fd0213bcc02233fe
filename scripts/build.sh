#!/usr/bin/env bash
# Installs what is missing, builds everything optimised, says what it built,
# and starts the program when there is a display to show it on. Any failure
# ends it with a non-zero status and a line naming the step that failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

step=""
trap 'status=$?; if [[ $status -ne 0 ]]; then echo "build.sh: failed while $step (status $status); nothing was started." >&2; fi' EXIT

step="installing the packages (scripts/install-deps.sh)"
scripts/install-deps.sh
step="configuring build/release"
scripts/release-build.sh configure
step="building build/release (the compiler's messages are above)"
scripts/release-build.sh build

step="listing what was built"
echo "Built in build/release:"
find build/release -maxdepth 2 \( -name '*.a' -o -type f -perm -u+x -name '*_*' \) -newer CMakeLists.txt 2>/dev/null \
  | grep -v CMakeFiles | sed 's|^build/release/|  |' | sort || true
# Editors find the compile commands at the root.
ln -sf build/release/compile_commands.json compile_commands.json

program=build/release/Orvel-Player.app/Orvel-Player
step="checking the program"
[[ -x $program ]] || { echo "build.sh: the program $program was not made." >&2; exit 1; }
echo "Built the program Orvel-Player: start it with"
echo "  $program [document.qvd ...]"
if [[ -n "${DISPLAY:-}" ]]; then
  step="starting the program"
  nohup "$program" >/dev/null 2>&1 &
  echo "Started it on display $DISPLAY (process $!)."
else
  echo "No X display here (DISPLAY is not set): not started."
fi
