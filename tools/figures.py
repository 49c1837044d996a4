#!/usr/bin/env python3
"""The figures that tell how easy the product's code is to carry on.

Reads the C and C++ files git tracks, leaving out tests/, bench/ and build/,
and prints one line a figure:

  files over 1000 lines     source files longer than 1,000 lines
  functions over 100 lines  functions (and members defined in a class)
                            with more than 100 lines between their braces
  file-local mutable data   variables at namespace scope or static in a
                            function that are not const, constexpr or a
                            reference, defined in a .cpp file
  routines nothing calls    functions defined in the product whose name no
                            other place of the product names (a pointer
                            taken or a call made)
  biggest include circle    files of the largest set of modules (a header
                            and its source) that include each other round
                            (strongly connected)
  duplicated blocks         pairs of places sharing six lines or more, as
                            the `duplicates` tool counts them (only when it
                            is on the PATH)

The reading is by text, not by a compiler: a figure compared between two
trees by this script is exact about what changed, not a census.

usage: tools/figures.py [TREE]   (default: the tree the script lies in)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = re.compile(r"\.(c|cc|cpp|cxx|h|hh|hpp)$")
LEFT_OUT = ("tests/", "bench/", "build/")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "do", "else", "case",
            "alignof", "decltype", "static_assert", "new", "delete", "throw", "defined"}


def product_files(tree):
    out = subprocess.run(["git", "-C", tree, "ls-files"], capture_output=True, text=True, check=True).stdout
    return [f for f in out.split("\n") if f and SOURCE.search(f) and not f.startswith(LEFT_OUT)]


def strip(text):
    """The text with comments, strings and character literals blanked
    (line ends kept, so line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "".join(ch for ch in text[i:j] if ch == "\n"))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def preprocess_lines(text):
    """Preprocessor lines blanked (their line ends kept)."""
    lines = text.split("\n")
    out, cont = [], False
    for line in lines:
        if cont or line.lstrip().startswith("#"):
            cont = line.rstrip().endswith("\\")
            out.append("")
        else:
            out.append(line)
    return "\n".join(out)


class Scope:
    def __init__(self, kind, start_line, name=""):
        self.kind = kind  # "ns", "class", "func", "block", "init"
        self.start = start_line
        self.name = name


HEADER_NAME = re.compile(r"([A-Za-z_~][\w]*(?:\s*::\s*~?[A-Za-z_]\w*)*|operator\s*\S+?)\s*\($")


def function_name(head):
    """The name of the function a header (the text before a "{") defines,
    or None when the header is no function's."""
    h = " ".join(head.split())
    if not h or "(" not in h:
        return None
    first = re.match(r"[A-Za-z_]\w*", h)
    if first and first.group(0) in KEYWORDS | {"namespace", "class", "struct", "union", "enum"}:
        return None
    if h.endswith("=") or h.endswith(",") or h.endswith("(") or h.endswith("["):
        return None
    # The parameter list: the first "(" at depth 0 after the name.
    depth = 0
    for i, ch in enumerate(h):
        if ch in "<":
            depth += 1
        elif ch == ">" and depth > 0:
            depth -= 1
        elif ch == "(":
            before = h[:i].rstrip()
            if "=" in before.replace("==", "").replace("operator=", ""):
                return None
            m = HEADER_NAME.search(before + "(")
            if not m:
                return None
            name = m.group(1).split("::")[-1].strip()
            if name in KEYWORDS:
                return None
            return name
    return None


