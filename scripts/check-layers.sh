#!/usr/bin/env bash
# Fails when a project include climbs a layer or reaches into another
# library's private headers, or when a library that does not link the
# toolkit includes a toolkit header.
#
# Every project include names its header from the repository root, so the
# compiler alone no longer keeps the layers apart. The layers are read from
# the orvel_add_subsystem() lines of CMakeLists.txt: a library may include its
# own headers and those of the libraries it links (DEPENDS, transitively);
# headers under a folder named "internal" serve their own library only.
# Tests and benchmarks of a library may include what the library may, plus
# the tests' shared support and fixtures; fuzz targets link the control,
# graphics and widget layers. The program's start files (app/main, left out
# of the app library) link the top libraries: they may include any library.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A deps
libraries=()
while read -r line; do
  name=$(sed -E 's/.*orvel_add_subsystem\(([a-z_]+).*/\1/' <<<"$line")
  direct=$(sed -nE 's/.*DEPENDS ([^)]*)\).*/\1/p' <<<"$line" | sed -E 's/ (LIBS|EXCLUDE) .*//')
  libraries+=("$name")
  deps[$name]=$direct
done < <(grep -E '^\s*orvel_add_subsystem\(' CMakeLists.txt)

# allowed <library>: the library and everything below it.
# toolkit <library>: set when it links the toolkit (orvel_juce), directly or
# through a library below it.
declare -A allowed
declare -A toolkit
for lib in "${libraries[@]}"; do
  seen=" $lib "
  queue=(${deps[$lib]:-})
  while ((${#queue[@]})); do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    [[ $next == orvel_juce ]] && toolkit[$lib]=1
    [[ -v deps[$next] ]] || continue # a system or toolkit library
    [[ $seen == *" $next "* ]] && continue
    seen+="$next "
    queue+=(${deps[$next]:-})
  done
  allowed[$lib]=$seen
done

is_library() { [[ -v deps[$1] ]]; }

failures=0
# check_folder <folder> <library whose rules apply> [extra allowed top folders...]
# Files under a folder in $skip_under are left to their own check.
skip_under=app/main/
check_folder() {
  local folder=$1 owner=$2
  shift 2
  local extra=" $* "
  [[ -d $folder ]] || return 0
  while IFS=: read -r file line include; do
    if [[ $folder != "${skip_under%/}" && $file == "$skip_under"* ]]; then continue; fi
    local path=${include#*\"}
    path=${path%%\"*}
    local top=${path%%/*}
    if [[ $path != */* ]]; then
      if [[ -n $(git ls-files "*/$path" 2>/dev/null) ]]; then
        echo "$file:$line: \"$path\" must be named from the repository root"
        failures=$((failures + 1))
      fi
      continue
    fi
    if [[ $extra == *" $top "* ]]; then continue; fi
    is_library "$top" || continue
    if [[ ${allowed[$owner]} != *" $top "* ]]; then
      echo "$file:$line: $owner does not link $top: \"$path\""
      failures=$((failures + 1))
    elif [[ $path == */internal/* && $top != "$owner" ]]; then
      echo "$file:$line: \"$path\" is private to $top"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^\s*#\s*include\s*"' --include='*.h' --include='*.cpp' --include='*.c' --include='*.def' "$folder" || true)
}

# check_no_toolkit <folder>: a library that does not link the toolkit, and
# its tests, include none of its headers.
check_no_toolkit() {
  [[ -d $1 ]] || return 0
  while IFS=: read -r file line include; do
    echo "$file:$line: the toolkit is not linked here: $include"
    failures=$((failures + 1))
  done < <(grep -rnE '^\s*#\s*include\s*<juce_' --include='*.h' --include='*.cpp' "$1" || true)
}

for lib in "${libraries[@]}"; do
  if [[ ! -v toolkit[$lib] ]]; then
    check_no_toolkit "$lib"
    check_no_toolkit "tests/$lib"
    check_no_toolkit "bench/$lib"
  fi
  check_folder "$lib" "$lib"
  check_folder "tests/$lib" "$lib" tests
  check_folder "bench/$lib" "$lib" tests
done
# The fuzz targets may include what the control, graphics and widget layers may.
allowed[fuzz]=" ${allowed[control]} ${allowed[graphics]} ${allowed[widgets]} "
check_folder tests/fuzz fuzz tests
# The program: its start files link every library, and may include them all.
allowed[program]=" ${libraries[*]} "
check_folder app/main program
check_folder tests/support foundation tests

if ((failures)); then
  echo "$failures include(s) break the layers"
  exit 1
fi
