#!/usr/bin/env python3
# Every routine a header declares says in a word what it does.
#
# usage: check-comments.py [--stamp STAMP] ROOT [FILE...]
#   Scans FILE..., or without them every .h under the folders of the
#   product (storage/ console/ exchange/ document/ retrieval/ batch/
#   platform/ programs/ print/ loans/; tests/ and bench/ are not scanned),
#   and fails, naming file:line and the routine, for each function
#   declared or defined at namespace scope without a comment.  Writes STAMP when none is found.
#   Run by the build (the top CMakeLists), so such a declaration stops it.
#
# The rule.  A function declaration at namespace scope (in a namespace, in
# extern "C" or at file level; members of a class are not looked at) is
# commented when
#   - a comment ends at the end of its first or its last line (after the
#     code: int f();  // what f does), or
#   - the line right above its first line holds a comment and no code, or
#   - it belongs to a run of declarations one under the other, with no blank
#     line, no #-line and no class or enum between them, and the line right
#     above the run's first holds a comment: one comment for a block of
#     related routines (OTWbazRb and OTWbazRi).  Variables, forward
#     declarations, using and typedef lines belong to a run as well.
# A template<...> or [[attribute]] line above the routine is part of it.
import os
import re
import sys

FOLDERS = ("storage", "console", "exchange", "document", "retrieval", "batch",
           "platform", "programs", "print", "loans")

# Kinds of lines, for the walk up from a declaration.
BLANK, COMMENT, DECL, OTHER = range(4)


def strip(text):
    """Returns the code of text with comments, string and character
    literals and #-lines blanked (line breaks kept), and per line whether a
    comment stands on it and whether a comment ends it after code."""
    out = []
    n = len(text)
    i = 0
    line = 0
    lines = text.count("\n") + 1
    has_comment = [False] * lines
    comment_end = [False] * lines  # a comment is the last thing on the line
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            line += 1
            i += 1
            at_line_start = True
            continue
        if at_line_start and c == "#" :
            # A preprocessor line, with its continuations: kept as one
            # character of code so that the line counts as code.
            out.append("#")
            i += 1
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    line += 1
                    i += 2
                    continue
                if text.startswith("//", i):
                    has_comment[line] = True
                    while i < n and text[i] != "\n":
                        out.append(" ")
                        i += 1
                    break
                out.append(" ")
                i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            has_comment[line] = True
            comment_end[line] = True
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            has_comment[line] = True
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for ch in text[i:end]:
                if ch == "\n":
                    out.append(ch)
                    line += 1
                    has_comment[line] = True
                else:
                    out.append(" ")
            i = end
            rest = text[i:text.find("\n", i) if text.find("\n", i) >= 0 else n]
            if rest.strip() == "" or rest.strip().startswith("//"):
                comment_end[line] = True
            continue
        if c == '"' or c == "'":
            # A raw string R"(...)" is not expected in headers; a plain
            # literal is blanked between its quotes.
            out.append(c)
            i += 1
            while i < n and text[i] != c and text[i] != "\n":
                if text[i] == "\\":
                    out.append(" ")
                    i += 1
                out.append(" ")
                i += 1
            if i < n and text[i] == c:
                out.append(c)
                i += 1
            continue
        out.append(c)
        i += 1
    return "".join(out), has_comment, comment_end