def scan(path, text):
    """Functions (name, first line, last line) and file-local mutable
    variables (count) of one file."""
    code = preprocess_lines(strip(text))
    functions, mutable = [], []
    stack = []
    head = []
    line = 1
    for ch in code:
        if ch == "\n":
            line += 1
            head.append(" ")
            continue
        if ch == "{":
            h = "".join(head).strip()
            inside = [s.kind for s in stack]
            if "func" in inside or "init" in inside:
                stack.append(Scope("block", line))
            elif re.match(r"^(inline\s+)?namespace\b", h) or re.match(r'^extern\s*""$', h):
                stack.append(Scope("ns", line, "" if re.match(r"^namespace$", h) else h))
            elif re.search(r"\b(class|struct|union|enum)\b[^()]*$", h):
                stack.append(Scope("class", line))
            else:
                name = function_name(h)
                if name and not h.rstrip().endswith(")") and re.search(r"[=\[]\s*$", h):
                    name = None
                stack.append(Scope("func", line, name) if name else Scope("init", line))
            head = []
        elif ch == "}":
            if stack:
                s = stack.pop()
                if s.kind == "func":
                    functions.append((s.name, s.start, line))
                    head = []
                elif s.kind in ("ns", "class"):
                    head = []
                else:
                    head.append(ch)
            else:
                head = []
        elif ch == ";":
            h = "".join(head).strip()
            inside = [s.kind for s in stack]
            if path.endswith((".cpp", ".cc", ".c", ".cxx")) and h:
                in_func = "func" in inside
                if ("class" not in inside or in_func) and "init" not in inside:
                    if is_mutable_definition(h, in_func):
                        for name in defined_names(h):
                            mutable.append((line, name, in_func))
            if not ("func" in inside or "init" in inside):
                head = []
            else:
                head = []
        else:
            head.append(ch)
    return functions, mutable


def defined_names(h):
    """The names a definition of variables defines (one or several, by ",")."""
    h = " ".join(h.split())
    out, depth, part = [], 0, []
    for ch in h:
        if ch in "<({[":
            depth += 1
        elif ch in ">)}]":
            depth -= 1
        if ch == "," and depth == 0:
            out.append("".join(part))
            part = []
        else:
            part.append(ch)
    out.append("".join(part))
    names = []
    for piece in out:
        piece = piece.split("=")[0].split("{")[0].split("(")[0]
        piece = re.sub(r"(\s*\[[^\]]*\])+\s*$", "", piece.strip())
        m = re.search(r"([A-Za-z_]\w*)$", piece)
        if m:
            names.append(m.group(1))
    return names


DECL_SKIP = re.compile(r"^(using|typedef|return|extern|friend|template|namespace|goto|break|continue|case|default)\b")


def is_mutable_definition(h, in_func):
    h = " ".join(h.split())
    if in_func and not re.match(r"^(static|thread_local)\b", h):
        return False
    if DECL_SKIP.match(h) or re.search(r"\b(const|constexpr|constinit const)\b", h.split("=")[0]):
        return False
    decl = h.split("=")[0].split("{")[0].strip()
    if "(" in decl:
        # A function's declaration, or a variable made by a constructor
        # call: a variable when a type and a name stand before the "(".
        before = decl[:decl.index("(")].strip()
        if decl.endswith(")") and re.search(r"\)\s*(const|noexcept|override)?\s*$", decl):
            args = decl[decl.index("(") + 1:-1].strip()
            if args == "" or re.search(r"\b(int|char|bool|long|short|unsigned|double|float|void|auto|const)\b|[&*]\s*\w+\s*(,|$)|\w+\s+\w+", args):
                return False
        if not re.search(r"\w[\w:<>,\s\*&]*\s[\*&]*\w+$", before):
            return False
    if re.search(r"&\s*\w+$", decl) and not re.search(r"&&", decl):
        return False  # a reference
    if not re.search(r"[\w>\*&]\s+[\*&]*\s*[A-Za-z_]\w*(\s*\[[^\]]*\])*\s*$", decl.split("(")[0]):
        return False
    if re.match(r"^(struct|class|enum|union)\s+\w+$", decl):
        return False
    return True


def circles(tree, files):
    """The size of the largest set of files that include each other round."""
    known = set(files)
    module = lambda f: re.sub(r"\.\w+$", "", f)
    edges = {module(f): set() for f in files}
    files_of = {}
    for f in files:
        files_of[module(f)] = files_of.get(module(f), 0) + 1
    inc = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    for f in files:
        with open(os.path.join(tree, f), encoding="utf-8", errors="replace") as fh:
            for target in inc.findall(fh.read()):
                for cand in (os.path.normpath(os.path.join(os.path.dirname(f), target)), os.path.normpath(target)):
                    if cand in known:
                        if module(cand) != module(f):
                            edges[module(f)].add(module(cand))
                        break
    index, low, on, stack, best = {}, {}, set(), [], [0]
    biggest = []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on.discard(w)
                members.append(w)
                if w == v:
                    break
            size = sum(files_of[m] for m in members)
            if len(members) > 1 and size > best[0]:
                best[0] = size
                biggest[:] = sorted(members)

    for f in edges:
        if f not in index:
            visit(f)
    return best[0], biggest


