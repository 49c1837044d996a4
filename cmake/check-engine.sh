#!/bin/sh
# Keeps the engine (block files and B-tree indexes, target qelengine) apart
# from the core above it.
#
# usage: check-engine.sh includes ROOT STAMP FILE...
#   Fails when one of the files (the engine's sources and headers) includes
#   a header of the tree that is neither one of those files nor under
#   platform/; writes STAMP when none does.  Run by the build before it
#   compiles the engine, so such an include stops the build.
# usage: check-engine.sh symbols NM ENGINE CORE
#   Fails when the engine library needs a symbol that the core library
#   defines (a declaration written by hand instead of an include).
mode=$1
shift
case "$mode" in
includes)
  root=$1 stamp=$2
  shift 2
  rm -f "$stamp"
  allowed=" "
  for f in "$@"; do allowed="$allowed$(realpath "$f") "; done
  bad=0
  for f in "$@"; do
    dir=$(dirname "$f")
    # Every include, quoted or in angle brackets, with its line number.
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$f" |
      sed 's/^\([0-9]*\):[^<"]*[<"]\([^>"]*\)[>"].*/\1 \2/' > "$stamp.tmp"
    while read -r line name; do
      for cand in "$dir/$name" "$root/$name"; do
        [ -f "$cand" ] || continue
        real=$(realpath "$cand")
        case "$real" in
          "$(realpath "$root")"/platform/*) continue ;;
        esac
        case "$allowed" in
          *" $real "*) ;;
          *) echo "$f:$line: the engine includes $name, which is not part of it" \
               "(the engine includes only itself and platform/)" >&2
             bad=1 ;;
        esac
      done
    done < "$stamp.tmp"
  done
  rm -f "$stamp.tmp"
  [ "$bad" = 0 ] || exit 1
  touch "$stamp"
  ;;
symbols)
  nm_tool=$1 engine=$2 core=$3
  for lib in "$engine" "$core"; do
    if [ ! -f "$lib" ]; then echo "no library: $lib" >&2; exit 2; fi
  done
  # What the engine's members need and the engine itself does not define.
  own=$("$nm_tool" --defined-only "$engine" | awk 'NF >= 3 { print $NF }' | sort -u) || exit 2
  needed=$("$nm_tool" -u "$engine" | awk 'NF >= 2 { print $NF }' | sort -u) || exit 2
  needed=$(printf '%s\n%s\n%s\n' "$own" "$own" "$needed" | sort | uniq -u)
  defined=$("$nm_tool" --defined-only "$core" |
    awk 'NF >= 3 && $(NF - 1) ~ /^[TDBRGSWVu]$/ { print $NF }' | sort -u) || exit 2
  crossing=$(printf '%s\n%s\n' "$needed" "$defined" | sort | uniq -d)
  if [ -n "$crossing" ]; then
    echo "the engine needs symbols of the core:"
    printf '%s\n' "$crossing" | c++filt
    exit 1
  fi
  echo "$(basename "$engine") needs nothing of $(basename "$core")"
  ;;
*)
  echo "usage: check-engine.sh includes ROOT STAMP FILE... | symbols NM ENGINE CORE" >&2
  exit 2
  ;;
esac
