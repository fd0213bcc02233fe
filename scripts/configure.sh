#!/usr/bin/env bash
# configure.sh <build folder> [cmake options...]: configures one build folder
# with Ninja, using ccache when it is installed.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the checkout are hashed relative to it, so that every clone
  # of the project (CI's among them) shares one cache.
  # A precompiled header is newer than the compiles that include it and
  # records the macros it was made with: the cache accepts both, so that
  # objects compiled with one still hit. Its sum stands for its bytes, which
  # hold the clone's paths (scripts/ccache-compile.sh writes it).
  sloppiness=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ccache=("env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;CCACHE_MAXSIZE=20G;CCACHE_SLOPPINESS=$sloppiness;CCACHE_PCH_EXTSUM=1;$root/scripts/ccache-compile.sh")
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=${ccache[0]}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${ccache[0]}")
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
