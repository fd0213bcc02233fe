#!/usr/bin/env python3
"""Finds the libraries' functions that no program reaches.

Usage: unreferenced_functions.py <source root> <build folder> <object files...>

The objects are compiled with -ffunction-sections -fkeep-inline-functions at
-O0 (scripts/unreferenced-functions.sh): every function is a section of its
own and every call or address taken is a relocation against it. A section
holding a global symbol is one function across every object (an inline
function emitted in many of them); a section of local symbols only is its
object's own.

The application's entry point and the developer's tools, the C-style
interface's exported functions and the relocations in static data (virtual
tables, initialisers, tables of functions) are the program's roots; the
tests', benchmarks' and fuzz targets' own functions and data are the tests'.
Prints the functions of the libraries no root reaches, then those only the
tests' roots reach, each with the object that defines it.
"""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

LIBRARIES = {"foundation", "tree", "audio", "engine", "control", "graphics", "widgets", "app", "docview",
             "viewhost", "insp"}
PROGRAMS = {"Orvel-Player", "orvel_guide"}
# Names from outside the project: the toolkit, the standard library, the
# test framework and the libraries the project links.
FOREIGN = re.compile(r"^(?:juce::|std::|__|_mm_|testing::|benchmark::|TiXml|osc::|operator new|operator delete|"
                     r"void std::|bool std::|duk_)")


def qualified_name(name):
    """The function's name with its class, without the arguments or the
    return type of a template's instance."""
    depth = 0
    start = 0
    for i, c in enumerate(name):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == " " and depth == 0 and not name[:i].endswith("operator"):
            start = i + 1
        elif c == "(" and depth == 0 and not name[:i].endswith("operator"):
            return name[start:i]
    return name[start:]


def bare_name(name):
    """The function's own name, without its class or template arguments."""
    return re.sub(r"<.*", "", qualified_name(name).split("::")[-1]).lstrip("~")


def project_words(root):
    """Every identifier in the libraries' sources: a function of a system
    header emitted in an object (every inline function is) names none."""
    words = set()
    for library in LIBRARIES:
        for folder, _, files in os.walk(os.path.join(root, library)):
            for file in files:
                if file.endswith((".h", ".cpp", ".inc")):
                    with open(os.path.join(folder, file), errors="ignore") as text:
                        words.update(re.findall(r"[A-Za-z_]\w*", text.read()))
    return words


def category(path):
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", path)
    if match and match.group(1) in LIBRARIES:
        return "library"
    if match and match.group(1) in PROGRAMS:
        return "program"
    return "test"


def read_symbols(obj):
    """Function symbols: name -> (section, is global)."""
    out = subprocess.run(["objdump", "-t", "-w", obj], capture_output=True, text=True, check=True).stdout
    symbols = {}
    for line in out.splitlines():
        match = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(?:\.hidden\s+)?(\S+)$", line)
        if not match:
            continue
        flags, section, name = match.groups()
        if "F" not in flags or not section.startswith(".text"):
            continue
        symbols[name] = (section, flags[0] in "gu" or flags[1] == "w")
    return symbols


def read_relocations(obj):
    """(relocated section, target name, addend) for every relocation."""
    out = subprocess.run(["readelf", "-rW", obj], capture_output=True, text=True, check=True).stdout
    section = None
    for line in out.splitlines():
        match = re.match(r"^Relocation section '\.rela(\S+)'", line)
        if match:
            section = match.group(1)
            continue
        fields = line.split()
        if section is None or len(fields) < 5 or not re.match(r"^[0-9a-f]{8,}$", fields[0]):
            continue
        # Offset, info, type, value, name, sign, addend.
        name = fields[4]
        addend = 0
        if len(fields) >= 7:
            addend = int(fields[6], 16) * (-1 if fields[5] == "-" else 1)
        yield section, name, addend


