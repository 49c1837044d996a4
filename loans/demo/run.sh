#!/bin/sh
# The command of `make run-loans`: builds the loans desk demo in DIR when it
# is missing, then starts JOX on its database list there.
#
#   run.sh BINDIR DIR      (BINDIR holds JOX and joxdemo)
set -e
bin=$(cd "$1" && pwd)
"$bin/joxdemo" "$2"
cd "$2"
exec "$bin/JOX" bazospis
