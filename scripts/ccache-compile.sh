#!/usr/bin/env bash
# ccache-compile.sh <compiler> <arguments...>: the compiler launcher of every
# build folder (scripts/configure.sh), so that a clean clone hits the shared
# compiler cache, files compiled with a precompiled header among them.
#
# The cache hashes paths below the checkout relative to it (CCACHE_BASEDIR),
# but not two that decide the compiles with a precompiled header:
#   - clang is handed the header's name after -Xclang, which the cache takes
#     as it is: such a name below the checkout is given relative to the
#     build folder instead (the compiler runs there);
#   - a precompiled header records the absolute paths it was made from, so
#     its bytes differ in every clone and so would the hash of each file
#     compiled with it: the cache hashes the header's ".sum" file instead
#     (CCACHE_PCH_EXTSUM), written here as it is made, from what it was made
#     of: the compile's arguments and the contents of every header it read,
#     paths relative to the checkout.
# clang checks a precompiled header against the files it records: one made
# in another clone would name files that do not exist here, so clang makes
# its precompiled headers itself rather than taking them from the cache.
set -euo pipefail
root=${CCACHE_BASEDIR:?the checkout, as the cache base folder}
args=()
after_xclang=0
emits_pch=0
output=""
depfile=""
previous=""
for arg in "$@"; do
  if [[ $after_xclang == 1 && $arg == "$root"/* ]]; then
    arg=$(realpath -m --relative-to="$PWD" "$arg")
  fi
  after_xclang=0
  [[ $arg == -Xclang ]] && after_xclang=1
  [[ $arg == -emit-pch ]] && emits_pch=1
  [[ $previous == -o ]] && output=$arg
  [[ $previous == -MF ]] && depfile=$arg
  previous=$arg
  args+=("$arg")
done
if [[ $output != *.pch && $output != *.gch ]]; then
  exec ccache "${args[@]}"
fi
if [[ $emits_pch == 1 ]]; then
  "${args[@]}"
else
  ccache "${args[@]}"
fi
# The header's sum: the arguments and each header read, with its contents'
# hash, paths below the checkout written relative to it.
if [[ -z $depfile || ! -f $depfile ]]; then
  rm -f "$output.sum"
  exit 0
fi
mapfile -t inputs < <(sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)
made_of=$(
  printf '%s\n' "${args[@]}"
  sha256sum "${inputs[@]}"
)
printf '%s\n' "${made_of//"$root"/.}" | sha256sum >"$output.sum"
