#!/usr/bin/env python3
"""Fails on any product #include that points against the layer order, and on any function declared in a
lower layer and defined in a higher one.

Layers, lowest first; a file may include its own layer and those below:
  0 platform
  1 dsp
  2 core, presets, services
  3 the interface: ui/ and the ui/ subfolders of presets, services and standalone, in this inner order
      ui/pixels < ui/foundation < ui/widgets < ui/backgrounds, ui/views < ui/graphs < ui/panels
        < presets/ui, services/ui, standalone/ui < ui/editor
    (folders on one level do not include each other)
  4 standalone
  5 plugin
scripts/layering-allow.txt lists what may cross upwards on purpose, one line each with its reason:
  including file -> included file      # reason   (an include)
  defining file -> declaring header    # reason   (a definition of a lower layer's declaration)
  seam declaring header : name         # reason   (a hook a higher layer installs; the header must declare it)

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository)
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TOP_FOLDERS = ("platform", "dsp", "core", "presets", "services", "ui", "standalone", "plugin")

MAJOR = {"platform": 0, "dsp": 1, "core": 2, "presets": 2, "services": 2, "ui": 3, "standalone": 4, "plugin": 5}
MAJOR_NAMES = ["platform", "dsp", "core/presets/services", "ui", "standalone", "plugin"]
INTERFACE = 3
# The interface's inner order; folders with one rank are on one level.
UI_RANK = {"ui/pixels": -1, "ui/foundation": 0, "ui/widgets": 1, "ui/backgrounds": 2, "ui/views": 2, "ui/graphs": 3,
           "ui/panels": 4, "presets/ui": 5, "services/ui": 5, "standalone/ui": 5, "ui/editor": 6}


class Layer:
    """Where a product file sits: its layer, and inside the interface its folder and rank."""

    def __init__(self, major, folder=None):
        self.major = major
        self.folder = folder
        self.rank = UI_RANK.get(folder, 0) if major == INTERFACE else 0

    def name(self):
        return self.folder if self.major == INTERFACE else MAJOR_NAMES[self.major]

    def allows(self, other):
        """Whether a file of this layer may depend on a file of the other."""
        if other.major != self.major:
            return other.major < self.major
        if self.major != INTERFACE or other.folder == self.folder:
            return True
        return other.rank < self.rank

    def same_place(self, other):
        """Whether both sit in one layer (and inside the interface in one folder)."""
        return other.major == self.major and (self.major != INTERFACE or other.folder == self.folder)

    def why_not(self, other):
        if other.major != self.major:
            return f"layer '{MAJOR_NAMES[self.major]}' may not include the higher layer '{MAJOR_NAMES[other.major]}'"
        if other.rank == self.rank:
            return f"interface folder '{self.name()}' may not include '{other.name()}' on its own level"
        return f"interface folder '{self.name()}' may not include the higher folder '{other.name()}'"


def layer_of(path):
    """The layer of a root-relative path, or None when it is not product code."""
    parts = path.replace("\\", "/").split("/")
    top = parts[0]
    if top not in MAJOR or len(parts) < 2:
        return None
    if top in ("presets", "services", "standalone") and len(parts) > 2 and parts[1] == "ui":
        return Layer(INTERFACE, top + "/ui")
    if top == "ui":
        return Layer(INTERFACE, "ui/" + parts[1] if len(parts) > 2 else "ui/foundation")
    return Layer(MAJOR[top])


def read_allow_list(path):
    includes, definitions, seams = set(), set(), []
    if not os.path.isfile(path):
        return includes, seams
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            if "#" not in line:
                sys.exit(f"{path}:{number}: every line needs its reason after '#'")
            if text.startswith("seam "):
                pair = [p.strip() for p in text[5:].split(":")]
                if len(pair) != 2 or not all(pair):
                    sys.exit(f"{path}:{number}: expected 'seam header : name  # reason'")
                seams.append((number, pair[0], pair[1]))
                continue
            pair = [p.strip() for p in text.split("->")]
            if len(pair) != 2:
                sys.exit(f"{path}:{number}: expected 'file -> included  # reason'")
            includes.add((pair[0], pair[1]))
    return includes | definitions, seams


def resolve(root, including, target):
    """Root-relative path of an include: root-relative as written, else relative to the including file."""
    if layer_of(target) is not None and os.path.exists(os.path.join(root, target)):
        return target
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return target if layer_of(target) is not None else None


def product_files(root):
    for top in TOP_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace("\\", "/")


# ---- declarations and definitions -----------------------------------------------------------------------

def strip_code(text):
    """The text with comments, literals and preprocessor lines blanked (newlines kept)."""
    out, i, n = [], 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#" or (line_start and c in " \t" and text[i:].lstrip(" \t").startswith("#")):
            end = i
            while end < n:
                newline = text.find("\n", end)
                if newline < 0:
                    end = n
                    break
                if text[newline - 1] == "\\":
                    end = newline + 1
                    continue
                end = newline
                break
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c == 'R' and text.startswith('R"', i):
            delimiter_end = text.find("(", i + 2)
            closing = ")" + text[i + 2:delimiter_end] + '"'
            end = text.find(closing, delimiter_end)
            end = n if end < 0 else end + len(closing)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            line_start = False
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out)


MACRO_CALL = re.compile(r"^\s*[A-Z_][A-Z0-9_]*\s*\([^()]*\)")
NAME_BEFORE_PAREN = re.compile(r"((?:::\s*)?(?:~?\w+\s*::\s*)*(?:~?\w+|operator\s*[^\s(]+))\s*$")
NOT_A_FUNCTION = re.compile(r"^\s*(typedef|using|static_assert|return|friend|template\s*<[^>]*>\s*friend)\b")


def function_name(statement):
    """The (possibly qualified) name a declaration or definition statement introduces, or None."""
    statement = MACRO_CALL.sub(" ", statement)
    while MACRO_CALL.match(statement):
        statement = MACRO_CALL.sub(" ", statement)
    if NOT_A_FUNCTION.match(statement):
        return None
    depth = 0
    for index, c in enumerate(statement):
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif c == "=" and depth == 0:
            return None
        elif c == "(" and depth == 0:
            match = NAME_BEFORE_PAREN.search(statement[:index])
            if not match:
                return None
            name = re.sub(r"\s+", "", match.group(1))
            return name.lstrip(":")
    return None


CLASS_HEAD = re.compile(r"\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^{]*)?$")


def scan(text):
    """Namespace-scope function declarations and definitions, the classes a file defines and their members'
    declarations. Returns (declarations, definitions, classes, members)."""
    declarations, definitions, classes, members = [], [], [], []
    stack = []  # entries: ("ns", name) / ("class", name) / ("other", None)
    statement, line, statement_line, started = [], 1, 1, False
    for c in strip_code(text):
        if c == "\n":
            line += 1
        if c not in "{};":
            if not started and not c.isspace():
                statement_line, started = line, True
            statement.append(c)
            continue
        body = "".join(statement).strip()
        statement, started = [], False
        at_namespace_scope = all(kind == "ns" for kind, _ in stack)
        anonymous = any(kind == "ns" and name == "" for kind, name in stack)
        prefix = "::".join(name for kind, name in stack if kind == "ns" and name)
        if c == "}":
            if stack:
                stack.pop()
            continue
        if c == ";":
            if at_namespace_scope and not anonymous and "(" in body and not re.match(r"^\s*(extern|static)\b", body):
                name = function_name(body)
                if name:
                    declarations.append(((prefix + "::" + name) if prefix else name, statement_line))
            elif stack and stack[-1][0] == "class" and "(" in body:
                name = function_name(re.sub(r"^\s*(public|protected|private)\s*:", "", body))
                if name:
                    members.append((stack[-1][1] + "::" + name, statement_line))
            continue
        namespace = re.match(r"^(?:inline\s+)?namespace\b\s*([\w:]*)\s*$", body)
        if namespace:
            for part in (namespace.group(1).split("::") if namespace.group(1) else [""]):
                stack.append(("ns", part))
            continue
        if re.match(r'^extern\s*""\s*$', body):
            stack.append(("ns", None))
            continue
        head = CLASS_HEAD.search(body) if "(" not in body and not re.search(r"\benum\b", body) else None
        if head:
            if at_namespace_scope and not anonymous:
                classes.append(((prefix + "::" + head.group(1)) if prefix else head.group(1), statement_line))
            stack.append(("class", head.group(1)))
            continue
        # A statement that starts with a bracket or comma continues a constructor's initialiser list.
        if (at_namespace_scope and not anonymous and "(" in body and re.match(r"^[\w~:\[]", body)
                and not re.match(r"^(static|inline)\b", body)):
            name = function_name(body)
            if name:
                definitions.append((name, prefix, statement_line))
        stack.append(("other", None))
    return declarations, definitions, classes, members


def upward_definitions(root, files, allowed):
    """Functions declared in a header of one layer (inside the interface, one folder) and defined in a source
    of another: the definition links a lower layer's call to a higher layer's code."""
    declared, class_headers = {}, {}
    scanned = {}
    for source in files:
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as handle:
            scanned[source] = scan(handle.read())
        if source.endswith(HEADER_SUFFIXES):
            declarations, _, classes, _ = scanned[source]
            for name, _ in declarations:
                declared.setdefault(name, set()).add(source)
            for name, _ in classes:
                class_headers.setdefault(name.split("::")[-1], set()).add(source)
    reports = []
    for source in files:
        if source.endswith(HEADER_SUFFIXES):
            continue
        own = layer_of(source)
        for name, prefix, number in scanned[source][1]:
            full = (prefix + "::" + name) if prefix else name
            headers = set()
            if "::" in name:
                owner = name.rsplit("::", 1)[0].split("::")[-1]
                headers = class_headers.get(owner, set())
            headers = headers or declared.get(full, set()) or declared.get(name, set())
            for header in sorted(headers):
                theirs = layer_of(header)
                if own.same_place(theirs) or (source, header) in allowed:
                    continue
                reports.append(f"{source}:{number}: defines {name}, declared in {header}: "
                               f"'{own.name()}' may not define what '{theirs.name()}' declares")
    return reports, scanned


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    allow_path = os.path.join(root, "scripts", "layering-allow.txt")
    allowed, seams = read_allow_list(allow_path)
    files = list(product_files(root))
    failures = 0
    for source in files:
        own = layer_of(source)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as handle:
            for number, line in enumerate(handle, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, source, match.group(1))
                if target is None:
                    continue
                theirs = layer_of(target)
                if theirs is None or own.allows(theirs) or (source, target) in allowed:
                    continue
                failures += 1
                print(f"{source}:{number}: includes {target}: {own.why_not(theirs)}")
    reports, scanned = upward_definitions(root, files, allowed)
    for report in reports:
        print(report)
    failures += len(reports)
    for number, header, name in seams:
        found = scanned.get(header, ([], [], [], []))
        names = [n.split("::")[-1] for n, _ in found[0] + found[3]]
        if name not in names:
            failures += 1
            print(f"scripts/layering-allow.txt:{number}: seam {name} is not declared in {header}")
    if failures:
        print(f"{failures} dependency(ies) against the layer order (platform < dsp < core/presets/services "
              "< ui < standalone < plugin; inside ui: foundation < widgets < backgrounds, views < graphs < panels "
              "< presets/ui, services/ui, standalone/ui < editor)")
        return 1
    print("layers: every include and definition points downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