def matching(code, i, open_ch, close_ch):
    """Index just past the bracket that closes the one at code[i]."""
    depth = 0
    n = len(code)
    while i < n:
        if code[i] == open_ch:
            depth += 1
        elif code[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


IDENT = re.compile(r"[A-Za-z_]\w*")
NOT_ROUTINES = ("using", "typedef", "static_assert", "friend", "template class",
                "template struct", "extern template", "namespace")


def routine_name(stmt):
    """The name of the function stmt declares, or None when it declares
    none (a variable, a type, a function pointer, a macro's use)."""
    s = re.sub(r"\[\[.*?\]\]", " ", stmt)
    s = re.sub(r"\b(alignas|__attribute__|decltype|noexcept)\s*\(", " _(", s)
    s = re.sub(r"^\s*template\s*<", "template<", s)
    if s.lstrip().startswith("template<"):
        j = s.index("template<") + len("template")
        s = s[matching(s, j, "<", ">"):]
    s = s.strip()
    if not s or any(s.startswith(w + " ") or s.startswith(w + "<")
                    for w in NOT_ROUTINES):
        return None
    m = re.search(r"\boperator\s*(\(\)|[^\s(]+)\s*\(", s)
    if m:
        return "operator" + m.group(1)
    # The first parenthesis not inside template arguments.
    depth = 0
    for k, ch in enumerate(s):
        if ch == "<":
            depth += 1
        elif ch == ">" and depth > 0:
            depth -= 1
        elif ch == "(" and depth == 0 and not s[:k].rstrip().endswith("_"):
            head = s[:k].rstrip()
            if "=" in head or re.match(r"\s*[*&^]", s[k + 1:]):
                return None  # an initialised variable, a function pointer
            words = IDENT.findall(head)
            if len(words) < 2 and "~" not in head:
                return None  # a macro's use: no type before the name
            if words[-1] in ("struct", "class", "enum", "union"):
                return None
            m = re.search(r"(~?[A-Za-z_]\w*)\s*$", head)
            return m.group(1) if m else None
        elif ch in "={;":
            return None
    return None


def scan(path, display):
    """The namespace-scope routines of a header without a comment, as
    (display path, line, name)."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    code, has_comment, comment_end = strip(text)
    lines = code.split("\n")
    kind = []
    for k, ln in enumerate(lines):
        if ln.strip():
            kind.append(OTHER)
        elif has_comment[k]:
            kind.append(COMMENT)
        else:
            kind.append(BLANK)
    line_of = []
    for k, ln in enumerate(lines):
        line_of.extend([k] * (len(ln) + 1))
    line_of.append(len(lines) - 1)

    decls = []  # (first line, last line, name or None)
    n = len(code)
    i = 0
    start = None  # the statement under way: index of its first character
    while i < n:
        c = code[i]
        if c.isspace():
            i += 1
            continue
        if c == "#":  # a preprocessor line ends any statement
            start = None
            i += 1
            continue
        if start is None:
            if c in "};":
                i += 1
                continue
            start = i
        if c == "(":
            i = matching(code, i, "(", ")")
            continue
        if c == ";":
            stmt = code[start:i]
            decls.append((line_of[start], line_of[i], routine_name(stmt),
                          DECL))
            start = None
            i += 1
            continue
        if c == "{":
            head = code[start:i]
            words = head.split()
            if (words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]
                    or re.match(r"\s*extern\s*\"", head)):
                start = None  # the namespace's body is scanned as its own
                i += 1
                continue
            name = routine_name(head)
            end = matching(code, i, "{", "}")
            if name is not None:
                # A function defined here: it ends with its body.
                decls.append((line_of[start], line_of[end - 1], name, DECL))
                start = None
                i = end
                continue
            # A class, an enum or an initialiser: skipped to its ';'.
            semi = code.find(";", end)
            semi = n - 1 if semi < 0 else semi
            is_type = re.search(r"\b(class|struct|union|enum)\b", head) and "=" not in head
            decls.append((line_of[start], line_of[semi], None,
                          OTHER if is_type else DECL))
            start = None
            i = semi + 1
            continue
        if c == "}":  # the end of a namespace
            start = None
        i += 1

    for first, last, _, k in decls:
        for ln in range(first, last + 1):
            kind[ln] = k
    offenders = []
    for first, last, name, _ in decls:
        if name is None:
            continue
        if comment_end[first] or comment_end[last]:
            continue
        up = first - 1
        while up >= 0 and kind[up] == DECL:
            up -= 1
        if up >= 0 and kind[up] == COMMENT:
            continue
        offenders.append((display, first + 1, name))
    return offenders


def main(argv):
    stamp = None
    args = []
    k = 0
    while k < len(argv):
        if argv[k] == "--stamp" and k + 1 < len(argv):
            stamp = argv[k + 1]
            k += 2
            continue
        args.append(argv[k])
        k += 1
    if not args:
        print("usage: check-comments.py [--stamp STAMP] ROOT [FILE...]",
              file=sys.stderr)
        return 2
    root = args[0]
    files = args[1:]
    if stamp and os.path.exists(stamp):
        os.remove(stamp)
    if not files:
        for folder in FOLDERS:
            for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
                dirnames.sort()
                files.extend(os.path.join(dirpath, f) for f in sorted(filenames)
                             if f.endswith(".h"))
    offenders = []
    for path in files:
        offenders.extend(scan(path, os.path.relpath(path, root)))

    for display, line, name in offenders:
        print(f"{display}:{line}: {name} has no comment saying what it does",
              file=sys.stderr)
    if offenders:
        return 1
    if stamp:
        with open(stamp, "w"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
