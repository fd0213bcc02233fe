#!/usr/bin/env bash
# skipped-tests.sh <build folder>...: how many tests the test command's last
# suite run in each build folder skipped, and why (GoogleTest's reason, one
# line each).
set -euo pipefail
for build in "$@"; do
  log=$build/Testing/Temporary/SuiteTests.log
  [ -f "$log" ] || continue
  awk -v build="$build" '
    /: Skipped$/ { getline reason; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)/ {
      skipped[$4] = (reason == "" ? "no reason given" : reason); reason = ""
    }
    END {
      n = 0; for (name in skipped) ++n
      printf "Skipped in %s: %d\n", build, n
      for (name in skipped) printf "  %s: %s\n", name, skipped[name]
    }' "$log"
done
