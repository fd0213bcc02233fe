#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite:
#   sanitizer  every test under AddressSanitizer and UndefinedBehaviorSanitizer
#              (clang), and in the same build every fuzz target, run within
#              one shared time budget;
#   optimised  the build of the README's build command (scripts/build.sh):
#              the program, the benchmarks and the tests whose results depend
#              on the optimiser (allocation probes, real-time and threaded
#              paths), which it runs;
#   threads    every threaded test under ThreadSanitizer.
# Any failure, memory fault, undefined behaviour or data race fails the run.
# The run ends with one line per stage and its wall time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

timings=()
started=$(mktemp)
# cpu_seconds <variable>: sets it to the processor seconds (user and system)
# of every process this script has waited for so far, compilers and tests
# included. "times" runs in this shell: in a command substitution it would
# report a new process's.
cpu_seconds() {
  times >"$started.times"
  printf -v "$1" '%s' "$(awk 'END { s = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }' "$started.times")"
}
# stage <name> <command...>: runs one stage and records its wall time and
# the processor seconds it took (more than the wall time: the stage kept
# several processors busy; less: it waited).
stage() {
  local name=$1 start=$SECONDS before after
  cpu_seconds before
  shift
  echo "== $name"
  if ! "$@"; then
    cpu_seconds after
    timings+=("$(printf '%-28s %5d s  %6d cpu s  FAILED' "$name" $((SECONDS - start)) $((after - before)))")
    return 1
  fi
  cpu_seconds after
  timings+=("$(printf '%-28s %5d s  %6d cpu s' "$name" $((SECONDS - start)) $((after - before)))")
}
report() {
  # Tests skipped for want of something on this machine (under CI=true
  # those fail instead), then the stages.
  local build ran=()
  for build in build/asan build/release build/tsan; do
    if [ "$build/Testing/Temporary/SuiteTests.log" -nt "$started" ]; then ran+=("$build"); fi
  done
  if [ ${#ran[@]} -gt 0 ]; then scripts/skipped-tests.sh "${ran[@]}" || true; fi
  rm -f "$started" "$started.times"
  echo "Stage times (wall, processor seconds) on $(nproc) processors:"
  printf '  %s\n' "${timings[@]}"
}
trap report EXIT

stage "install" scripts/install-deps.sh
# One style, includes that respect the layers, and headers named after
# their classes.
stage "format and layers" bash -c "scripts/check-format.sh && scripts/check-layers.sh && scripts/check-header-names.sh"

jobs=$(nproc)
# The application's windows need an X display: the suites run on a virtual one.
# It never resets: by default the server resets each time its last client
# leaves, and a test program that opens the display meanwhile (two short
# programs in a row, at -j2) is refused and ends with "cannot open display".
display=()
if command -v xvfb-run >/dev/null 2>&1; then display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"); fi
# Each suite runs in an IPC namespace of its own where the system allows it:
# the toolkit keeps a window's image in a shared-memory segment that only its
# own end removes, so every program a test kills leaves one behind, until the
# system's table (4,096) is full and the next programs' images fail. The
# namespace's segments go with it at the suite's end.
own_ipc=()
if unshare --ipc true 2>/dev/null; then own_ipc=(unshare --ipc); fi
# The suite's whole log is kept apart from ctest's last one, which the fuzz
# stage overwrites in the same build folder: the skips are read from it.
run_tests() {
  local status=0
  "${own_ipc[@]}" "${display[@]}" ctest --test-dir "$1" -j "${test_jobs:-$jobs}" --output-on-failure --timeout 600 "${@:2}" || status=$?
  cp -f "$1/Testing/Temporary/LastTest.log" "$1/Testing/Temporary/SuiteTests.log" 2>/dev/null || true
  return $status
}

# The leak checker's record of dynamically loaded libraries' thread storage
# goes wrong with this system's C library (it read a bogus block and crashed
# at the check, after the GL driver was loaded): it is not kept.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
# Memory that Mesa, fontconfig and freeglut keep to the end is theirs, not a leak of ours.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
# The sanitizer builds keep line tables only (-g1): their reports still name
# every frame's function, file and line, and the builds take far less time.
sanitized=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")

# An end-to-end test uses about one processor: on two, it runs beside another
# test rather than alone.
end_to_end_processors=2
if [ "$jobs" -le 2 ]; then end_to_end_processors=1; fi
# On two processors an end-to-end test waits for the program about half of its
# time: the sanitizer suite runs a third test beside the two.
sanitizer_test_jobs=$jobs
if [ "$jobs" -le 2 ]; then sanitizer_test_jobs=$((jobs + 1)); fi

# Each test program runs whole in one process (the end-to-end tests one by
# one): starting a process under the sanitizers costs more than most tests.
by_program=-DORVEL_TESTS_BY_PROGRAM=ON
# The sanitizer build's libraries below the toolkit are shared: its several
# hundred test programs then no longer each hold a copy of them.
shared_libs=-DORVEL_SHARED_LIBS=ON

export CC=clang CXX=clang++
stage "sanitizer configure" scripts/configure.sh build/asan "${sanitized[@]}" -DORVEL_SANITIZE=ON -DORVEL_FUZZ=ON $by_program $shared_libs \
  -DORVEL_END_TO_END_PROCESSORS=$end_to_end_processors
stage "sanitizer build" cmake --build build/asan -j "$jobs"
# The programs that drive windows on a shared virtual display under full
# load get a second try; a test that fails twice fails the stage.
test_jobs=$sanitizer_test_jobs stage "sanitizer tests" run_tests build/asan -LE fuzz --repeat until-pass:2
# Every reader of outside bytes has a libFuzzer target, run for a bounded time.
stage "fuzz targets" ctest --test-dir build/asan -j "$jobs" --output-on-failure -L fuzz

export CC=gcc CXX=g++
# The optimised build is the README's build command's own (gcc, warnings as
# errors, the tests whose results depend on the optimiser, the benchmarks):
# what breaks that command breaks this stage.
stage "optimised configure" scripts/release-build.sh configure
stage "optimised build" scripts/release-build.sh build
stage "optimised tests" run_tests build/release

stage "threads configure" scripts/configure.sh build/tsan "${sanitized[@]}" -DORVEL_TSAN=ON $by_program \
  -DORVEL_TEST_SET=threaded -DORVEL_TOOLKIT=OFF
stage "threads build" cmake --build build/tsan -j "$jobs"
stage "threads tests" run_tests build/tsan -L threaded

echo "All tests passed."
