#!/bin/sh
# The command of `make run`: builds the demo catalogue in DIR when it is
# missing, then starts QEL on its database list there.
#
#   run.sh BINDIR DIR      (BINDIR holds QEL and qeldemo)
set -e
bin=$(cd "$1" && pwd)
"$bin/qeldemo" "$2"
cd "$2"
exec "$bin/QEL" bazospis
