#!/bin/sh
# Fails when a weak definition in a static library has a strong twin in
# another member of the same library, or of another of the libraries given
# (those linked together: the core and the engine under it).  The linker keeps the first
# definition it meets: once the member with the weak one has been pulled
# in, a strong one in a member that nothing else needs is never linked and
# the stand-in silently stays in its place.
#
# usage: check-weak.sh NM LIBRARY...
nm_tool=$1
shift
for library in "$@"; do
  if [ ! -f "$library" ]; then
    echo "no library: $library" >&2
    exit 2
  fi
done
listing=$("$nm_tool" -A --defined-only "$@") || exit 2
shadowed=$(printf '%s\n' "$listing" | awk '
  # "library:member:value type name"
  {
    name = $NF; type = $(NF - 1)
    n = split($1, part, ":"); member = part[n - 1]
    if (type ~ /^[WwVv]$/) weak[name] = weak[name] " " member
    else if (type ~ /^[TDBRGS]$/) strong[name] = strong[name] " " member
  }
  END {
    for (name in weak)
      if (name in strong) printf "%s: weak in%s, strong in%s\n", name, weak[name], strong[name]
  }')
if [ -n "$shadowed" ]; then
  echo "weak definitions that would shadow a real one:"
  printf '%s\n' "$shadowed" | c++filt
  exit 1
fi
names=
for library in "$@"; do names="$names $(basename "$library")"; done
echo "no weak definition in$names has a strong twin"
