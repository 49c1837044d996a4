#!/bin/sh
# The demo catalogue's print script.  QEL has written the hand-off files
# qeld.par and tmp.zaz in the current directory (the demo directory) and
# runs this script under one of the names of its print menu:
#
#   32katbia.bat  the bibliography: QELD prints the documents with the
#                 format BIBL (settings USTBIBL.UST), FALM sorts the records
#                 by author and title; the result is bibliografia.txt
#   any other     the catalogue cards: QELD with the format KART (settings
#                 USTKARTA.UST); the result is karta.txt
#
# The print file is in the Mazovia code page: KRUP turns it into Windows
# 1250 and iconv into UTF-8 (line ends LF).  The text is then shown in the
# pager when the script runs at a terminal: $PAGER (split into words at
# blanks, never evaluated), else less, else nothing.  The programs run as
# a batch job without the terminal: no keys, their screen kept in druk.ekr.
#
# No text of the catalogue or of the hand-off files is ever handed to the
# shell as code: the file names are fixed here, the database's print file is
# named by the programs themselves ("*.PRN", from QELD.PAR), and every
# expansion is quoted.
#
# The programs QELD, FALM and KRUP are taken from the script's own folder
# when they are there, else from PATH, on which QEL puts its own folder
# first (they lie beside QEL, and a night job's PATH from cron holds only
# /usr/bin and /bin); no directory of the build is written into the
# script, so a moved checkout finds them again.  A print that fails (a program not found or
# stopped) still shows why in the pager, and the script then ends with 1, so
# that QEL says the print did not run.
set -u

here=$(dirname -- "$0")
# The path of a program of the print chain, "" when it is nowhere.
program() {
  if [ -x "$here/$1" ] && [ -f "$here/$1" ]; then
    printf '%s\n' "$here/$1"
  else
    command -v -- "$1" 2>/dev/null || true
  fi
}

case "${0##*/}" in
  32katbia.bat) format=BIBL; out=bibliografia ;;
  *) format=KARTA; out=karta ;;
esac

# A program of the run, without the terminal: no keys, the real clock; its
# screen goes to druk.ekr, its output to druk.out.
run() {
  QEL_KEYS= QEL_SCREEN=druk.ekr "$@" </dev/null >>druk.out 2>&1
}

rm -f -- "$out.txt" "$out.prn" "$out.pso" "$out.win" druk.out druk.ekr
failed= missing=
qeld=$(program QELD) falm=$(program FALM) krup=$(program KRUP)
for p in "QELD:$qeld" "FALM:$falm" "KRUP:$krup"; do
  [ -n "${p#*:}" ] || missing="$missing ${p%%:*}"
done
if [ -n "$missing" ]; then
  failed="nie znaleziono:$missing"
elif ! run "$qeld" "=$format"; then
  failed=QELD
elif [ "$format" = BIBL ]; then
  # Keys coded 1 (Polish letters in their places), texts as they are.
  if run "$falm" '*.PRN' "$out.pso" "$out.prn" 232 186 187 0 1 &&
     run "$krup" "$out.prn" "$out.win" mazwin; then :; else failed=FALM; fi
else
  run "$krup" '*.PRN' "$out.win" mazwin || failed=KRUP
fi

if [ -z "$failed" ] && iconv -f CP1250 -t UTF-8 <"$out.win" | tr -d '\r' >"$out.txt"; then
  rm -f -- "$out.win" "$out.pso"
else
  failed=${failed:-iconv}
  # What the program that stopped showed, for the reader of the pager.
  {
    printf '%s\n\n' "Drukowanie nie powiodło się ($failed)."
    [ -f druk.ekr ] && sed -e '/^attributes:/,$d' druk.ekr
  } >"$out.txt"
fi

# The pager only for a reader at a terminal: a night job (no terminal,
# its output mailed by cron) keeps the text in its file and asks nothing.
if [ ! -t 0 ] || [ ! -t 1 ]; then
  :
elif [ -n "${PAGER:-}" ]; then
  set -f
  # shellcheck disable=SC2086
  $PAGER "$out.txt"
elif command -v less >/dev/null 2>&1; then
  less -- "$out.txt"
fi
[ -z "$failed" ]
