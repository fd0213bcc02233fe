#!/usr/bin/env bash
# short-sound-document-program.sh DOCUMENT|--empty [PROGRAM]: times the program
# on a document (made by bench_engine_ShortSoundDocumentLoadBench with
# ORVEL_BENCH_KEEP_FILES set), on an X server of its own, from the process's
# start to its document window showing and to the provider manager's line
# "# PROVIDERS: Has finished to load some sounds", then quits it. The same
# document's engine figure is that benchmark's open_and_load row. With
# --empty the program starts without a document, to its new document's
# window: the reference a document's time to its window is taken against.
# Wall times in seconds, with the machine's load average beside them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
document=${1:?document path}
program=${2:-$root/build/release/Orvel-Player.app/Orvel-Player}
documents=("$document")
title=$(basename -- "$document" .qvd)
if [[ $document == --empty ]]; then
  documents=()
  title="Untitled 1"
fi
work=$(mktemp -d /tmp/orvel-program-bench-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/home"
now() { date +%s.%N; }
start=$(now)
env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" ORVEL_LOG_TO_STDERR=1 \
  ${PROFILER:-} "$program" "${documents[@]}" >"$work/out" 2>&1 &
pid=$!
DISPLAY="$display" xdotool search --sync --onlyvisible --name "$title" >/dev/null 2>&1
shown=$(now)
if [[ ${#documents[@]} -eq 0 ]]; then
  awk -v s="$start" -v w="$shown" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    printf "window shown     %6.2f s\nload average     %s\n", w - s, load }'
  exit 0
fi
until grep -q "# PROVIDERS: Has finished to load some sounds" "$work/out"; do
  kill -0 "$pid" 2>/dev/null || { tail -n 20 "$work/out"; exit 1; }
  sleep 0.05
done
loaded=$(now)
line=$(grep "# PROVIDERS: Has finished to load some sounds" "$work/out" | head -n 1)
awk -v s="$start" -v w="$shown" -v l="$loaded" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" -v line="$line" 'BEGIN {
  printf "window shown     %6.2f s\nsounds loaded    %6.2f s   (%s)\nload average     %s\n", w - s, l - s, line, load }'
