#!/bin/sh
# Fails unless GOZ holds its own stubs of MAS4, CZYTnaz1, LISnrC and BUFrobC
# where the cataloguing program QEL holds the core library's: each must be
# defined in both, and GOZ's (a bare return) smaller than QEL's.  A GOZ
# that lost a stub links the core's member, the same as QEL's.
#
# usage: stubs.sh NM GOZ QEL
nm_tool=$1
goz=$2
qel=$3
# The size of the function name(int...) in the binary, "" when missing.
size_of() {
  "$nm_tool" -C -S --defined-only "$1" | awk -v f="$2(" '
    $3 ~ /^[Tt]$/ && index($0, " " f) && $0 !~ /cold/ { print $2; exit }'
}
status=0
for f in MAS4 CZYTnaz1 LISnrC BUFrobC; do
  g=$(size_of "$goz" "$f")
  q=$(size_of "$qel" "$f")
  if [ -z "$g" ] || [ -z "$q" ]; then
    echo "$f: missing (GOZ '$g', QEL '$q')"
    status=1
  elif [ $((0x$g)) -ge $((0x$q)) ]; then
    echo "$f: GOZ's is the core's ($((0x$g)) bytes, QEL's $((0x$q)))"
    status=1
  else
    echo "$f: GOZ's stub $((0x$g)) bytes, QEL's $((0x$q))"
  fi
done
exit $status
