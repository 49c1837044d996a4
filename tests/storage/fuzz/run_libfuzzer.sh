#!/bin/sh
# Runs the libFuzzer build of the storage fuzz target for a few seconds on a
# copy of the corpus (new inputs go to the work directory, never the source).
#   run_libfuzzer.sh FUZZER CORPUS WORKDIR SECONDS
set -e
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=12000 \
  -print_final_stats=1 "$work" "$corpus"