def uncalled(defined, texts):
    """Functions whose name stands nowhere but where a function of that name
    is declared or defined."""
    ident = re.compile(r"[A-Za-z_]\w*")
    uses = {}
    decl = re.compile(r"([A-Za-z_]\w*|[>\*&])\s+[\*&]*(?:\w+::)*([A-Za-z_]\w*)\s*\([^;{]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->[^;{]*)?[;{]")
    for code in texts:
        declared = {}
        for m in decl.finditer(code):
            if m.group(1) in KEYWORDS:
                continue
            if m.group(1) in ">*&":
                # A type's mark ("T* f(", "T& f(", "X<T> f("), not an
                # operator ("a && f(", "a > f(", "a * f(").
                before = code[:m.start(1)].rstrip()
                if not before or not (before[-1].isalnum() or before[-1] in "_>") or \
                        re.search(r"(&&|\|\||[=!<>]=?|return|[-+*/%])\s*[\w:]*$", before[-12:]):
                    continue
            declared[m.group(2)] = declared.get(m.group(2), 0) + 1
        counts = {}
        for m in ident.finditer(code):
            counts[m.group(0)] = counts.get(m.group(0), 0) + 1
        for name, n in counts.items():
            rest = n - declared.get(name, 0)
            if rest > 0:
                uses[name] = uses.get(name, 0) + rest
    special = {"main", "operator"}
    return sorted(n for n in defined if n not in special and not n.startswith("~") and uses.get(n, 0) == 0)


def duplicated(tree, files):
    if not shutil.which("duplicates"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        for f in subprocess.run(["git", "-C", tree, "ls-files"], capture_output=True, text=True,
                                check=True).stdout.split("\n"):
            if f and not f.startswith(LEFT_OUT) and os.path.isfile(os.path.join(tree, f)):
                os.makedirs(os.path.join(tmp, os.path.dirname(f)), exist_ok=True)
                shutil.copyfile(os.path.join(tree, f), os.path.join(tmp, f))
        out = subprocess.run(["duplicates", "--repo", tmp, "--seconds", "300", "--most", "1"],
                             capture_output=True, text=True).stdout
    m = re.match(r"(\d+) pairs", out)
    return int(m.group(1)) if m else (0 if out.startswith("no duplicates") else None)


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = product_files(tree)
    long_files, long_functions, variables, defined, texts = [], [], [], set(), []
    for f in files:
        with open(os.path.join(tree, f), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        if text.count("\n") > 1000:
            long_files.append(f)
        functions, m = scan(f, text)
        for line, name, in_func in m:
            variables.append((f, line, name, in_func))
        for name, first, last in functions:
            defined.add(name)
            if last - first - 1 > 100:
                long_functions.append(f"{f}:{first} {name} ({last - first - 1})")
        texts.append(preprocess_lines(strip(text)))
    verbose = os.environ.get("FIGURES_VERBOSE")
    print(f"files over 1000 lines: {len(long_files)}")
    if verbose:
        for f in long_files:
            print("   ", f)
    print(f"functions over 100 lines: {len(long_functions)}")
    if verbose:
        for f in long_functions:
            print("   ", f)
    # A variable a header declares "extern" is shared, not the file's own.
    shared = set()
    for f, code in zip(files, texts):
        if f.endswith((".h", ".hh", ".hpp")):
            for m in re.finditer(r"\bextern\b([^;(]*);", code):
                shared.update(defined_names(m.group(1)))
    local = [v for v in variables if v[3] or v[2] not in shared]
    print(f"file-local mutable data: {len(local)}")
    if os.environ.get("FIGURES_MUTABLE"):
        for f, line, name, in_func in local:
            print(f"    {f}:{line} {name}{' (static in a function)' if in_func else ''}")
    nobody = uncalled(defined, texts)
    print(f"routines nothing calls: {len(nobody)}")
    if verbose:
        print("    " + " ".join(nobody))
    size, members = circles(tree, files)
    print(f"biggest include circle: {size}")
    if verbose:
        print("    " + " ".join(members))
    d = duplicated(tree, files)
    print(f"duplicated blocks: {'not measured (no duplicates tool)' if d is None else d}")


if __name__ == "__main__":
    main()