def main():
    root, build, objects = sys.argv[1], sys.argv[2], sys.argv[3:]
    per_object = {}
    global_key = {}
    owner = collections.defaultdict(set)
    names = collections.defaultdict(set)
    definers = collections.defaultdict(set)
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4)
    all_symbols = dict(zip(objects, pool.map(read_symbols, objects)))
    all_relocations = pool.map(lambda obj: list(read_relocations(obj)), objects)
    for obj in objects:
        symbols = all_symbols[obj]
        sections = collections.defaultdict(list)
        for name, (section, is_global) in symbols.items():
            sections[section].append((name, is_global))
        keys = {}
        for section, members in sections.items():
            if any(is_global for _, is_global in members):
                key = "G" + section
            else:
                key = "L" + obj + ":" + section
            keys[section] = key
            for name, is_global in members:
                names[key].add(name)
                if is_global:
                    global_key[name] = key
            owner[key].add(category(obj))
            if category(obj) == "library":
                definers[key].add(obj)
        per_object[obj] = (symbols, keys)

    edges = collections.defaultdict(set)
    roots = {"program": set(), "test": set()}
    for key, kinds in owner.items():
        if "library" in kinds:
            if any(name.startswith("_QX_") or name == "main" for name in names[key]):
                roots["program"].add(key)
        elif "program" in kinds:
            roots["program"].add(key)
        else:
            roots["test"].add(key)
    for obj, relocations in zip(objects, all_relocations):
        symbols, keys = per_object[obj]
        kind = "test" if category(obj) == "test" else "program"
        for section, name, addend in relocations:
            if section.startswith((".eh_frame", ".debug", ".note")):
                continue
            from_text = section.startswith(".text")
            if name in symbols:
                target = keys[symbols[name][0]]
            elif name.startswith(".text") and name in keys:
                # A local function, named by its section; in data, only its
                # start is its address (a switch's jump table points inside).
                if not from_text and addend != 0:
                    continue
                target = keys[name]
            elif name in global_key:
                target = global_key[name]
            else:
                continue
            if from_text:
                source = keys.get(section)
                if source is None:
                    roots[kind].add(target)
                elif source != target:
                    edges[source].add(target)
            else:
                roots[kind].add(target)

    def reach(start):
        seen = set(start)
        todo = list(start)
        while todo:
            for target in edges[todo.pop()]:
                if target not in seen:
                    seen.add(target)
                    todo.append(target)
        return seen

    by_program = reach(roots["program"])
    by_anything = reach(roots["program"] | roots["test"])
    library = [key for key, kinds in owner.items() if "library" in kinds]
    mangled = sorted({min(names[key]) for key in library})
    demangled = dict(zip(mangled, subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True,
                                                 text=True, check=True).stdout.splitlines()))

    words = project_words(root)

    def report(title, keys):
        rows = set()
        for key in keys:
            name = demangled[min(names[key])]
            # A lambda belongs to the function that holds it; a clone to
            # its original.
            if FOREIGN.match(qualified_name(name)) or "_GLOBAL__" in name or "{lambda" in name or "[clone" in name:
                continue
            if bare_name(name) not in words:
                continue
            where = sorted(definers[key])[0]
            where = re.sub(r"^CMakeFiles/[^/]+\.dir/", "", os.path.relpath(where, build))
            where = re.sub(r"\.o$", "", where)
            if len(definers[key]) > 1:
                where += " (inline)"
            rows.add((name, where))
        print(f"## {title}: {len(rows)}")
        for name, where in sorted(rows):
            print(f"{name}" + (f"    [{where}]" if where else ""))
        return len(rows)

    dead = [key for key in library if key not in by_anything]
    tests_only = [key for key in library if key in by_anything and key not in by_program]
    counts = (report("Reached by nothing", dead), report("Reached only by tests, benchmarks and fuzz targets",
                                                          tests_only))
    print(f"## Counts: {counts[0]} reached by nothing, {counts[1]} only by tests")


if __name__ == "__main__":
    main()
