#!/bin/sh
# The command of `make run`: builds the demo catalogue in DIR when it is
# missing, then starts QEL on its database list there, with BINDIR on PATH
# (the demo's print scripts find QELD, FALM and KRUP there).
#
#   run.sh BINDIR DIR      (BINDIR holds QEL, qeldemo and the print programs)
set -e
bin=$(cd "$1" && pwd)
"$bin/qeldemo" "$2"
cd "$2"
PATH="$bin:$PATH"
export PATH
exec "$bin/QEL" bazospis
