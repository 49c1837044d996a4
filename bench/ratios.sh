#!/bin/sh
# Prints the ratios the benchmarks reported (lines of qelbench::reportRatio
# gathered in the file given) as one table: name, our figure, the peer's,
# the ratio and its goal ("-" none).
file=$1
echo
echo "== ratios against the peers"
if [ ! -s "$file" ]; then
  echo "(no ratio reported)"
  exit 0
fi
awk -F '\t' '
  $1 == "QELBENCH-RATIO" {
    n++
    for (i = 2; i <= 6; i++) {
      cell[n, i] = $i
      if (length($i) > width[i]) width[i] = length($i)
    }
  }
  END {
    head[2] = "name"; head[3] = "ours"; head[4] = "peer"; head[5] = "ratio"; head[6] = "goal"
    for (i = 2; i <= 6; i++) if (length(head[i]) > width[i]) width[i] = length(head[i])
    line = sprintf("%-" width[2] "s  %" width[3] "s  %" width[4] "s  %" width[5] "s  %s",
                   head[2], head[3], head[4], head[5], head[6])
    print line
    rule = sprintf("%" (length(line) - length(head[6]) + width[6]) "s", ""); gsub(/ /, "-", rule); print rule
    for (r = 1; r <= n; r++)
      printf "%-" width[2] "s  %" width[3] "s  %" width[4] "s  %" width[5] "s  %s\n",
             cell[r, 2], cell[r, 3], cell[r, 4], cell[r, 5], cell[r, 6]
  }' "$file"
