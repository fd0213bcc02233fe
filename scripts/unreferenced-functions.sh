#!/usr/bin/env bash
# unreferenced-functions.sh [build folder]: lists the libraries' non-virtual
# functions that nothing calls or takes the address of, and those that only
# the tests, benchmarks and fuzz targets reach. A developer's tool, not part
# of the test command.
#
# The folder (build/deadcode by default) is configured like the release build
# with the toolkit, every test and the benchmarks, but compiled without
# optimisation, with every function in its own section and every inline
# function emitted: each call, even within one object file, is then a
# relocation against the function it calls. Only the objects are built,
# nothing is linked; the fuzz targets are compiled beside them.
#
# A function is reached when a program's own code (the application's entry
# point, the C-style interface, a virtual function, static data or an
# initialiser) reaches it through calls and addresses taken; what only a
# dead function reaches is dead as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/deadcode}
jobs=${ORVEL_DEADCODE_JOBS:-4}

if [[ ! -f $dir/build.ninja ]]; then
  "$root/scripts/configure.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DORVEL_TOOLKIT=ON -DORVEL_TEST_SET=all \
    -DORVEL_TESTS_BY_PROGRAM=ON -DORVEL_BENCH=ON -DORVEL_WERROR=OFF -DORVEL_PCH=ON -DORVEL_UNITY_LIBRARIES=OFF \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O0" "-DCMAKE_C_FLAGS_RELEASE=-O0" \
    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fkeep-inline-functions"
fi

# A folder configured before files were added, moved or removed lists
# objects that no longer exist: the build files are brought up to date first.
# Each library file stays an object of its own, so that a function is
# listed under the file that defines it.
cmake -DORVEL_UNITY_LIBRARIES=OFF "$dir" >/dev/null
ninja -C "$dir" build.ninja >/dev/null

# Every object of the project's own sources (the toolkit's and the
# interpreter's objects are left out).
mapfile -t objects < <(ninja -C "$dir" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' |
  grep -v -e '/orvel_juce\.dir/' -e '/orvel_duktape\.dir/' | sort -u)
ninja -C "$dir" -j "$jobs" "${objects[@]}" >/dev/null

# The fuzz targets, compiled with the flags of one library's object.
fuzzdir=$dir/deadcode-fuzz
mkdir -p "$fuzzdir"
flags=$(python3 - "$dir/compile_commands.json" "$root" <<'PY'
import json, shlex, sys
commands = json.load(open(sys.argv[1]))
for c in commands:
    if c["file"].startswith(sys.argv[2] + "/control/") and c["file"].endswith(".cpp"):
        args = shlex.split(c["command"])
        keep = [a for a in args if a.startswith(("-I", "-isystem", "-D", "-std=", "-O", "-f"))]
        print(" ".join(shlex.quote(a) for a in keep))
        break
PY
)
for src in "$root"/tests/fuzz/*.cpp; do
  out=$fuzzdir/$(basename "$src" .cpp).o
  if [[ ! -f $out || $src -nt $out ]]; then
    eval g++ "$flags" -isystem "$root/tests/fuzz" -c "$src" -o "$out"
  fi
done

python3 "$root/scripts/unreferenced_functions.py" "$root" "$dir" "${objects[@]/#/$dir/}" "$fuzzdir"/*.o
