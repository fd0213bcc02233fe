#!/usr/bin/env bash
# start-and-quit-cost.sh [PROGRAM] [RUNS] [CORE]: processor seconds (user +
# system) of the program from its start to its new document's window and
# through its quit (Ctrl+Q), pinned to one processor, on an X server of its
# own with an empty home: what each start costs the end-to-end tests. Prints
# each run's figure, their median and the load average. The program runs in
# the environment the tests give it (ProgramHarness::Environment): the
# caller's ASAN_OPTIONS, LSAN_OPTIONS (symbolize=0 added) and JUCE_FONT_PATH,
# as the test command exports them, and a shader cache the runs share (the
# tests share one beside their programs): the first run fills it. Unlike a
# test's server, this one has no settings manager: the program's own
# question to the desktop's settings tool is counted. PROGRAM defaults to
# the sanitizer build's, RUNS to 5, CORE to the last processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:-$root/build/asan/Orvel-Player.app/Orvel-Player}
runs=${2:-5}
core=${3:-$(($(nproc) - 1))}
work=$(mktemp -d /tmp/orvel-start-cost-XXXXXX)
xvfb=
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# One start and quit on a fresh server and home; prints its processor seconds.
run_once() {
  local run=$work/run$1
  mkdir -p "$run/home"
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -noreset -nolisten tcp 5>"$run/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 600); do [[ -s $run/display ]] && break; sleep 0.1; done
  local display=:$(head -n 1 "$run/display")
  local leak=${LSAN_OPTIONS:-}
  # The program alone is a child of this shell, whose `times` then holds its cost.
  env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u ORVEL_RESOURCES_DIR \
    HOME="$run/home" DISPLAY="$display" ORVEL_LOG_TO_STDERR=1 JACK_NO_START_SERVER=1 \
    LSAN_OPTIONS="${leak:+$leak:}symbolize=0" MESA_SHADER_CACHE_DIR="$work/shader-cache" \
    bash -c 'taskset -c "$1" "$2" >"$3" 2>&1; times' _ "$core" "$program" "$run/out" >"$run/times" &
  local shell=$!
  local window
  window=$(DISPLAY="$display" xdotool search --sync --onlyvisible --name '^Untitled' 2>/dev/null | head -n 1)
  # Asked again until it quits: keys sent while the splash still lies over
  # the window may go nowhere.
  for _ in $(seq 120); do
    DISPLAY="$display" xdotool key --window "$window" ctrl+q 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$shell" 2>/dev/null || break 2; sleep 0.1; done
  done
  wait "$shell"
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  # `times`' second line: the children's user and system time, as 0m1.234s.
  sed -n 2p "$run/times" | awk '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.2f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}

figures=()
for run in $(seq "$runs"); do
  figures+=("$(run_once "$run")")
done
printf 'runs (s)         %s\n' "${figures[*]}"
printf '%s\n' "${figures[@]}" | sort -n | awk -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { f[NR] = $1 } END { printf "median           %.2f s\nload average     %s\n", f[int((NR + 1) / 2)], load }'
