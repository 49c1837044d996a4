#!/bin/sh
# One command builds every program the manuals use: make programs.
#
#   check-programs.sh ROOT PROGRAM...
#
# PROGRAM... are the targets that make programs builds.  Every manual
# docs/NAME.md but the table of names (NAMES.md), the option block's
# keys (OPTIONS.md) and the messages (MESSAGES.md) is the manual of program
# NAME, which must be among them, and says how to build it (it names make
# programs); the Makefile has the target, and the README names it among
# the commands at its top.  Each finding is a line "file: what"; exit 1
# when there is one.
set -u
root=$1
shift
status=0
say() {
  echo "$1"
  status=1
}
for doc in "$root"/docs/*.md; do
  name=$(basename "$doc" .md)
  # The table of names, the option block's keys and the messages are no
  # program's manual.
  [ "$name" = NAMES ] && continue
  [ "$name" = OPTIONS ] && continue
  [ "$name" = MESSAGES ] && continue
  found=
  for p in "$@"; do
    [ "$p" = "$name" ] && found=1
  done
  [ -n "$found" ] || say "docs/$name.md: $name is not built by make programs"
  grep -q 'make programs' "$doc" || say "docs/$name.md: does not say how to build $name (make programs)"
done
grep -q '^programs:' "$root/Makefile" || say "Makefile: no target programs"
grep -q -- '--target programs' "$root/Makefile" || say "Makefile: the target programs does not build them"
# The commands at the top of the README: make run and make test first, make
# programs among them.
head -n 8 "$root/README.md" | grep -q '^ *make run ' || say "README.md: make run is not at its top"
head -n 8 "$root/README.md" | grep -q '^ *make test ' || say "README.md: make test is not at its top"
head -n 8 "$root/README.md" | grep -q '^ *make programs ' || say "README.md: make programs is not named at its top"
exit $status
