#!/bin/sh
# Keeps the loans side's namesakes of the core on one list.
#
# usage: check-namesakes.sh [--stamp FILE] NM LIST LOANS-OBJECT... -- CORE-LIBRARY...
#   A namesake is a function or global defined in namespace loans by the
#   loans objects (the loans libraries, the objects of JOX, JOXADM and LAX
#   and their programs) whose name (without namespace and parameters) the
#   core libraries also define at global scope.  LIST is the header that names
#   each one that is meant to stay, one line "// NAME: how it differs".
#   Fails naming every namesake the list lacks (a copy of a core routine
#   that the loans code should call instead, or a new variant to be listed
#   with its difference) and every listed name that is no longer a
#   namesake (so that the list stays true).  With --stamp the file is
#   touched when the check passes (the build's record that it ran).
stamp=
if [ "${1:-}" = --stamp ]; then stamp=$2; shift 2; fi
nm_tool=$1 list=$2
shift 2
if [ ! -f "$list" ]; then echo "no list: $list" >&2; exit 2; fi
loans_libs="" core_libs="" side=loans
for lib in "$@"; do
  if [ "$lib" = "--" ]; then side=core; continue; fi
  if [ ! -f "$lib" ]; then echo "no object or library: $lib" >&2; exit 2; fi
  if [ "$side" = loans ]; then loans_libs="$loans_libs $lib"; else core_libs="$core_libs $lib"; fi
done
if [ -z "$loans_libs" ] || [ -z "$core_libs" ]; then
  echo "usage: check-namesakes.sh [--stamp FILE] NM LIST LOANS-OBJECT... -- CORE-LIBRARY..." >&2
  exit 2
fi
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
# The defined names (functions and data, local symbols left out), the
# parameters cut off: "loans::BLAD(char const*)" gives BLAD.
# shellcheck disable=SC2086
"$nm_tool" -C --defined-only $loans_libs > "$work/loans.nm" || exit 2
# shellcheck disable=SC2086
"$nm_tool" -C --defined-only $core_libs > "$work/core.nm" || exit 2
sed -n 's/^[0-9a-f]* [TDBRGSVWu] loans::\([A-Za-z_][A-Za-z0-9_]*\)\((.*\)\{0,1\}$/\1/p' "$work/loans.nm" |
  sort -u > "$work/loans"
sed -n 's/^[0-9a-f]* [TDBRGSVWu] \([A-Za-z_][A-Za-z0-9_]*\)\((.*\)\{0,1\}$/\1/p' "$work/core.nm" |
  sort -u > "$work/core"
comm -12 "$work/loans" "$work/core" > "$work/namesakes"
sed -n 's|^// \([A-Za-z_][A-Za-z0-9_]*\): .*|\1|p' "$list" | sort -u > "$work/listed"
bad=0
for name in $(comm -23 "$work/namesakes" "$work/listed"); do
  echo "loans::$name is also defined by the core and is not listed in $list:" \
    "call the core's, or list it with how it differs" >&2
  bad=1
done
for name in $(comm -13 "$work/namesakes" "$work/listed"); do
  echo "$name is listed in $list but is no longer a namesake of the core: take it off the list" >&2
  bad=1
done
[ "$bad" = 0 ] || exit 1
echo "$(wc -l < "$work/namesakes") loans namesakes of the core, all listed in $(basename "$list")"
if [ -n "$stamp" ]; then touch "$stamp" || exit 2; fi
