#!/usr/bin/env bash
# Installs what is missing, builds everything optimised, says what it built,
# and starts the program when there is a display to show it on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
# The test command shares this folder with another test set and without the
# toolkit: say both every time.
scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DORVEL_TOOLKIT=ON -DORVEL_TEST_SET=all
cmake --build build/release -j "$(nproc)"
echo "Built in build/release:"
find build/release -maxdepth 2 \( -name '*.a' -o -type f -perm -u+x -name '*_*' \) -newer CMakeLists.txt 2>/dev/null \
  | grep -v CMakeFiles | sed 's|^build/release/|  |' | sort
# Editors find the compile commands at the root.
ln -sf build/release/compile_commands.json compile_commands.json

program=build/release/Orvel-Player.app/Orvel-Player
echo "The program: $program"
if [[ -n "${DISPLAY:-}" ]]; then
  nohup "$program" >/dev/null 2>&1 &
  echo "Started it on display $DISPLAY (process $!)."
else
  echo "No X display here (DISPLAY is not set): not started."
fi
