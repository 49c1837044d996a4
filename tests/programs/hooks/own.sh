#!/bin/sh
# Fails unless each hook the core calls is linked into the program from
# where it should come: the hooks named (those the program defines itself)
# from the program's own files, every other one from its member of the
# default hooks (programs/hooks/<hook>.cpp).  A program whose own
# definition went missing links the default instead; a default that won
# over the program's own would show the same.  The source of each
# definition is read from the binary's line table (nm -l); a binary built
# without one is skipped (exit code 77).
#
# usage: own.sh NM PROGRAM [HOOK...]
nm_tool=$1
program=$2
shift 2
own=" $* "
listing=$("$nm_tool" -C -l --defined-only "$program") || exit 2
status=0
checked=0
for hook in MENUpro CzytISO ISOczytN PIN OPRBUFi INDram SprDupl OPRBUFi1a OPRBUFi3 WYPnind \
    OPRBsynT OPRBsynX2 MOD SKR WPR LISdsp3 WPRbjak WPRjedc USTLDR XOPRkey4; do
  line=$(printf '%s\n' "$listing" | awk -v f="$hook(" '$2 ~ /^[Tt]$/ && index($3, f) == 1 { print; exit }')
  if [ -z "$line" ]; then
    echo "$hook: not defined"
    status=1
    continue
  fi
  case $line in
    *"	"*) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  source=${line##*	}
  case $source in
    */programs/hooks/"$hook".cpp:*) from=default ;;
    *) from=own ;;
  esac
  case $own in
    *" $hook "*) want=own ;;
    *) want=default ;;
  esac
  if [ "$from" != "$want" ]; then
    echo "$hook: the $from definition (${source##*/}), not the $want one"
    status=1
  fi
done
if [ $status -eq 0 ] && [ $checked -eq 0 ]; then
  echo "no line table in $program"
  exit 77
fi
[ $status -eq 0 ] && echo "$(basename "$program"): its own $*; the defaults for the rest"
exit $status
