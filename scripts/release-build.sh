#!/usr/bin/env bash
# release-build.sh [configure|build]: configures and builds build/release,
# optimised with gcc, warnings as errors: every library, the program, the
# engine's shared library liborvelqx.so, the C-style host, the benchmarks and
# the test programs whose results depend on the optimiser (allocation probes,
# page faults, threaded and real-time paths). The other test programs are
# built and run by the test command's sanitizer stage.
# The README's build command and the test command's optimised stage both go
# through here, so that what breaks one (a warning in a test, say) breaks the
# other. With no argument it does both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
step=${1:-all}
export CC=gcc CXX=g++
if [[ $step == all || $step == configure ]]; then
  # Each option is said every time: a folder configured by hand earlier keeps
  # its cached values otherwise.
  scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DORVEL_TOOLKIT=ON -DORVEL_TEST_SET=optimised \
    -DORVEL_BENCH=ON -DORVEL_TESTS_BY_PROGRAM=ON -DORVEL_SANITIZE=OFF -DORVEL_TSAN=OFF -DORVEL_FUZZ=OFF \
    -DORVEL_SHARED_LIBS=OFF
fi
if [[ $step == all || $step == build ]]; then
  cmake --build build/release -j "$(nproc)"
fi
