#!/usr/bin/env bash
# Fails when a library header that defines a class is named after none of
# the classes it defines, so that a class's name leads to its file.
#
# The libraries are the folders of the orvel_add_subsystem() lines of
# CMakeLists.txt; their tests and benchmarks are left out. What counts as a
# class: a class, struct or union defined with a body at the file's top
# level or in an anonymous namespace, templates and their specialisations
# included. Forward declarations, classes nested in another class or a
# function, enums and anonymous structs do not count; nor do the classes of
# a named namespace, which its name leads to, nor the C structs of an
# extern "C" block, which belong to the functions declared with them. A
# header that only declares the type its functions take, defined in its
# .cpp, may be named after that type.
# Comments, strings and preprocessor lines are skipped; both branches of an
# #if are read.
#
#   scripts/check-header-names.sh         lists the headers named after none
#   scripts/check-header-names.sh --list  prints "header: classes" for every
#                                         header that defines a class
set -euo pipefail
cd "$(dirname "$0")/.."

libraries=$(grep -E '^\s*orvel_add_subsystem\(' CMakeLists.txt | sed -E 's/.*orvel_add_subsystem\(([a-z_]+).*/\1/')
headers=()
for lib in $libraries; do
  while IFS= read -r file; do headers+=("$file"); done < <(git ls-files "$lib/*.h")
done
((${#headers[@]})) || exit 0
sources=()
for file in "${headers[@]}"; do
  [[ -f ${file%.h}.cpp ]] && sources+=("${file%.h}.cpp")
done

# Prints "<file> <class> <class> ..." for each file that defines a class.
classes_of_headers() {
  awk '
    function flush(   i, n, c, ch, nx, state, text, out) {
      if (body == "") return
      # Comments, strings, characters and preprocessor lines out.
      n = length(body); state = 0; text = ""; linestart = 1
      for (i = 1; i <= n; i++) {
        ch = substr(body, i, 1); nx = substr(body, i + 1, 1)
        if (state == 0) {
          if (linestart && ch == "#") { state = 5; continue }
          if (ch == "\n") { linestart = 1; text = text ch; continue }
          if (ch != " " && ch != "\t") linestart = 0
          if (ch == "/" && nx == "/") { state = 1; i++; continue }
          if (ch == "/" && nx == "*") { state = 2; i++; text = text " "; continue }
          if (ch == "\"") { state = 3; text = text "\"\""; continue }
          if (ch == "\x27") { state = 4; text = text "0"; continue }
          text = text ch
        } else if (state == 1) {
          if (ch == "\n") { state = 0; linestart = 1; text = text ch }
        } else if (state == 2) {
          if (ch == "*" && nx == "/") { state = 0; i++ }
        } else if (state == 3) {
          if (ch == "\\") i++
          else if (ch == "\"") state = 0
        } else if (state == 4) {
          if (ch == "\\") i++
          else if (ch == "\x27") state = 0
        } else if (state == 5) {
          if (ch == "\\" && nx == "\n") i++
          else if (ch == "\n") { state = 0; linestart = 1; text = text ch }
        }
      }
      # Braces: a stack of scopes, "g" for an anonymous namespace, "n" for a
      # named namespace or an extern block, "c" for a class, "o" for anything
      # else.
      n = length(text); depth = 0; head = ""; out = ""
      for (i = 1; i <= n; i++) {
        ch = substr(text, i, 1)
        if (ch == "{") {
          kind = scope_of(head)
          if (kind == "c") {
            name = class_name(head)
            if (name != "" && at_file_scope()) out = out " " name
          }
          stack[++depth] = kind; head = ""
        } else if (ch == "}") {
          if (depth > 0) depth--
          head = ""
        } else if (ch == ";") {
          head = ""
        } else {
          head = head ch
        }
      }
      if (out != "") print file out
      body = ""
    }
    function at_file_scope(   k) {
      for (k = 1; k <= depth; k++) if (stack[k] != "g") return 0
      return 1
    }
    function strip_templates(h,   out, k, c, lvl, start) {
      # Drops "template <...>" with its nested angle brackets.
      while ((start = match(h, /(^|[^A-Za-z0-9_])template[ \t\n]*</)) > 0) {
        k = start + RLENGTH; lvl = 1
        while (k <= length(h) && lvl > 0) {
          c = substr(h, k, 1)
          if (c == "<") lvl++
          else if (c == ">") lvl--
          k++
        }
        h = substr(h, 1, start) " " substr(h, k)
      }
      return h
    }
    function scope_of(h) {
      gsub(/[\t\n]/, " ", h)
      if (h ~ /(^|[^A-Za-z0-9_])namespace *$/) return "g"
      if (h ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/) return "n"
      if (h ~ /^ *extern *"" *$/) return "n"
      h = strip_templates(h)
      if (h ~ /(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)/) return "o"
      if (h ~ /^ *((typedef|friend|export) +)*(class|struct|union)([^A-Za-z0-9_]|$)/) return "c"
      return "o"
    }
    function class_name(h,   k) {
      gsub(/[\t\n]/, " ", h)
      h = strip_templates(h)
      sub(/^ *((typedef|friend|export) +)*(class|struct|union)/, "", h)
      # Attributes out: [[...]], alignas(...), __attribute__((...)).
      gsub(/\[\[[^]]*\]\]/, " ", h)
      gsub(/alignas *\([^)]*\)/, " ", h)
      gsub(/__attribute__ *\(\([^)]*\)\)/, " ", h)
      # The base clause out (a single colon, not a scope operator).
      gsub(/::/, "\001", h)
      k = index(h, ":")
      if (k) h = substr(h, 1, k - 1)
      # A function returning a struct, or a variable with an initialiser.
      if (h ~ /[(=*&]/) return ""
      gsub(/<.*>/, " ", h)
      sub(/ +final *$/, "", h)
      sub(/ +$/, "", h)
      if (!match(h, /[A-Za-z_][A-Za-z0-9_]*$/)) return ""
      return substr(h, RSTART)
    }
    FNR == 1 { flush(); file = FILENAME }
    { body = body $0 "\n" }
    END { flush() }
  ' "$@"
}

list=0
[[ ${1:-} == --list ]] && list=1
# The classes the headers' own .cpp files define.
declare -A defined_in_source
while read -r file names; do
  defined_in_source[${file%.cpp}]=" $names "
done < <( ((${#sources[@]})) && classes_of_headers "${sources[@]}")

failures=0
while read -r file names; do
  if ((list)); then
    echo "$file: $names"
    continue
  fi
  # Parameter expansion, not basename: a process a header cost most of the
  # check on a busy machine.
  stem=${file##*/}
  stem=${stem%.h}
  if [[ " $names " != *" $stem "* && ${defined_in_source[${file%.h}]:-} != *" $stem "* ]]; then
    echo "$file: named after none of its classes: $names"
    failures=$((failures + 1))
  fi
done < <(classes_of_headers "${headers[@]}")

if ((failures)); then
  echo "$failures header(s) are named after none of their classes"
  exit 1
fi
